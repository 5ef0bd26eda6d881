#pragma once
// The formula window and its suggestion popup: the names offered for the
// word at the caret, the chosen one typed over what matched it (or its
// structure inserted in place of the word), and Enter, which takes the
// popup's choice or else starts a new formula below the caret's. GUI thread;
// each operation takes the window lock.

#include <cstdint>
#include <functional>
#include <utility>

#include "formula/window/WindowCommands.h"

namespace tq {

class FormulaPlacement;
class FormulaWindowState;
struct SuggestionChoice;

class WindowSuggestions {
public:
    // `runCommand` runs the structure command of a chosen catalogue entry
    // (the window input's commands).
    WindowSuggestions(FormulaWindowState& window, FormulaPlacement& placement,
                      std::function<bool(WindowCommand)> runCommand)
        : window_(window), placement_(placement), runCommand_(std::move(runCommand)) {}
    WindowSuggestions(const WindowSuggestions&) = delete;
    WindowSuggestions& operator=(const WindowSuggestions&) = delete;

    // Offers the names for the text left of the caret in a name or number;
    // elsewhere, or while the options turn the offers off, nothing. True
    // when the popup shows.
    bool Show();
    // The popup's choice at the caret, one undo step with whatever its
    // structure inserts; the popup hidden. Nothing without a choice.
    void Accept();
    // Enter: the choice when the popup shows, else a new empty formula after
    // the caret's (before it when the caret stands at its very start); in
    // the single formula's window, nothing else.
    void AcceptOrInsertFormula();

private:
    // The chosen name (or nothing, for a structure) in place of the text
    // that matched; false when the window refused the change.
    bool ReplaceMatchedText(const SuggestionChoice& choice, bool name);

    FormulaWindowState& window_;
    FormulaPlacement& placement_;
    std::function<bool(WindowCommand)> runCommand_;
};

}  // namespace tq
