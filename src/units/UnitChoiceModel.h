#pragma once
// What the unit-choice dialog shows and answers, without a screen: the unit
// categories that offer a form of the result's measure (the current one
// preselected), the rows of the selected categories (per category a
// no-unit row, then its forms) with the row of the current unit marked, and
// the choice a row stands for. Reads the engine only through its unit-form
// source; each listing either fills or stays empty with its failure code.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/CalcService.h"
#include "formula/window/ResultDialogs.h"
#include "numbers/NumberMeasure.h"

namespace tq {

class UnitChoiceModel {
public:
    struct Category {
        std::u16string name;
        bool selected = false;
    };
    // One row of the units list: the category it belongs to and the unit's
    // measure (for a no-unit row, the one unit named `noUnitLabel`).
    struct Row {
        std::u16string category;
        CompoundNumberMeasure measure;
        bool noUnit = false;
    };

    // `defaultCategory` names the category with the empty name.
    UnitChoiceModel(CalcService& engine, UnitChoiceRequest request, std::u16string defaultCategory,
                    std::u16string noUnitLabel);
    ~UnitChoiceModel();
    UnitChoiceModel(const UnitChoiceModel&) = delete;
    UnitChoiceModel& operator=(const UnitChoiceModel&) = delete;

    // The categories with at least one form, in key order.
    const std::vector<Category>& GetCategories() const { return categories_; }
    // Rows of the named categories, replacing those listed before.
    void ListUnits(const std::vector<std::u16string>& selected);
    const std::vector<Row>& GetRows() const { return rows_; }
    // The row of the node's current unit; -1 when none.
    std::int32_t GetCheckedRow() const { return checked_; }
    // The failure code of the last listing; 0 when it listed.
    std::int32_t GetFailure() const { return failure_; }
    // The choice of the row: its category and its unit in the result's
    // number type (an empty measure for no unit); nothing for an index
    // outside the rows or a result of no number type.
    std::optional<UnitChoice> ChoiceOf(std::int32_t row) const;

private:
    // A row as the number type's listing gives it.
    struct PoweredRow {
        std::u16string category;
        CompoundNumberMeasure measure;
        bool noUnit = false;
        // The node's current unit, whatever its category.
        bool current = false;
    };
    using PoweredRows = std::vector<PoweredRow>;
    struct Typed;
    template <typename Number>
    struct TypedOf;

    std::u16string CurrentCategory() const;

    UnitChoiceRequest request_;
    std::u16string defaultCategory_;
    std::u16string noUnitLabel_;
    std::unique_ptr<Typed> typed_;
    std::vector<Category> categories_;
    std::vector<Row> rows_;
    std::int32_t checked_ = -1;
    std::int32_t failure_ = 0;
};

}  // namespace tq
