/*
 * Carries a settings page through its life: Create builds and fills the controls, UpdateData moves
 * values either way, ValidatePage checks the numbers and OnOK stores them. Number fields pass
 * through numberTexts_, a buffer parallel to numbers_, so the snapshot keeps its old numbers until
 * OnOK. OnOK converts the buffered texts without looking at the edits or the ranges, so it relies
 * on a ValidatePage that has just returned true.
 */
#include "settings_dialog/CDialogPropertyPage.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "controls/CSpinButtonCtrl.h"

namespace tq {

// numbers_ only refers to the caller's table, which must outlive the page; numberTexts_ gets one
// empty text per row.
CDialogPropertyPage::CDialogPropertyPage(std::int32_t templateId,
                                         std::span<const NumberField> numbers)
    : templateId_(templateId), numbers_(numbers), numberTexts_(numbers.size()) {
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
    // The snapshot and the services must be set before OnInitDialog, which reaches the snapshot
    // through UpdateData and may use the services.
    values_ = &values;
    services_.emplace(services);
    OnInitDialog();
    for (const NumberField& number : numbers_) {
        auto& edit = GetControl<QLineEdit>(number.edit);
        auto& spin = GetControl<CSpinButtonCtrl>(number.spin);
        edit.setMaxLength(number.chars);
        spin.SetRange(number.lower, number.upper);
        spin.SetBuddy(&edit);
    }
}

QWidget* CDialogPropertyPage::MakeBody() {
    return LoadDialogTemplate(templateId_, *this);
}

bool CDialogPropertyPage::UpdateData(bool saveAndValidate) {
    DataExchange exchange(saveAndValidate ? DataExchange::Direction::kFromControls
                                          : DataExchange::Direction::kToControls,
                          *this, templateId_);
    DoDataExchange(exchange);
    // Towards the controls, the buffer is first filled from the snapshot, divided by the scale in
    // whole numbers: 5000 with scale 1000 gives "5".
    for (std::size_t i = 0; i < numbers_.size(); ++i) {
        const NumberField& number = numbers_[i];
        if (!saveAndValidate)
            numberTexts_[i] =
                QString::number(number.field(*values_).Get() / number.scale).toStdU16String();
        exchange.Text(number.edit, numberTexts_[i]);
    }
    if (QWidget* failed = exchange.FailedControl()) {
        ShowMessage(kNotAWholeNumber);
        failed->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(failed))
            edit->selectAll();
        return false;
    }
    return true;
}

bool CDialogPropertyPage::ValidatePage() {
    // Without number fields there is nothing to check, and no exchange takes place here.
    if (numbers_.empty())
        return true;
    if (!UpdateData(true))
        return false;
    // The buffered number is compared before scaling, so the limits are in the unit shown. The
    // first field out of range ends the check, and one message is shown at a time.
    for (std::size_t i = 0; i < numbers_.size(); ++i) {
        const NumberField& number = numbers_[i];
        if (!CheckRange(DecimalValue(numberTexts_[i]), number.lower, number.upper, number.message,
                        GetControl<QLineEdit>(number.edit)))
            return false;
    }
    return true;
}

void CDialogPropertyPage::OnOK() {
    for (std::size_t i = 0; i < numbers_.size(); ++i)
        numbers_[i].field(*values_).Set(DecimalValue(numberTexts_[i]) * numbers_[i].scale);
}

// Each `%d` takes the same number: "1 to %d" with 60 gives "1 to 60". Without a limit the format
// stays as it is, apart from the cut.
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
