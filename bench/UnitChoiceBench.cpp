// Times the unit interface: the powered forms of m^2 s^-2 among 100 units of
// a values document (lengths, times, speeds and units of other kinds, in
// one category), the unit-choice dialog opened for a result in m/s among
// them, and a dialog whose category lists 4,096 forms (the engine's cut-off)
// filled and shown; the conversion bar's listing of each quantity among the
// 100 units, 50 unit trees built and measured by a units combo box, its
// open list of them painted, and a list of 4,096 forms filled and opened.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <cstdint>
#include <string>

#include <QAbstractItemView>
#include "WidgetBenchMain.h"
#include "engine/CCalcEngine.h"
#include "engine/CVariableExpression.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/WindowCompanions.h"
#include "numbers/Precision.h"
#include "platform/WindowMessages.h"
#include "platform/gfx/QtBackend.h"
#include "settings/ResultTypeParams.h"

#include "formula/window/UnitTrees.h"
#include "resources/CStringTable.h"
#include "units/PoweredForms.h"
#include "units/QuantityTable.h"
#include "units/UnitConversionModel.h"
#include "units_ui/CUnitChoiceDialog.h"
#include "units_ui/CUnitsComboBox.h"

namespace {

using namespace tq;

// Gives a formula window units of a category C, values them with the engine on the calling thread,
// and times what is built from them. The valued units reach the form collector, the conversion
// model or the dialog through the engine; the combo box gets trees built from measures instead.
// Definitions come first, then the valuing, then the request or the unit form source. This setup
// stays outside the timed loops, and the counters give the number of forms, rows or units of the
// last pass, so that a listing of the wrong size shows in the report.
constexpr std::int32_t kPrecision = 10;

// Posted messages are dropped, as no window procedure runs here to handle them; the benchmarks
// call the engine directly instead of waiting for a notice.
class DroppedMessages final : public MessageTarget {
public:
    void Post(const WindowMessage&) override {}
};

// A window without the engine's worker whose include formulas define the
// units; one evaluation values them.
class UnitsWindow {
public:
    UnitsWindow() : state_(registration_.Handle(), metrics_, CalcServiceRef::Worker::kNone) {}

