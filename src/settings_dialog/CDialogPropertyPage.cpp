#include "settings_dialog/CDialogPropertyPage.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace tq {

CDialogPropertyPage::CDialogPropertyPage(std::int32_t templateId) : templateId_(templateId) {
    hide();
}

CDialogPropertyPage::~CDialogPropertyPage() = default;

void CDialogPropertyPage::Create(QWidget& frame, SettingsValues& values,
                                 const SettingsDialogServices& services) {
    setParent(&frame);
    hide();
    QWidget* body = MakeBody();
    // The layout belongs to the page.
    auto* column = std::make_unique<QVBoxLayout>(this).release();
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body);
    values_ = &values;
    services_.emplace(services);
    OnInitDialog();
}

QWidget* CDialogPropertyPage::MakeBody() {
    return LoadDialogTemplate(templateId_, *this);
}

bool CDialogPropertyPage::UpdateData(bool saveAndValidate) {
    DataExchange exchange(saveAndValidate ? DataExchange::Direction::kFromControls
                                          : DataExchange::Direction::kToControls,
                          *this, templateId_);
    DoDataExchange(exchange);
    if (QWidget* failed = exchange.FailedControl()) {
        ShowMessage(kNotAWholeNumber);
        failed->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(failed))
            edit->selectAll();
        return false;
    }
    return true;
}

std::u16string FormatPageMessage(const std::u16string& format, std::optional<std::int32_t> limit) {
    QString text = QString::fromStdU16String(format);
    if (limit)
        text.replace(QStringLiteral("%d"), QString::number(*limit));
    return text.left(CDialogPropertyPage::kMessageLimit).toStdU16String();
}

void CDialogPropertyPage::ShowMessage(std::int32_t stringId, std::optional<std::int32_t> limit) {
    services_->boxes.Show(stringId, FormatPageMessage(strings_->GetString(stringId), limit));
}

bool CDialogPropertyPage::CheckRange(std::int32_t value, std::int32_t lower, std::int32_t upper,
                                     std::int32_t stringId, QWidget& control) {
    if (value >= lower && value <= upper)
        return true;
    ShowMessage(stringId, upper);
    control.setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(&control))
        edit->selectAll();
    return false;
}

}  // namespace tq
