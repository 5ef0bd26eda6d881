// The unit forms of any measure (known and unknown unit names, any powers, in
// any category, seen from any formula position) in every number type at 1 to
// 1000 digits: the listings end, and each form of a measure in base units
// writes that measure when its units are written out in base units.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "FuzzEngine.h"
#include "numbers/Precision.h"

namespace {

using tq::CompoundNumberMeasure;

// Base units, the fixed user units, and names no unit has.
const char16_t* const kNames[] = {u"m",  u"s",  u"kg", u"A", u"K", u"cd", u"mol", u"rad",
                                  u"sr", u"km", u"h",  u"N", u"x", u"f",  u"",    u"\u00B5"};
constexpr std::size_t kBaseNames = 9;

const std::u16string kCategories[] = {u"Default", u"length", u"time", u"", u"nowhere"};

std::int32_t Power(tq::fuzz::Input& input) {
    const auto small = static_cast<std::int8_t>(input.Byte());
    if (small != -128)
        return small % 8;
    // Now and then a power far out of range.
    std::uint32_t wide = 0;
    for (int i = 0; i < 4; ++i)
        wide = (wide << 8) | input.Byte();
    return static_cast<std::int32_t>(wide);
}

// A measure of up to four units; `baseOnly` tells whether all are base units.
CompoundNumberMeasure Measure(tq::fuzz::Input& input, bool& baseOnly) {
    CompoundNumberMeasure m;
    baseOnly = true;
    const std::size_t count = input.Choice(5);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t name = input.Choice(std::size(kNames));
        const std::int32_t power = Power(input);
        if (power == 0 || m.FindUnit(kNames[name]) >= 0)
            continue;
        baseOnly = baseOnly && name < kBaseNames;
        m.InsertSorted(kNames[name], power);
    }
    return m;
}

template <typename Number>
Number ValueWith(std::int32_t bits, std::int32_t n, const CompoundNumberMeasure& m) {
    if constexpr (std::is_same_v<Number, tq::Real> || std::is_same_v<Number, tq::Complex>) {
        return Number(bits, n, m);
    } else {
        return Number(n, m);
    }
}

// Each Real form of a base-unit measure, its units written out in base
// units, is the measure itself.
void CheckWritesMeasure(const tq::UnitFormRecord<tq::Real>& record,
                        const CompoundNumberMeasure& searched, std::int32_t digits) {
    CompoundNumberMeasure product;
    for (const tq::NumberMeasure& u : record.form.measure) {
        const tq::CVariableExpression* unit = nullptr;
        for (const tq::CVariableExpression* w : record.unitsUsed) {
            if (w->GetNameText() == u.name)
                unit = w;
        }
        tq::fuzz::Check(unit != nullptr);
        const tq::Real* value = unit->FindRealValue(digits);
        if (value == nullptr)
            return;
        product = MeasureProduct(product, MeasurePower(value->GetMeasure(), u.power));
    }
    tq::fuzz::Check(product == searched);
}

template <typename Number>
void List(tq::CCalcEngine& engine, tq::fuzz::Input& input, std::int32_t digits) {
    const std::int32_t position = static_cast<std::int32_t>(input.Choice(40));
    const std::u16string& category = kCategories[input.Choice(std::size(kCategories))];
    const std::int32_t factorLimit = static_cast<std::int32_t>(input.Choice(6)) - 1;
    const auto n = static_cast<std::int16_t>((input.Byte() << 8) | input.Byte());
    bool baseOnly = false;
    bool targetBaseOnly = false;
    const CompoundNumberMeasure measure = Measure(input, baseOnly);
    const CompoundNumberMeasure target = Measure(input, targetBaseOnly);

    tq::CriticalSectionGuard lock(engine.TableLock());
    tq::CSymbolTable& table = engine.Table();
    std::vector<tq::CoeffMeasure<Number>> forms;
    table.EnsureUnitForms<Number>(position, digits, measure, category, forms);
    std::vector<tq::UnitFormRecord<Number>> direct;
    table.ListUnitForms<Number>(position, digits, measure, category, direct, input.Byte() & 1,
                                factorLimit);
    std::vector<tq::UnitFormRecord<Number>> compound;
    table.ListUnitFormsFor<Number>(position, digits, measure, category, target, compound,
                                   factorLimit, input.Byte() & 1);
    tq::fuzz::Check(direct.size() <= tq::CSymbolTable::kMaxUnitForms &&
                    compound.size() <= tq::CSymbolTable::kMaxUnitForms);
    if constexpr (std::is_same_v<Number, tq::Real>) {
        if (baseOnly) {
            for (const auto& record : direct)
                CheckWritesMeasure(record, measure, digits);
            for (const auto& record : compound)
                CheckWritesMeasure(record, measure, digits);
        }
    }
    // Integer values carry no units: they have no conversions.
    if constexpr (!std::is_same_v<Number, tq::Integer>) {
        std::vector<tq::CoeffMeasure<Number>> all;
        table.ListAllUnitForms<Number>(position, digits, measure, category, all);
        tq::CoeffMeasure<Number> factor;
        table.GetMeasureFactor<Number>(position, digits, measure, category, factor);
        table.MatchesUnitCoefficient<Number>(
            position, digits, category, ValueWith<Number>(tq::DigitsToBits(digits), n, measure));
    }
    table.DropUnitForms<Number>(digits, category);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tq::fuzz::Input input(data, size);
    const std::size_t type = input.Choice(4);
    const std::uint8_t high = input.Byte();
    const std::int32_t digits =
        high < 192 ? 1 + high % 40 : 1 + ((high << 8) | input.Byte()) % 1000;
    tq::CCalcEngine& engine = tq::fuzz::TheEngine().Next();
    try {
        switch (type) {
            case 0:
                List<tq::Real>(engine, input, digits);
                break;
            case 1:
                List<tq::Integer>(engine, input, digits);
                break;
            case 2:
                List<tq::Rational>(engine, input, digits);
                break;
            default:
                List<tq::Complex>(engine, input, digits);
                break;
        }
    } catch (const tq::MathException&) {
        // A unit value out of range may fail the match test.
    }
    return 0;
}
