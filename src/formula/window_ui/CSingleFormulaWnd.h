#pragma once
// The formula window of the small always-on-top frame: one formula under
// the single formula's key, which the engine places after every document
// formula, with its own locks and engine registration, sharing the engine
// and the suggestion list with the main window. Its paste takes the own
// format and text only and keeps the one formula; Enter takes a suggestion
// and starts no formula. It tells its frame whenever the formula may have
// changed size or its suggestions shown or hidden.

#include <filesystem>
#include <functional>
#include <optional>

#include "formula/window/SingleFormulaDocument.h"
#include "formula/window_ui/CFormulaWnd.h"

namespace tq {

class CSingleFormulaWnd final : public CFormulaWnd {
public:
    explicit CSingleFormulaWnd(QWidget* parent = nullptr);

    SingleFormulaDocument& GetDocument() { return document_; }
    // The file's first formula, else a new empty one; true when the file
    // was read.
    bool LoadSingleFormula(const std::optional<std::filesystem::path>& path);
    // After the shared engine forgot everything (New and Open in the main
    // window): the formula is calculated again.
    void Recalculate();
    // The formula's rectangle; empty without one.
    NodeRect GetFormulaRect();
    // The document's extent with a margin of 10 pixels right and below.
    NodeRect GetDocumentExtent();
    // Called after each input, notice and loss of focus that may have
    // changed the formula or shown or hidden its suggestions.
    void SetFormulaChanged(std::function<void()> changed) { changed_ = std::move(changed); }

protected:
    bool event(QEvent* event) override;
    // The frame fits the window to the formula after each keystroke, the
    // suggestions open: they stay.
    void resizeEvent(QResizeEvent* event) override;
    // The suggestions go with the focus, unless to their own popup.
    void focusOutEvent(QFocusEvent* event) override;
    void HandleMessage(const WindowMessage& message) override;

private:
    void Changed();

    SingleFormulaDocument document_{GetState()};
    std::function<void()> changed_;
};

}  // namespace tq
