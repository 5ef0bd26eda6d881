#pragma once
// Edits one structure's text forms (template 204): the output form in edit
// 1120, which has the focus first, and the input forms in edit 1123, one per
// line.

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <string>

namespace tq {

class CAccordanceDialog : public QDialog {
public:
    static constexpr std::int32_t kTemplateId = 204;
    static constexpr std::int32_t kOutputId = 1120;
    static constexpr std::int32_t kInputId = 1123;

    explicit CAccordanceDialog(QWidget* parent = nullptr);

    // The input text's lines may end in CR LF, CR or LF.
    void SetTexts(const std::u16string& output, const std::u16string& input);
    std::u16string OutputText() const;
    // The lines as the edit holds them, joined by LF.
    std::u16string InputText() const;

    QLineEdit& OutputEdit() { return *output_; }
    QPlainTextEdit& InputEdit() { return *input_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* output_ = nullptr;
    QPlainTextEdit* input_ = nullptr;
};

}  // namespace tq
