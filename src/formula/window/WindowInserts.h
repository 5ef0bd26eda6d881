#pragma once
// The formula window's insert commands (34300 to 34383) and letters (36001
// to 36048): structures, brackets and bracket pairs, functions with their
// names, texts and letters of the resource library, subscripted names, power
// templates and the equation over the whole formula. Each is one undo group
// at the caret, together with the deletion of selected whole formulas before
// it. The command table (catalogue/CommandTable.h) says what each command
// inserts. GUI thread; each command takes the window lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "catalogue/FormulaNodeType.h"
#include "formula/window/WindowCommands.h"
#include "resources/CStringTable.h"

namespace tq {

class CFormulaNode;
class CFormulaTree;
class CaretSnapshot;
class FormulaPlacement;
class FormulaWindowState;

class WindowInserts {
public:
    WindowInserts(FormulaWindowState& window, FormulaPlacement& placement)
        : window_(window), placement_(placement) {}
    WindowInserts(const WindowInserts&) = delete;
    WindowInserts& operator=(const WindowInserts&) = delete;

    // False for a command that is neither an insert command nor a letter.
    // In free text every insert command but the text string's is ignored;
    // letters go in anywhere.
    bool Run(WindowCommand command);
    // A user symbol's name at the caret, as one undo step, typed as a
    // suggestion's name is: into the text the caret stands in. An empty
    // name inserts nothing.
    void InsertSymbolName(const std::u16string& name);

private:
    // The command's operation at the caret, under the window lock.
    void Insert(const InsertAction& action);
    void InsertBracketPair(std::int32_t square);
    void InsertFunction(std::int32_t nameString);
    void InsertResourceText(std::int32_t textString);

    // The caret's formula; null without a caret in the document.
    CFormulaTree* CaretFormula() const;
    // What every insertion does first: selected whole formulas give way to
    // one empty formula, in the action's group. The caret's formula then.
    CFormulaTree* Prepare();
    // An edit operation at the caret: the rebuilt clone of a node of the
    // formula, with the new node, the node it replaces and the caret after
    // it reported.
    using EditOperation = std::function<std::unique_ptr<CFormulaNode>(
        CFormulaTree& formula, CFormulaNode** newNode, CFormulaNode** oldParent,
        CaretSnapshot* snapshot)>;
    // Runs the operation and swaps its clone in; `shape` sees the new node
    // first. The new node's id (-1 when the operation names none); nothing
    // when the operation built nothing or the swap was refused.
    std::optional<std::int32_t> Edit(CFormulaTree& formula, const EditOperation& operation,
                                     bool endGroup,
                                     const std::function<void(CFormulaNode&)>& shape = {});
    // One edit at the caret as the whole user action, shown when it built
    // something.
    void InsertOne(const EditOperation& operation,
                   const std::function<void(CFormulaNode&)>& shape = {});
    // The caret on element `index` of the bracket's row: before it, or after
    // the last element when the row ends first. False when the bracket is
    // gone.
    bool PlaceInBracket(CFormulaTree& formula, std::int32_t bracketId, std::int32_t index);
    // Laid out, and calculated when automatic calculation is on.
    static void Relayout(CFormulaTree& formula);
    // After an edit: relayout, placement, bars and the caret into view.
    void Refresh();

    FormulaWindowState& window_;
    FormulaPlacement& placement_;
    StringTableRef strings_;
};

}  // namespace tq
