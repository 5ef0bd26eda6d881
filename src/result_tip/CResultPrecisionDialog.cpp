/*
 * Builds the precision dialog from its template and checks the typed text on OK. Ask runs a new
 * modal dialog for each question, starting from the current value. accept either stores the number
 * and closes, or reports through boxes_ and leaves the dialog open, so precision_ changes on a
 * valid entry alone.
 */
#include "result_tip/CResultPrecisionDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/DialogTemplate.h"
#include "resources/CStringTable.h"

namespace tq {

namespace {

constexpr std::int32_t kOkId = 1;
constexpr std::int32_t kCancelId = 2;
// The longest message the range text may make.
constexpr qsizetype kMessageLimit = 400;

// The dialog's messages, with the dialog's caption and a warning sign.
class WarningBoxes final : public MessageBoxes {
public:
    void Show(const WindowMessageBox& box) override {
        // Ask runs the dialog modally, so the active modal widget is that dialog and the warning
        // stands over it.
        QMessageBox::warning(QApplication::activeModalWidget(),
                             QString::fromStdU16String(
                                 StringTableRef()->GetString(CResultPrecisionDialog::kCaptionText)),
                             QString::fromStdU16String(box.text));
    }
};

}  // namespace

CResultPrecisionDialog::CResultPrecisionDialog(std::int32_t precision, MessageBoxes& boxes,
                                               QWidget* parent)
    : QDialog(parent), precision_(precision), boxes_(boxes) {
    QWidget* body = LoadDialogTemplate(kTemplate, *this);
    // The layout belongs to the dialog; the style's margins around the
    // template, whose own are none.
    auto* column = std::make_unique<QVBoxLayout>(this).release();
    column->addWidget(body);
    setWindowTitle(body->windowTitle());
    edit_ = &FindControl<QLineEdit>(*this, kTemplate, kEditId);
    spin_ = &FindControl<CSpinButtonCtrl>(*this, kTemplate, kSpinId);
    auto& ok = FindControl<QPushButton>(*this, kTemplate, kOkId);
    auto& cancel = FindControl<QPushButton>(*this, kTemplate, kCancelId);
    // accept is virtual, so this connection runs the check below and not the plain QDialog
    // version.
    connect(&ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(&cancel, &QPushButton::clicked, this, &QDialog::reject);
    edit_->setText(QString::number(precision_));
    edit_->selectAll();
    spin_->SetRange(PrecisionDialog::kMinDigits, PrecisionDialog::kMaxDigits);
    spin_->SetBuddy(edit_);
    edit_->setFocus();
}

void CResultPrecisionDialog::accept() {
    bool whole = false;
    // Blanks around the number are allowed. An empty text, "12a", "1.5" or a number too large for
    // 64 bits leaves `whole` false.
    const QString text = edit_->text().trimmed();
    const qlonglong value = text.toLongLong(&whole);
    StringTableRef strings;
    if (!whole) {
        boxes_.Show(
            {kNotANumberText, strings->GetString(kNotANumberText), WindowMessageBox::Icon::kNone});
        edit_->setFocus();
        return;
    }
    // The check comes before the cast to 32 bits: 4294967297 is refused here, where the cast would
    // make it 1.
    if (value < PrecisionDialog::kMinDigits || value > PrecisionDialog::kMaxDigits) {
        QString message = QString::fromStdU16String(strings->GetString(kRangeText));
        // A text without %d is shown as it stands.
        message.replace(QStringLiteral("%d"), QString::number(PrecisionDialog::kMaxDigits));
        boxes_.Show({kRangeText, message.left(kMessageLimit).toStdU16String(),
                     WindowMessageBox::Icon::kNone});
        // The focus returns to the edit, so the user can correct the text at once.
        edit_->setFocus();
        return;
    }
    precision_ = static_cast<std::int32_t>(value);
    QDialog::accept();
}

DialogPrecision::DialogPrecision(QWidget& parent)
    : parent_(parent), boxes_(std::make_unique<WarningBoxes>()) {}

std::optional<std::int32_t> DialogPrecision::Ask(std::int32_t current) {
    CResultPrecisionDialog dialog(current, *boxes_, &parent_);
    // Cancel and Escape give no value, which the caller can tell from an accepted but unchanged
    // one.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetPrecision();
}

}  // namespace tq
