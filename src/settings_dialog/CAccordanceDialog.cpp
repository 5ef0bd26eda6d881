/*
 * Shows an output text and a multi-line input text in the edits of a dialog template. SetTexts
 * goes before the showing; OutputText and InputText read the edits as they stand, after a cancel
 * as well, so it is for the caller to look at the dialog's result first.
 */
#include "settings_dialog/CAccordanceDialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/DialogTemplate.h"
#include "settings_dialog/CSymbolsList.h"

namespace tq {

CAccordanceDialog::CAccordanceDialog(QWidget* parent) : QDialog(parent) {
    QWidget* body = LoadDialogTemplate(kTemplateId, *this);
    auto* layout = std::make_unique<QVBoxLayout>(this).release();
    layout->addWidget(body);
    setWindowTitle(body->windowTitle());
    output_ = &FindControl<QLineEdit>(*body, kTemplateId, kOutputId);
    input_ = &FindControl<QPlainTextEdit>(*body, kTemplateId, kInputId);
    // Without wrapping, a line on screen is one line of the text, so a long form is not taken for
    // two.
    input_->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(&FindControl<QPushButton>(*body, kTemplateId, 1), &QPushButton::clicked, this,
            &QDialog::accept);
    connect(&FindControl<QPushButton>(*body, kTemplateId, 2), &QPushButton::clicked, this,
            &QDialog::reject);
}

// JoinedWithCrLf has to run before the CRs are dropped: a text broken by CR alone would otherwise
// lose its breaks and run its lines together.
void CAccordanceDialog::SetTexts(const std::u16string& output, const std::u16string& input) {
    output_->setText(QString::fromStdU16String(output));
    // The edit shows lines; the catalogue's CR LF would show as two breaks.
    std::u16string lines = CSymbolsList::JoinedWithCrLf(input);
    std::u16string plain;
    plain.reserve(lines.size());
    for (const char16_t c : lines) {
        if (c != u'\r')
            plain += c;
    }
    input_->setPlainText(QString::fromStdU16String(plain));
}

std::u16string CAccordanceDialog::OutputText() const {
    return output_->text().toStdU16String();
}

std::u16string CAccordanceDialog::InputText() const {
    return input_->toPlainText().toStdU16String();
}

void CAccordanceDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    output_->setFocus();
}

}  // namespace tq
