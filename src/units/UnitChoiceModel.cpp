/*
 * Builds the choices of a unit picker for one calculated result: first the categories that hold
 * forms of its measure, then the units of the categories selected, and finally the unit behind a
 * chosen row. The constructor picks a TypedOf for the result's number type, and the rest of the
 * model works through the untyped Typed interface. ListUnits fills two parallel lists, the model's
 * rows and the typed units, and ChoiceOf uses one index for both, so they must stay in step.
 * Without a typed part the lists stay empty and no choice is returned.
 */
#include "units/UnitChoiceModel.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "engine/ExpressionTypes.h"
#include "numbers/Complex.h"
#include "numbers/ErrorCodes.h"
#include "numbers/Integer.h"
#include "numbers/ParserException.h"
#include "numbers/Precision.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"
#include "settings/ResultTypeParams.h"
#include "units/PoweredForms.h"

namespace tq {

// The part that differs by the result's number type.
struct UnitChoiceModel::Typed {
    // The typed part is created as a TypedOf and destroyed through this base.
    virtual ~Typed() = default;
    // The categories holding a form of the result's measure.
    virtual std::int32_t CategoriesWithForms(std::vector<std::u16string>& out) = 0;
    // The powered forms of the named categories, as rows.
    virtual std::int32_t List(const std::vector<std::u16string>& names, PoweredRows& rows) = 0;
    // The row is an index into the rows of the last List call; one past their end yields an empty
    // unit.
    virtual void Fill(std::size_t row, UnitChoice& choice) const = 0;
};

template <typename Number>
struct UnitChoiceModel::TypedOf final : Typed {
    // A negative precision counts as 0, so the search uses at least 2 digits.
    TypedOf(CalcService& engine, const UnitChoiceRequest& r, const CoeffMeasure<Number>& current,
            std::optional<CompoundNumberMeasure> value)
        : source(engine.MakeUnitFormSource<Number>()),
          position(r.formulaIndex),
          // Two digits beyond those shown, as the result's display searches.
          digits(std::clamp(r.precision, 0, CalcService::kMaxResultPrecision) + 2),
          currentUnit(current.measure),
          measure(std::move(value)) {}

    std::int32_t CategoriesWithForms(std::vector<std::u16string>& out) override {
        // A result without a value is no failure; it just has no categories.
        if (!measure)
            return 0;
        typename UnitFormSource<Number>::CategoryForms found;
        const std::int32_t code = source->CollectUnitFormsByCategory(
            position, digits, *measure, source->ListUnitCategories(), found, {},
            kUnitFormFactorLimit);
        // Categories the engine returned without forms are left out. Names found before a failure
        // are still handed over along with the code.
        for (const auto& [name, forms] : found)
            if (!forms.empty())
                out.push_back(name);
        return code;
    }

    std::int32_t List(const std::vector<std::u16string>& names, PoweredRows& rows) override {
        // Cleared before the early return, so that Fill cannot hand out units of an earlier
        // listing.
        units.clear();
        if (!measure)
            return 0;
        PoweredFormMap<Number> found;
        // On failure the map comes back empty, so the loop below adds no rows and just the code is
        // passed on.
        const std::int32_t code =
            CollectPoweredForms(*source, position, digits, *measure, names, found);
        for (const auto& [category, list] : found) {
            if (list.empty())
                continue;
            // Each category with forms opens with a no-unit row. When the result has no unit, all
            // of these are marked current, and ListUnits settles which one is checked by comparing
            // categories.
            rows.push_back({category, {}, true, currentUnit.IsEmpty()});
            // The empty unit keeps the index in step with the row just added.
            units.emplace_back();
            for (const PoweredForm<Number>& p : list) {
                // A form without units would repeat the no-unit row; it is skipped in both lists
                // alike.
                if (p.form.measure.IsEmpty())
                    continue;
                // The current unit is compared with the full product: a form m·s⁻¹ at power 2 has
                // to become m²·s⁻² before it can match.
                CoeffMeasure<Number> unit = PoweredUnit(p);
                const bool current = !currentUnit.IsEmpty() && unit.measure == currentUnit;
                rows.push_back({category, unit.measure, false, current});
                // The row above has taken its copy of the measure, so the unit can be moved now
                // but not earlier.
                units.push_back(std::move(unit));
            }
        }
        return code;
    }

