#pragma once
// The steps every insertion at the caret shares: where the caret stands and
// whether anything may be built there, the clone of the caret node's parent
// in which the change is made (the live formula is never touched), the start
// and end every structure insertion shares, and the caret position handed to
// the command that swaps the clone in.

#include <cstdint>
#include <memory>
#include <optional>

#include "formula/nodes/CFormulaNode.h"

namespace tq {

class CaretSnapshot;
class CaretStop;
class FormulaCaret;
class NodeTree;

struct InsertPlace {
    FormulaCaret* caret = nullptr;
    CaretStop* stop = nullptr;
    CFormulaNode* node = nullptr;   // the caret node
    CFormulaNode* scope = nullptr;  // its parent, the node that is cloned
    NodeTree* tree = nullptr;
    std::int32_t kind = 0;
    std::int32_t charIndex = -1;  // clamped into the text for a text stop
};

// Nothing when there is no caret, the caret node has no parent, or the caret
// stands on a structure's glyph.
std::optional<InsertPlace> FindInsertPlace(FormulaCaret* caret);

struct ScopeClone {
    std::unique_ptr<CFormulaNode> clone;
    NodeRow* row = nullptr;  // the clone's row holding the copy of the caret node
    std::int32_t index = -1;
    CFormulaNode* node = nullptr;  // that copy
};

// The clone of the place's scope with the caret node found in it by id;
// nothing when the caret node is not a child of its scope.
std::optional<ScopeClone> CloneScope(const InsertPlace& place);
// The same for any node and one of its children.
std::optional<ScopeClone> CloneScopeOf(const CFormulaNode& scope, const CFormulaNode& child);

// The rebuilt scope still holds, by id and in order, every locked element of
// the caret node's row (every element of a fixed-size row): an insertion
// must not take a locked part out of its row into a new structure. Elements
// added to a fixed-size row are left to the replace command, which refuses
// a changed count.
bool KeepsLockedParts(const CFormulaNode& node, CFormulaNode& rebuilt);

// The selected elements' first and last index in the caret node's row; false
// when the caret's selection does not lie inside that row.
bool GetSelectionRange(const InsertPlace& place, std::int32_t* first, std::int32_t* last);

// How a structure takes the caret's selection of elements.
enum class SelectionUse : std::uint8_t {
    Ignored,           // the operation reads the caret's selection itself, if at all
    Taken,             // a selection is taken into the structure
    TakenOutsideText,  // the same, but a caret in a text ignores it
};

// The start every structure insertion shares: the place, the selected
// range, the clone of the scope and the new structure made in it at the
// caret node's size, not yet in a row.
struct StructureInsert {
    InsertPlace place;
    bool selection = false;
    std::int32_t first = 0;  // the selected range, when there is a selection
    std::int32_t last = 0;
    ScopeClone scope;
    std::int32_t level = 0;  // the caret node's size level
    std::unique_ptr<CFormulaNode> made;
    CFormulaNode* node = nullptr;  // the new structure, wherever `made` went

    // Hands the clone on to the replace command, which swaps it in for the
    // live scope: that scope goes to `oldParent` and, when the operation
    // reports it, the new structure to `newNode` (either may be null).
    std::unique_ptr<CFormulaNode> Finish(CFormulaNode** oldParent,
                                         CFormulaNode** newNode = nullptr);
};

// Nothing when there is no place or tree, the selection does not lie in the
// caret node's row, the scope cannot be cloned, or the tree makes no node of
// that type.
std::optional<StructureInsert> BeginStructure(FormulaCaret* caret, FormulaNodeType type,
                                              SelectionUse use);

// How a structure of one argument took its place, for the caret to follow.
enum class ArgumentCase : std::uint8_t { Selection, Placeholder, Text, Before, After, None };

// Puts the new structure into the caret's row with its argument: the
// selection; the caret's element when it is an empty placeholder with the
// caret before or after it, or a text with the caret in it; else a new
// empty text, the structure standing before or after the caret's element.
// None, with nothing moved, for any other stop.
ArgumentCase TakeArgument(StructureInsert& in, NodeRow& argument);

// Records where the caret goes, with no selection.
void PlaceCaret(CaretSnapshot* snapshot, const InsertPlace& place, const CFormulaNode* node,
                std::int32_t kind, std::int32_t charIndex = -1);
// Right after the node: before the element that follows it in its row, or
// after it where it ends the row (or stands before a close bracket), so that
// a stop exists there.
void PlaceCaretAfter(CaretSnapshot* snapshot, const InsertPlace& place, const CFormulaNode* node);

}  // namespace tq
