#pragma once
// The modal dialog in which the user picks the unit a result is shown in:
// the categories offering a form of the result's measure (a click selects
// one, Ctrl or Shift adds more; the current one preselected), and below
// each selected one its rows, drawn as unit formulas, with the current unit
// check-marked. OK (or a double click on a row) gives the row's choice; it
// never changes the node itself. Made from layout 299 of the resource
// library.

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <cstdint>
#include <memory>
#include <optional>

#include "formula/window/ResultDialogs.h"
#include "units/UnitChoiceModel.h"
#include "units/UnitTreeCache.h"
#include "units_ui/CUnitsListBox.h"

namespace tq {

namespace gfx {
class QtTextMetrics;
}

class CFormulaTree;
class CalcService;
class FormulaHost;
class MessageBoxes;

class CUnitChoiceDialog final : public QDialog {
public:
    // Control ids of the layout.
    enum class Control : std::int32_t {
        Ok = 1,
        Cancel = 2,
        Categories = 1181,
        Units = 1184,
    };
    static constexpr std::int32_t kTemplate = 299;
    static constexpr std::int32_t kDefaultCategoryString = 383;
    static constexpr std::int32_t kNoUnitString = 287;
    static constexpr std::int32_t kNoUnitChosenString = 391;

    // `window` builds the rows' trees (its lock, settings and metrics),
    // `metrics` draws them (null: the drawing layer's own); all must
    // outlive the dialog. Lists under a wait cursor before it returns.
    CUnitChoiceDialog(QWidget* parent, FormulaHost& window, const gfx::QtTextMetrics* metrics,
                      CalcService& engine, MessageBoxes& messages,
                      const UnitChoiceRequest& request);
    ~CUnitChoiceDialog() override;
    CUnitChoiceDialog(const CUnitChoiceDialog&) = delete;
    CUnitChoiceDialog& operator=(const CUnitChoiceDialog&) = delete;

    // After OK: the chosen row's category and unit; nothing before.
    const std::optional<UnitChoice>& GetChoice() const { return choice_; }

    QListWidget& Categories() { return *categories_; }
    CUnitsListBox& Units() { return *units_; }
    QPushButton& OkButton() { return *ok_; }
    QPushButton& CancelButton() { return *cancel_; }
    const UnitChoiceModel& Model() const { return *model_; }
    UnitTreeCache& Trees() { return trees_; }

    void accept() override;

private:
    // Rows of the selected categories, in list order; trees built anew.
    void RefreshUnits();
    std::unique_ptr<CFormulaTree> BuildUnitTree(std::int32_t index);
    // A listing the engine could not make: the message of its failure.
    void TellFailure();

    FormulaHost& window_;
    MessageBoxes& messages_;
    std::unique_ptr<UnitChoiceModel> model_;
    UnitTreeCache trees_;
    QListWidget* categories_ = nullptr;
    CUnitsListBox* units_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<UnitChoice> choice_;
};

}  // namespace tq