    // Adds an include formula holding just a root and defines the unit under that formula's key.
    // Define(u"len0", u"2 m") makes the head "len0(len0, C)" with the body "2 m"; the C is the
    // category that the request, the collector and the model's listing ask for later.
    void Define(const std::u16string& name, const std::u16string& body) {
        auto include = std::make_unique<CFormulaTree>(&state_, true);
        include->CreateRoot(NODE_TYPE_ROOT);
        // The key is read before the move, which leaves include empty. Each call overwrites it, so
        // it ends as the key of the last definition.
        lastKey_ = include->GetKey();
        state_.AppendIncludeFormula(std::move(include));
        const FormulaWindowRef ref = state_.GetEngineWindow();
        const std::u16string head = name + u"(" + name + u", C)";
        state_.GetEngine().DefineSymbol(
            ParserExpression(ref, lastKey_, 2, EXPRESSION_DEFINITION_HEAD, NUMBER_TYPE_NONE,
                             ParserString(head, 2), -1, kNotationDecimal, ANGLE_RADIANS),
            CVariableExpression::UserVariable(ref, lastKey_, 1, EXPRESSION_USER_UNIT,
                                              NUMBER_TYPE_NONE, ParserString(), u"", u"",
                                              ParserString(body, 1)));
    }
    // Submits the plain result "1" under the last include formula's key, so it has to follow the
    // last Define; before the first one the key is still 0. The window has no worker, so the loop
    // drains the queue on this thread until nothing is left to evaluate.
    void ValueUnits() {
        auto& engine = dynamic_cast<CCalcEngine&>(state_.GetEngine());
        engine.AnnounceFormulas({lastKey_});
        engine.Submit(ParserExpression(state_.GetEngineWindow(), lastKey_, 1, EXPRESSION_RESULT,
                                       NUMBER_TYPE_REAL, ParserString(u"1", 1), kPrecision + 2,
                                       kNotationDecimal, ANGLE_RADIANS));
        while (engine.EvaluateFrontOfQueue()) {
        }
    }
    // A result of the measure as the window's command would hand it over.
    UnitChoiceRequest Request(const CompoundNumberMeasure& measure) {
        UnitChoiceRequest request;
        request.formulaIndex = 1;
        request.nodeType = NODE_TYPE_REAL_NUMBER_TYPE;
        request.resultType = RESULT_TYPE_REAL;
        request.precision = kPrecision;
        // Shown in a unit of the values document: its category is preselected.
        request.unitText = u"C";
        // The value carries 10 + 3 = 13 digits, and the same count is passed with it to the result
        // below; the two have to agree.
        Real value(DigitsToBits(kPrecision + 3), 20);
        value.SetMeasure(measure);
        request.result.SetRealValue(kPrecision + 3, value);
        return request;
    }
    FormulaWindowState& State() { return state_; }
    const gfx::QtTextMetrics& Metrics() const { return metrics_; }

private:
    // The order of these members matters: the registration takes the target, and the state takes
    // the registration's handle and the metrics. Destruction runs backwards, so the state goes
    // while the three it was built from still exist.
    DroppedMessages target_;
    MessageTargetRegistration registration_{target_};
    gfx::QtTextMetrics metrics_;
    FormulaWindowState state_;
    std::int32_t lastKey_ = 0;
};

// Widens byte by byte, which is right for ASCII alone; the names and bodies made here are ASCII.
std::u16string Text(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// 100 units: 15 lengths, 10 times, 5 speeds and 70 of other kinds.
void DefineHundredUnits(UnitsWindow& window) {
    // The factor starts at 2: len0 is 2 m and len14 is 16 m.
    for (int i = 0; i < 15; ++i)
        window.Define(Text("len" + std::to_string(i)), Text(std::to_string(i + 2) + " m"));
    for (int i = 0; i < 10; ++i)
        window.Define(Text("tim" + std::to_string(i)), Text(std::to_string(i + 2) + " s"));
    for (int i = 0; i < 5; ++i)
        window.Define(Text("spd" + std::to_string(i)), Text(std::to_string(i + 2) + " m/s"));
    // Each text begins with a space because the number is put straight before it. With 70 units
    // over 7 kinds there are ten of each: oth0 is "2 kg" and oth7 is "9 kg".
    const char* others[] = {" kg", " kg*m/s/s", " kg*m*m/s/s", " m*m*m", " A", " K", " mol"};
    for (int i = 0; i < 70; ++i)
        window.Define(Text("oth" + std::to_string(i)), Text(std::to_string(i + 2) + others[i % 7]));
    // Once for all 100, after the last definition, whose key the evaluation uses.
    window.ValueUnits();
}

// The arguments are exponents, not amounts: (2, -2) is m^2 s^-2 and (1, -1) is m/s.
CompoundNumberMeasure Measure(std::int32_t metres, std::int32_t seconds) {
    CompoundNumberMeasure m(u"m", metres);
    m.InsertSorted(u"s", seconds);
    return m;
}

// Overrides nothing; it is there because the dialog takes a MessageBoxes by reference.
class NoBoxes final : public MessageBoxes {};

void BM_CollectPoweredFormsAmongHundredUnits(benchmark::State& state) {
    UnitsWindow window;
    DefineHundredUnits(window);
    auto source = window.State().GetEngine().MakeUnitFormSource<Real>();
    std::size_t forms = 0;
    for (auto _ : state) {
        // A new map for each pass, so that no forms from the pass before are counted or found
        // already in place.
        PoweredFormMap<Real> out;
        CollectPoweredForms(*source, 1, kPrecision + 2, Measure(2, -2), {u"C"}, out);
        // Indexing the map adds an empty entry if the category is missing, so a listing that found
        // nothing reports 0 forms.
        forms = out[u"C"].size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["forms"] = static_cast<double>(forms);
}
BENCHMARK(BM_CollectPoweredFormsAmongHundredUnits)->Unit(benchmark::kMillisecond);

// The dialog made, listed and shown, its rows measured and painted.
void OpenDialog(benchmark::State& state, UnitsWindow& window, const UnitChoiceRequest& request) {
    NoBoxes boxes;
    std::size_t rows = 0;
    for (auto _ : state) {
        // Made inside the loop, so its construction and its destruction at the end of the pass are
        // both in the time.
        CUnitChoiceDialog dialog(nullptr, window.State(), &window.Metrics(),
                                 window.State().GetEngine(), boxes, request);
        dialog.show();
        // repaint paints at once instead of queueing a paint; processEvents then delivers what
        // showing the dialog has posted, within the same pass.
        dialog.repaint();
        QApplication::processEvents();
        rows = static_cast<std::size_t>(dialog.Units().count());
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_OpenTheDialogForAResultInMetresPerSecond(benchmark::State& state) {
    UnitsWindow window;
    DefineHundredUnits(window);
    OpenDialog(state, window, window.Request(Measure(1, -1)));
}
BENCHMARK(BM_OpenTheDialogForAResultInMetresPerSecond)->Unit(benchmark::kMillisecond);

// 64 lengths of 2 to 65 m and 64 times of 2 to 65 s pair up to 64 * 64 = 4,096 quotients for a
// result in m/s.
void BM_OpenTheDialogWith4096Forms(benchmark::State& state) {
    UnitsWindow window;
    for (int i = 0; i < 64; ++i)
        window.Define(Text("l" + std::to_string(i)), Text(std::to_string(i + 2) + " m"));
    for (int i = 0; i < 64; ++i)
        window.Define(Text("t" + std::to_string(i)), Text(std::to_string(i + 2) + " s"));
    window.ValueUnits();
    OpenDialog(state, window, window.Request(Measure(1, -1)));
}
BENCHMARK(BM_OpenTheDialogWith4096Forms)->Unit(benchmark::kMillisecond);

// A plain function, so that its address can be given to the conversion model as its source of
// texts.
std::u16string ResourceText(std::int32_t id) {
    return StringTableRef()->GetString(id);
}

// Lists the quantity of the argument's row of the table, as choosing it in
// the bar does.
void BM_ChooseAQuantityAmongHundredUnits(benchmark::State& state) {
    UnitsWindow window;
    DefineHundredUnits(window);
    auto source = window.State().GetEngine().MakeUnitFormSource<Real>();
    UnitConversionModel model(&ResourceText, ResourceText(383));
    const std::u16string name =
        ResourceText(QuantitySpecs()[static_cast<std::size_t>(state.range(0))].nameString);
    std::size_t units = 0;
    for (auto _ : state) {
        model.ListQuantity(*source, name);
        // Set back on each pass, so that the counter holds the units of one listing and not the
        // sum over the passes. The count itself is part of the timed work.
        units = 0;
        for (const std::u16string& category : model.GetCategories())
            units += model.GetUnits(category).size();
    }
    state.counters["units"] = static_cast<double>(units);
}
// DenseRange includes both ends, giving 64 runs with arguments 0 to 63. Each is used as an index
// into QuantitySpecs, so the range must stay within that table's rows.
BENCHMARK(BM_ChooseAQuantityAmongHundredUnits)->DenseRange(0, 63)->Unit(benchmark::kMillisecond);

// The trees of a list of measures, as the bar builds them.
class MeasureOwner final : public UnitTreeOwner {
public:
    MeasureOwner(FormulaHost& host, std::vector<CompoundNumberMeasure> units)
        : host_(host), units_(std::move(units)) {}
    // Builds a new tree on each call and hands it over to the caller. The list's number is
    // ignored, since this owner has one list, and an index outside the list gives null.
    std::unique_ptr<CFormulaTree> BuildUnitTree(std::int32_t, std::int32_t index) override {
        if (index < 0 || static_cast<std::size_t>(index) >= units_.size())
            return nullptr;
        return BuildMeasureTree(host_, units_[static_cast<std::size_t>(index)], 1, 1, std::nullopt);
    }

private:
    // Held by reference: the window's state has to outlive this owner, and so the benchmarks
    // declare the window first.
    FormulaHost& host_;
    std::vector<CompoundNumberMeasure> units_;
};

// 50 units: lengths, their squares and speeds (fractions).
std::vector<CompoundNumberMeasure> FiftyUnits() {
    std::vector<CompoundNumberMeasure> units;
    // The remainder by 3 picks the kind: 0 a length, 1 its square, 2 a speed. For i = 17 that is a
    // speed, len2 (17 % 15) over tim7 (17 % 10). Rows can repeat: i = 0 and i = 15 both give len0.
    for (int i = 0; i < 50; ++i) {
        CompoundNumberMeasure m(Text("len" + std::to_string(i % 15)), i % 3 == 1 ? 2 : 1);
        if (i % 3 == 2)
            m.InsertSorted(Text("tim" + std::to_string(i % 10)), -1);
        units.push_back(std::move(m));
    }
    return units;
}

// The names typing finds a row by; their text does not matter here.
std::vector<std::u16string> RowNames(std::size_t count) {
    std::vector<std::u16string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(u"u" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
    return names;
}

void BM_BuildAndMeasureFiftyUnitTrees(benchmark::State& state) {
    UnitsWindow window;
    MeasureOwner owner(window.State(), FiftyUnits());
    for (auto _ : state) {
        // A new box on each pass, so that no tree or extent kept from the pass before can spare
        // the building.
        CUnitsComboBox box;
        box.SetOwner(&owner, 1196, &window.Metrics());
        box.AddUnits(RowNames(50));
        for (int i = 0; i < 50; ++i)
            benchmark::DoNotOptimize(box.ExtentOf(i));
    }
}
BENCHMARK(BM_BuildAndMeasureFiftyUnitTrees)->Unit(benchmark::kMillisecond);

void BM_PaintAnOpenListOfFiftyTrees(benchmark::State& state) {
    UnitsWindow window;
    MeasureOwner owner(window.State(), FiftyUnits());
    CUnitsComboBox box;
    box.SetOwner(&owner, 1196, &window.Metrics());
    box.AddUnits(RowNames(50));
    // A Qt combo box shows 10 rows by default; raised to 50 so that the open list is not cut to
    // those.
    box.setMaxVisibleItems(50);
    box.show();
    box.showPopup();
    // Lets the popup's first showing and painting finish before the timing starts.
    QApplication::processEvents();
    for (auto _ : state)
        box.view()->viewport()->repaint();
    box.hidePopup();
}
BENCHMARK(BM_PaintAnOpenListOfFiftyTrees)->Unit(benchmark::kMillisecond);

// Speed among 64 lengths and 64 times: 4,096 forms in one category.
void BM_FillAndOpenAListOf4096Forms(benchmark::State& state) {
    UnitsWindow window;
    for (int i = 0; i < 64; ++i)
        window.Define(Text("l" + std::to_string(i)), Text(std::to_string(i + 2) + " m"));
    for (int i = 0; i < 64; ++i)
        window.Define(Text("t" + std::to_string(i)), Text(std::to_string(i + 2) + " s"));
    window.ValueUnits();
    auto source = window.State().GetEngine().MakeUnitFormSource<Real>();
    UnitConversionModel model(&ResourceText, ResourceText(383));
    model.ListQuantity(*source, ResourceText(453));
    // A reference into the model, so the model must stay alive and not list again while it is
    // read.
    const std::vector<CoeffMeasure<Real>>& forms = model.GetUnits(u"C");
    std::vector<CompoundNumberMeasure> units;
    for (const CoeffMeasure<Real>& form : forms)
        units.push_back(form.measure);
    // Copied rather than moved, as the size of units is still needed for the row names and the
    // counter.
    MeasureOwner owner(window.State(), units);
    CUnitsComboBox box;
    box.SetOwner(&owner, 1196, &window.Metrics());
    box.show();
    for (auto _ : state) {
        // The box is kept from pass to pass, so its rows are reset before it is filled again.
        box.ResetUnits();
        box.AddUnits(RowNames(units.size()));
        box.showPopup();
        QApplication::processEvents();
        box.hidePopup();
        // Run after the closing too, so that events left by one pass are not charged to the next.
        QApplication::processEvents();
    }
    state.counters["forms"] = static_cast<double>(units.size());
}
BENCHMARK(BM_FillAndOpenAListOf4096Forms)->Unit(benchmark::kMillisecond);

}  // namespace

// The benchmarks are registered before main, but their bodies run inside this call, after it has
// made the QApplication that widgets need. No scratch folder is passed, so none is made.
int main(int argc, char** argv) {
    return tq::bench::RunWidgetBenchmarks(argc, argv);
}