    void Fill(std::size_t row, UnitChoice& choice) const override {
        // Copied rather than moved, so the same row can be chosen again.
        CoeffMeasure<Number> unit = row < units.size() ? units[row] : CoeffMeasure<Number>{};
        // Sets the one field that belongs to the number type and leaves the other three as they
        // were.
        if constexpr (std::is_same_v<Number, Real>)
            choice.realUnit = std::move(unit);
        else if constexpr (std::is_same_v<Number, Integer>)
            choice.integerUnit = std::move(unit);
        else if constexpr (std::is_same_v<Number, Rational>)
            choice.rationalUnit = std::move(unit);
        else
            choice.complexUnit = std::move(unit);
    }

    std::unique_ptr<UnitFormSource<Number>> source;
    std::int32_t position;
    std::int32_t digits;
    CompoundNumberMeasure currentUnit;
    // Nothing when the result holds no value of the type.
    std::optional<CompoundNumberMeasure> measure;
    // Parallel to the rows; a no-unit row holds an empty unit.
    std::vector<CoeffMeasure<Number>> units;
};

namespace {

// The units of the value the result shows (its most precise one of the
// type), or nothing when it holds none.
std::optional<CompoundNumberMeasure> MeasureShown(UnitChoiceRequest& r, NumberType type) {
    ParserExpression& record = r.result;
    // The getters below are reached only for a finished result that succeeded and holds a value of
    // this type.
    if (!record.IsDone() || record.IsFailed() || !record.HasValuesOfType(type))
        return std::nullopt;
    // Values are asked for with at least one digit, even when the request's precision is 0 or
    // negative.
    const std::int32_t p = std::max(r.precision, 1);
    try {
        switch (type) {
            case NUMBER_TYPE_REAL:
                return record.GetShownRealValue(p).GetMeasure();
            case NUMBER_TYPE_INTEGER:
                return record.GetIntegerValue(p).GetMeasure();
            case NUMBER_TYPE_RATIONAL:
                return record.GetRationalValue(p).GetMeasure();
            case NUMBER_TYPE_COMPLEX: {
                // The first shown value stands for the whole list, and its real part supplies the
                // measure; with an empty list the single complex value is used instead.
                const ComplexList values = record.GetShownComplexValues(p);
                if (values.GetCount() > 0)
                    return values.GetAt(0).RealPart().GetMeasure();
                return record.GetComplexValue(p).RealPart().GetMeasure();
            }
            default:
                return std::nullopt;
        }
    } catch (const std::out_of_range&) {
        // A value that cannot be fetched is treated like a missing one, so the model ends up with
        // no units to offer instead of an exception.
        return std::nullopt;
    } catch (const ParserException&) {
        return std::nullopt;
    }
}

// The node types whose result can be given a unit here; for others the model stays without a typed
// part.
bool IsResultNodeType(FormulaNodeType type) {
    switch (type) {
        case NODE_TYPE_INTEGER_NUMBER_TYPE:
        case NODE_TYPE_REAL_NUMBER_TYPE:
        case NODE_TYPE_RATIONAL_NUMBER_TYPE:
        case NODE_TYPE_COMPLEX_NUMBER_TYPE:
        case NODE_TYPE_AUTO_ADVANCE:
            return true;
        default:
            return false;
    }
}

}  // namespace

UnitChoiceModel::UnitChoiceModel(CalcService& engine, UnitChoiceRequest request,
                                 std::u16string defaultCategory, std::u16string noUnitLabel)
    : request_(std::move(request)),
      defaultCategory_(std::move(defaultCategory)),
      noUnitLabel_(std::move(noUnitLabel)) {
    // The typed part reads request_, not the parameter, which has been moved from by now.
    if (IsResultNodeType(request_.nodeType)) {
        switch (request_.resultType) {
            case RESULT_TYPE_REAL:
                typed_ = std::make_unique<TypedOf<Real>>(engine, request_, request_.realUnit,
                                                         MeasureShown(request_, NUMBER_TYPE_REAL));
                break;
            case RESULT_TYPE_INTEGER:
                typed_ =
                    std::make_unique<TypedOf<Integer>>(engine, request_, request_.integerUnit,
                                                       MeasureShown(request_, NUMBER_TYPE_INTEGER));
                break;
            case RESULT_TYPE_RATIONAL:
                typed_ = std::make_unique<TypedOf<Rational>>(
                    engine, request_, request_.rationalUnit,
                    MeasureShown(request_, NUMBER_TYPE_RATIONAL));
                break;
            case RESULT_TYPE_COMPLEX:
                typed_ =
                    std::make_unique<TypedOf<Complex>>(engine, request_, request_.complexUnit,
                                                       MeasureShown(request_, NUMBER_TYPE_COMPLEX));
                break;
            default:
                break;
        }
    }
    // Reached for other node types and for result types outside the four above.
    if (!typed_)
        return;
    std::vector<std::u16string> names;
    failure_ = typed_->CategoriesWithForms(names);
    std::u16string current = CurrentCategory();
    if (current.empty())
        current = defaultCategory_;
    for (std::u16string& name : names) {
        // Compared before the name is moved into the list. If the current category holds no forms,
        // no entry is selected.
        const bool selected = name == current;
        categories_.push_back({std::move(name), selected});
    }
}

// Defined here because destroying the typed part needs the complete Typed, which this source file
// defines.
UnitChoiceModel::~UnitChoiceModel() = default;

std::u16string UnitChoiceModel::CurrentCategory() const {
    // A category text in the request takes precedence over the one the result reports.
    return request_.unitText.empty() ? request_.result.GetMeasureCategory() : request_.unitText;
}

void UnitChoiceModel::ListUnits(const std::vector<std::u16string>& selected) {
    rows_.clear();
    // -1 means that no row is checked, which also holds when the current unit is not among the
    // rows.
    checked_ = -1;
    if (!typed_)
        return;
    PoweredRows found;
    failure_ = typed_->List(selected, found);
    const std::u16string current = CurrentCategory();
    // Each found row yields exactly one shown row, in the same order. Skipping or sorting rows
    // here would make ChoiceOf return the unit of a different row.
    for (PoweredRow& row : found) {
        // A no-unit row carries its label as a measure of one unit with power 1, so it can be
        // displayed like the others; its noUnit flag tells them apart.
        Row shown{row.category.empty() ? defaultCategory_ : std::move(row.category),
                  row.noUnit ? CompoundNumberMeasure(noUnitLabel_, 1) : std::move(row.measure),
                  row.noUnit};
        // The first match: the current unit sits in one group only.
        if (checked_ < 0 && row.current && shown.category == current)
            checked_ = static_cast<std::int32_t>(rows_.size());
        // Added after the check above, which takes the list's size as the index this row is about
        // to get.
        rows_.push_back(std::move(shown));
    }
}

std::optional<UnitChoice> UnitChoiceModel::ChoiceOf(std::int32_t row) const {
    // The sign is tested before the cast, since a negative row would turn into a huge index.
    if (!typed_ || row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return std::nullopt;
    UnitChoice choice;
    choice.category = rows_[static_cast<std::size_t>(row)].category;
    // The same index addresses the typed units, so a no-unit row gives a choice with a category
    // and an empty unit.
    typed_->Fill(static_cast<std::size_t>(row), choice);
    return choice;
}

}  // namespace tq
