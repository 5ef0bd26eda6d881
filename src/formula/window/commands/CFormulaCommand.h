#pragma once
// What every command of a formula window shares: the caret controller it was
// made for and where the caret stood then, the place every Execute starts
// from and every Undo ends at; and the relayout that follows a change.

#include <memory>

#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/window/commands/CCommand.h"

namespace tq {

class CFormulaNode;
class CFormulaTree;
class FormulaCaret;

class CFormulaCommand : public CCommand {
protected:
    explicit CFormulaCommand(FormulaCaret& caret);

    // The caret's formula once the caret is back where the command began;
    // null when that formula is gone.
    CFormulaTree* RestoreBefore();
    // The formula the command began in; null when it is gone.
    CFormulaTree* BeforeFormula() const;
    // The formula laid out with the caret at the snapshot, calculated when
    // automatic calculation is on; the caret's stop, which may go with the
    // old nodes, is let go first.
    void RelayoutTo(CFormulaTree& formula, CaretSnapshot snapshot);
    // The formula laid out again with the caret where it is, calculated
    // when automatic calculation is on.
    static void Relayout(CFormulaTree& formula);
    // A copy that holds no engine reference: it withdraws nothing when it
    // goes, whatever its formula shows.
    static std::unique_ptr<CFormulaNode> Hidden(std::unique_ptr<CFormulaNode> copy);
    static std::unique_ptr<CFormulaTree> Hidden(std::unique_ptr<CFormulaTree> copy);
    // Ids handed out after a kept version was taken may have been given
    // back since: the counter rises to the largest id the formula holds
    // again, so that no new node takes one of them.
    static void CountAboveEveryId(CFormulaTree& formula);
    // A shown copy of a kept version, for the formula.
    static std::unique_ptr<CFormulaNode> Shown(const CFormulaNode& kept, CFormulaTree& formula);

    FormulaCaret& caret_;
    CaretSnapshot before_;
};

}  // namespace tq
