// The installed-program test's reference: a saved document drawn by the
// program's own formula window, offscreen at 96 dpi, as a user's screen
// would show it once opened. The program starts with the document in the
// folders the environment names (a fresh profile), the caret goes to a new
// empty formula below the last one, and every result is awaited. Written:
// the PNG of the document's formulas (the caret's empty formula left out),
// and on standard output each formula's display text and what each result
// shows, a line each:
//   text <formula> <display text>
//   result <formula> <shown text>
//
//   tq_render_document <document.tqx> <out.png>

#include <QImage>
#include <QScreen>
#include <QTest>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/AutoExpression.h"
#include "engine/ParserExpression.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "shell/CMainFrame.h"
#include "shell/CTarquilApp.h"
#include "shell/ShellApplication.h"

namespace {

using namespace tq;

// Long enough for a loaded machine; the wait ends once the results show.
constexpr int kPatience = 20000;

int Fail(const char* why) {
    std::fprintf(stderr, "tq_render_document: %s\n", why);
    return 1;
}

std::string Utf8(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

std::u16string DisplayText(const CFormulaTree& formula) {
    std::u16string text;
    std::int32_t position = 0;
    AppendDisplayText(*formula.GetRoot(), &text, &position);
    return text;
}

// A result's value holder's nodes' texts joined by blanks: "37.3 mi".
std::u16string Shown(const CNumberTypeFormulaNode& result) {
    const CFormulaNode* holder = result.GetValueHolder();
    if (!holder)
        return {};
    std::u16string text;
    const NodeRow& row = *holder->GetRows().GetAt(0);
    for (std::int32_t i = 0; i < row.GetCount(); ++i) {
        std::int32_t index = i;
        std::u16string part;
        AppendDisplayText(*row.GetAt(i), &part, &index);
        text += (i ? u" " : u"") + part;
    }
    return text;
}

bool Stored(FormulaWindowState& state, const CNumberTypeFormulaNode& result) {
    const ExpressionKey key{result.GetFormulaKey(), result.GetNodeId()};
    if (result.GetType() == NODE_TYPE_AUTO_ADVANCE) {
        AutoExpression record;
        return state.GetEngine().GetAutoResult(key, record) && record.IsDone();
    }
    ParserExpression record;
    return state.GetEngine().GetResult(key, record) && record.IsDone();
}

// The results of the formula, null-free.
std::vector<CNumberTypeFormulaNode*> Results(CFormulaTree& formula) {
    std::vector<CNumberTypeFormulaNode*> results;
    if (auto* equation =
            static_cast<CEquationFormulaNode*>(formula.FindNodeOfType(NODE_TYPE_EQUATION)))
        for (std::int32_t i = 0; equation->GetResult(i); ++i)
            results.push_back(equation->GetResult(i));
    return results;
}

bool EveryResultShown(FormulaWindowState& state) {
    for (std::int32_t f = 0; f < state.GetFormulaCount(); ++f)
        for (CNumberTypeFormulaNode* result : Results(*state.GetFormula(f)))
            if (!Stored(state, *result) || Shown(*result).empty() || Shown(*result) == u"~")
                return false;
    return true;
}

bool IsEmpty(const CFormulaTree& formula) {
    return DisplayText(formula) == u" ";
}

int Render(const QString& document, const QString& out) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->logicalDotsPerInch() != 96 || screen->devicePixelRatio() != 1)
        return Fail("the offscreen screen is not at 96 dpi, one pixel a point");
    CTarquilApp tarquil;
    if (tarquil.InitInstance({document.toStdU16String()}) != CTarquilApp::Outcome::kRun)
        return Fail("the program did not start with the document");
    CMainFrame& frame = *tarquil.GetMainWindow();
    if (!QTest::qWaitForWindowExposed(&frame))
        return Fail("the main window did not show");
    CFormulaWnd& formulas = frame.GetFormulaWindow();
    FormulaWindowState& state = formulas.GetState();
    if (state.GetFormulaCount() == 0)
        return Fail("the document holds no formula");

    // The caret to a new empty formula below, as the user puts it there
    // before a screenshot.
    QTest::keyClick(&formulas, Qt::Key_End, Qt::ControlModifier);
    if (!IsEmpty(*state.GetFormula(state.GetFormulaCount() - 1)))
        QTest::keyClick(&formulas, Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return EveryResultShown(state); }, kPatience))
        return Fail("the results did not show");

    QRect drawn;
    for (std::int32_t f = 0; f < state.GetFormulaCount(); ++f) {
        CFormulaTree& formula = *state.GetFormula(f);
        if (IsEmpty(formula))
            continue;
        const NodeRect rect = formula.GetRoot()->GetSubtreeRect().RoundedPixels();
        drawn |= QRect(rect.left, rect.top, rect.Width(), rect.Height());
        std::printf("text %d %s\n", f, Utf8(DisplayText(formula)).c_str());
        for (CNumberTypeFormulaNode* result : Results(formula))
            std::printf("result %d %s\n", f, Utf8(Shown(*result)).c_str());
    }
    // Two pixels around the formulas, as the screen's band takes them.
    const QImage shot = formulas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect band = drawn.adjusted(-2, -2, 2, 2).intersected(shot.rect());
    if (band.isEmpty() || !shot.copy(band).save(out))
        return Fail("the picture was not written");
    return std::fflush(stdout) == 0 ? 0 : Fail("the texts were not written");
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen whatever display the caller has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    ShellApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: tq_render_document <document.tqx> <out.png>\n");
        return 2;
    }
    return Render(arguments[1], arguments[2]);
}
