#pragma once
// What a formula window does with its input, without a screen: a typed
// character (with its repeat count) as undoable edits at the caret, the
// caret, selection, delete, undo and redo commands, the insert commands
// (WindowInserts), and the left button placing the caret and dragging a
// selection. Each step that changes the document runs the window's refresh
// (relayout, placement, scroll bars, the caret into view). GUI thread; each
// operation takes the window lock.

#include <cstdint>
#include <optional>
#include <string>

#include "formula/window/WindowCommands.h"
#include "formula/window/WindowInserts.h"
#include "formula/window/WindowSuggestions.h"
#include "platform/gfx/Geometry.h"

namespace tq {

class CFormulaCaret;
class CFormulaTree;
class FormulaPlacement;
class FormulaWindowState;

// The node a result tooltip asks about: its formula, its id and, over a
// selection, how many elements follow the first.
struct NodeHit {
    std::int32_t formulaKey = 0;
    std::int32_t nodeId = 0;
    std::int32_t elementCount = 0;
    bool operator==(const NodeHit&) const = default;
};

class WindowInput {
public:
    // A drag selects only beyond this many pixels from the press.
    static constexpr std::int32_t kDragSlack = 4;

    WindowInput(FormulaWindowState& window, FormulaPlacement& placement)
        : window_(window), placement_(placement) {}
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    // Whether a character outside free text is typed at all: digits, Latin
    // and basic Cyrillic letters, blank, '.', '_' and the apostrophe.
    static bool IsTypable(char16_t character);
    // `repeat` insertions, each its own undo step; whole formulas selected
    // go first, in the first step's group. Always consumed.
    bool TypeCharacter(char16_t character, std::int32_t repeat = 1);
    // True when the window knows the command.
    bool RunCommand(WindowCommand command);

    // In client coordinates; true when the window took the event.
    bool PressLeft(gfx::Point point);
    bool MoveMouse(gfx::Point point);
    bool ReleaseLeft();
    // The caret to the point unless the press is on the selection; false
    // beside every formula.
    bool PressRight(gfx::Point point);
    bool IsSelecting() const { return selecting_; }

    // A user symbol's name at the caret (WindowInserts::InsertSymbolName).
    void InsertSymbolName(const std::u16string& name) { inserts_.InsertSymbolName(name); }

    // The suggestion popup's side of typing, and Enter.
    WindowSuggestions& GetSuggestions() { return suggestions_; }

    // The node of the stop nearest to the point when its subtree holds the
    // point; over selected elements (or inside one) the first of them and
    // the selection's length. Nothing beside the formulas, while whole
    // formulas are selected or while the context menu is open.
    std::optional<NodeHit> HitTestNode(gfx::Point point) const;
    // Set while the context menu is shown, so that no result preview opens
    // over it.
    void SetMenuOpen(bool open) { menuOpen_ = open; }
    bool IsMenuOpen() const { return menuOpen_; }

private:
    // The caret's formula; null without a caret in the document.
    CFormulaTree* CaretFormula() const;
    // After an edit of the caret's formula: relayout, placement, bars and
    // the caret into view.
    void RefreshAfterEdit();
    // A caret move that stays in the visible band, then the caret shown.
    bool Move(std::int32_t (CFormulaCaret::*move)());
    bool MoveVertically(bool up);
    // A client height up or down; the formulas there laid out first.
    bool Page(bool down);
    // After a move that may have left the visible band.
    void ShowCaretAfterMove(bool wasVisible);
    // Backspace right after a structure that ends in a text (the value of
    // "a := 3") takes that text's last character, as with the caret there:
    // the structure goes whole only when it ends in nothing one can type.
    void EnterStructureBeforeCaret();
    bool DeleteBackward();
    bool DeleteForward();
    // The formulas around a deleted one laid out, then placed anew.
    void RefreshAfterFormulaDeleted(std::int32_t index);
    bool UndoOrRedo(bool undo);

    FormulaWindowState& window_;
    FormulaPlacement& placement_;
    WindowInserts inserts_{window_, placement_};
    WindowSuggestions suggestions_{window_, placement_,
                                   [this](WindowCommand command) { return RunCommand(command); }};
    bool selecting_ = false;
    bool menuOpen_ = false;
    gfx::Point pressedAt_{};
};

}  // namespace tq
