#pragma once
// The window's context menu and what it runs, without a screen: the menu's
// description for what the caret stands on (an equation, a result with its
// options, or plain formula text), the result options (add or change a
// result, precision, angle measure, complex form, notation, fraction type,
// unit), each one undo step, and the insertion of a unit conversion as a
// new equation.
//
// No dialog runs under a lock: what it needs is read under the window lock
// and copied, the lock is left, the dialog asked, and the command then finds
// its result again by formula key and node id, doing nothing when it is gone.
// GUI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formula/window/ContextMenuItem.h"
#include "formula/window/MenuEditCommands.h"
#include "formula/window/ResultDialogs.h"
#include "formula/window/WindowCommands.h"
#include "numbers/CoeffMeasure.h"
#include "numbers/Real.h"

namespace tq {

class CEquationFormulaNode;
class CFormulaNode;
class CNumberTypeFormulaNode;
class FormulaPlacement;
class FormulaWindowState;

// The node a menu was built for: an equation or a result, by formula key
// and node id. Key 0: the node at the caret when the command runs.
struct MenuTarget {
    std::int32_t formulaKey = 0;
    std::int32_t nodeId = 0;
    bool operator==(const MenuTarget&) const = default;
};

// Ids that only name the context menu's submenus.
enum class ContextSubmenu : std::int32_t {
    AddResult = 32989,
    AngleMeasure = 33010,
    ComplexForm = 33018,
    ResultType = 33020,
    Notation = 33040,
    FractionType = 33050,
};

struct ContextMenu {
    // Empty: no menu is shown.
    std::vector<ContextMenuItem> items;
    MenuTarget target;
};

class ResultCommands {
public:
    ResultCommands(FormulaWindowState& window, FormulaPlacement& placement)
        : window_(window), placement_(placement) {}
    ResultCommands(const ResultCommands&) = delete;
    ResultCommands& operator=(const ResultCommands&) = delete;

    // Without a precision dialog the precision item does nothing; without a
    // unit-choice dialog the menu has no unit item.
    void SetPrecisionDialog(std::unique_ptr<PrecisionDialog> dialog) {
        precision_ = std::move(dialog);
    }
    void SetUnitChoiceDialog(std::unique_ptr<UnitChoiceDialog> dialog) {
        unitChoice_ = std::move(dialog);
    }
    void SetEditCommands(std::unique_ptr<MenuEditCommands> commands);
    MenuEditCommands& GetEditCommands() { return *edit_; }

    // The menu for the node at the caret, under the window lock. A result
    // the engine holds no value for gets no menu.
    ContextMenu BuildContextMenu();

    // True when the command is one of the menu's. Takes the window lock
    // itself, never across a dialog.
    bool Run(WindowCommand command, const MenuTarget& target = {});

    // The result options; each is one undo step.
    void OnAddEquationResult(std::int32_t resultType, const MenuTarget& target = {});
    void OnChangeResultType(std::int32_t resultType, const MenuTarget& target = {});
    void OnResultPrecision(const MenuTarget& target = {});
    void OnChangeAngleMeasure(std::int32_t angle, const MenuTarget& target = {});
    void OnChangeComplexForm(std::int32_t form, const MenuTarget& target = {});
    void OnChangeNotation(std::int32_t notation, const MenuTarget& target = {});
    void OnChangeFractionType(std::int32_t type, const MenuTarget& target = {});
    void OnChangeUnit(const MenuTarget& target);

    // A new equation "1 source unit = ..." whose first result shows the
    // target unit: in the caret's formula when that is wholly empty, else in
    // a new formula right after it; one undo group. A source category equal
    // to the built-in units' category is not written.
    void InsertConversion(const CoeffMeasure<Real>& sourceUnit,
                          const std::u16string& sourceCategory,
                          const CoeffMeasure<Real>& targetUnit,
                          const std::u16string& targetCategory);

private:
    // The node the target names, or the caret's node; null when gone.
    CFormulaNode* StartNode(const MenuTarget& target) const;
    // The nearest result from the node up whose kind `accepts`.
    template <typename Accepts>
    CNumberTypeFormulaNode* NearestResult(const MenuTarget& target, Accepts accepts) const;
    // A display option of the nearest accepted result, by its history
    // command, then the formulas from its own laid out again.
    template <typename Accepts, typename Change>
    void ChangeOption(const MenuTarget& target, Accepts accepts, Change change);
    // After a result was added or replaced.
    // A result's formula, selected whole: what Copy on a result copies.
    void SelectResultsFormula(const MenuTarget& target);
    void RefreshAfterResultEdit();

    FormulaWindowState& window_;
    FormulaPlacement& placement_;
    std::unique_ptr<PrecisionDialog> precision_;
    std::unique_ptr<UnitChoiceDialog> unitChoice_;
    std::unique_ptr<MenuEditCommands> edit_ = std::make_unique<MenuEditCommands>();
};

}  // namespace tq
