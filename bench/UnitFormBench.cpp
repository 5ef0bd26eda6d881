// Times the unit form chosen for a force (kg m s^-2, three base units) of
// the size of a few kilonewtons, with 20 user units of length, time, mass and
// force defined above it: the listing without the cache under the table
// lock, the filters and the shortlist, as every relayout of such a result
// runs them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "QuietWindow.h"
#include "engine/CCalcEngine.h"
#include "formula/nodes/results/ResultDisplay.h"
#include "formula/nodes/results/UnitFormChoice.h"
#include "numbers/Precision.h"
#include "platform/WindowMessages.h"

namespace {

using namespace tq;

void BM_UnitFormOfAForce(benchmark::State& state) {
    QuietWindow window;
    CCalcEngine* engine = CCalcEngine::AcquireWithoutWorker(window.Ref());
    const std::u16string_view units[][2] = {
        {u"km", u"1000 m"},
        {u"cm", u"0.01 m"},
        {u"mm", u"0.001 m"},
        {u"mi", u"1609.344 m"},
        {u"yd", u"0.9144 m"},
        {u"ft", u"0.3048 m"},
        {u"in", u"0.0254 m"},
        {u"min", u"60 s"},
        {u"h", u"3600 s"},
        {u"d", u"86400 s"},
        {u"wk", u"604800 s"},
        {u"ms", u"0.001 s"},
        {u"us", u"0.000001 s"},
        {u"g", u"0.001 kg"},
        {u"t", u"1000 kg"},
        {u"lb", u"0.45359237 kg"},
        {u"oz", u"0.028349523125 kg"},
        {u"mg", u"0.000001 kg"},
        {u"N", u"kg*m/s/s"},
        {u"kN", u"1000 N"},
    };
    std::int32_t key = 20;
    for (const auto& [name, body] : units) {
        engine->DefineSymbol(
            ParserExpression(window.Ref(), key, 2, EXPRESSION_DEFINITION_HEAD, NUMBER_TYPE_NONE,
                             ParserString(name, 2), -1, kNotationDecimal, ANGLE_RADIANS),
            CVariableExpression::UserVariable(window.Ref(), key, 1, EXPRESSION_USER_UNIT,
                                              NUMBER_TYPE_NONE, ParserString(), u"", u"",
                                              ParserString(body, 1)));
        ++key;
    }
    // One evaluation at the result's precision values the user units.
    constexpr std::int32_t kPrecision = 10;
    constexpr std::int32_t kResultKey = 100;
    engine->AnnounceFormulas({kResultKey});
    engine->Submit(ParserExpression(window.Ref(), kResultKey, 1, EXPRESSION_RESULT,
                                    NUMBER_TYPE_REAL, ParserString(u"1", 1), kPrecision,
                                    kNotationDecimal, ANGLE_RADIANS));
    engine->EvaluateFrontOfQueue();

    CompoundNumberMeasure force(u"kg", 1);
    force.InsertSorted(u"m", 1);
    force.InsertSorted(u"s", -2);
    Real value(DigitsToBits(kPrecision + 3), 4500);
    value.SetMeasure(force);
    UnitFormQuery query;
    query.digits = kPrecision + 3;
    query.position = kResultKey;
    query.resultPosition = kResultKey;
    query.builtinCategory = u"Default";
    auto source = engine->MakeUnitFormSource<Real>();
    ResultDisplayState display;
    std::size_t units_shown = 0;
    for (auto _ : state) {
        CoeffMeasure<Real> chosen;
        ChooseUnitForm(*source, display, query, force, value, chosen);
        units_shown = chosen.measure.GetCount();
        benchmark::DoNotOptimize(chosen);
    }
    state.counters["units"] = static_cast<double>(units_shown);
    engine->Release();
}
BENCHMARK(BM_UnitFormOfAForce)->Unit(benchmark::kMicrosecond);

}  // namespace
