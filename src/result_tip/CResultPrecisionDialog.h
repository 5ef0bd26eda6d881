#pragma once
// The dialog in which the user types how many digits a result shows: an
// edit with arrows that step it from 1 to 100. OK keeps it open with a
// message while the text is no whole number or lies outside 1 to 100.

#include <QDialog>
#include <QLineEdit>
#include <cstdint>
#include <memory>
#include <optional>

#include "controls/CSpinButtonCtrl.h"
#include "formula/window/ResultDialogs.h"
#include "formula/window/WindowCompanions.h"

namespace tq {

class CResultPrecisionDialog final : public QDialog {
public:
    static constexpr std::int32_t kTemplate = 180;
    static constexpr std::int32_t kEditId = 1058;
    static constexpr std::int32_t kSpinId = 1119;
    // The caption of the message, the text of a value out of range (with
    // the upper limit), and of a text that is no whole number.
    static constexpr std::int32_t kCaptionText = 237;
    static constexpr std::int32_t kRangeText = 248;
    static constexpr std::int32_t kNotANumberText = 4180;

    // `boxes` shows the messages and must outlive the dialog.
    CResultPrecisionDialog(std::int32_t precision, MessageBoxes& boxes, QWidget* parent = nullptr);

    // The accepted value.
    std::int32_t GetPrecision() const { return precision_; }
    QLineEdit& Edit() { return *edit_; }
    CSpinButtonCtrl& Spin() { return *spin_; }

    // OK: the value taken, or the message shown and the dialog kept.
    void accept() override;

private:
    std::int32_t precision_;
    MessageBoxes& boxes_;
    QLineEdit* edit_ = nullptr;
    CSpinButtonCtrl* spin_ = nullptr;
};

// The result commands' question, asked in that dialog.
class DialogPrecision final : public PrecisionDialog {
public:
    // `parent` centres the dialog and must outlive this.
    explicit DialogPrecision(QWidget& parent);
    std::optional<std::int32_t> Ask(std::int32_t current) override;

private:
    QWidget& parent_;
    std::unique_ptr<MessageBoxes> boxes_;
};

}  // namespace tq
