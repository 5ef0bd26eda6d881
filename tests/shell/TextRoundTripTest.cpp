// Formulas as text, through the program's window on the offscreen screen
// with a fresh profile: a document of every structure copied, New, pasted
// back (in the program's own form and as plain text alone) is the document
// copied; an equation copies as "left = result"; lines in the engine's
// linear syntax from another program paste as formulas that calculate.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "formula/window_ui/QtClipboard.h"

namespace tq {
namespace {

using SaveAnswer = DocumentDialogs::SaveAnswer;

// New goes on without saving.
class NoSaveDialogs final : public DocumentDialogs {
public:
    std::optional<std::u16string> AskOpenPath(const std::u16string&) override { return {}; }
    std::optional<std::u16string> AskSavePath(const std::u16string&) override { return {}; }
    SaveAnswer AskSaveChanges(const std::u16string&) override { return SaveAnswer::kNo; }
};

// A formula's shape: each node's type code, a text's text, and its rows in
// brackets; the results an equation shows are left out, since they come
// from the engine.
void Dump(const CFormulaNode& node, std::string& out) {
    out += std::to_string(node.GetType());
    if (node.GetType() == NODE_TYPE_EDIT_STRING || node.GetType() == NODE_TYPE_TEXT_STRING) {
        out += '\'';
        for (char16_t c : node.GetText())
            out += c < 0x80 ? static_cast<char>(c) : '?';
        out += '\'';
    }
    if (node.GetType() == NODE_TYPE_RESULTS_UNIFICATION)
        return;
    for (const auto& row : node.GetRows()) {
        out += '[';
        for (std::int32_t i = 0; i < row->GetCount(); ++i) {
            out += i ? " " : "";
            Dump(*row->GetAt(i), out);
        }
        out += ']';
    }
}

class TextRoundTripTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        Start();
        Window().SetDocumentDialogs(std::make_unique<NoSaveDialogs>());
        QGuiApplication::clipboard()->clear();
    }
    void Type(const char* keys) { QTest::keyClicks(&Formulas(), keys); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&Formulas(), key, modifiers);
    }
    std::vector<std::string> Shapes() const {
        std::vector<std::string> shapes;
        for (std::int32_t i = 0; i < State().GetFormulaCount(); ++i) {
            shapes.emplace_back();
            Dump(*State().GetFormula(i)->GetRoot(), shapes.back());
        }
        return shapes;
    }
    // Every structure of the math palette in a formula of its own, with a
    // letter typed where the caret then stands.
    void TypeEveryStructure() {
        for (const NodeSymbol& symbol : NodeSymbolsRef()->GetGroup(0)) {
            if (symbol.Kind() == NODE_TYPE_TEXT_STRING)
                continue;
            Type("y");
            ASSERT_TRUE(Formulas().RunCommand(static_cast<WindowCommand>(symbol.CommandId())))
                << symbol.CommandId();
            Type("x");
            Key(Qt::Key_End, Qt::ControlModifier);
            Key(Qt::Key_End);
            Key(Qt::Key_Return);
        }
        Type("2+3");
    }
    void CopyAll() {
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_C, Qt::ControlModifier);
    }
    void NewAndPaste() {
        Key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(State().GetFormulaCount(), 1);
        Key(Qt::Key_V, Qt::ControlModifier);
    }
    static std::string Narrow(const QString& text) { return text.toStdString(); }
};

TEST_F(TextRoundTripTest, CopyAllNewPasteGivesTheDocumentCopied) {
    ASSERT_NO_FATAL_FAILURE(TypeEveryStructure());
    const std::vector<std::string> typed = Shapes();
    ASSERT_GT(typed.size(), 15u);
    CopyAll();
    const QString text = QGuiApplication::clipboard()->text();

    ASSERT_NO_FATAL_FAILURE(NewAndPaste());
    EXPECT_EQ(Shapes(), typed) << "pasted in the program's own form";

    // The text alone, as another program hands it back.
    QGuiApplication::clipboard()->setText(text);
    ASSERT_FALSE(
        QGuiApplication::clipboard()->mimeData()->hasFormat(QtClipboard::kFormulasMimeType));
    ASSERT_NO_FATAL_FAILURE(NewAndPaste());
    const std::vector<std::string> read = Shapes();
    ASSERT_EQ(read.size(), typed.size()) << Narrow(text);
    for (std::size_t i = 0; i < typed.size(); ++i)
        EXPECT_EQ(read[i], typed[i]) << "line " << i << " of\n" << Narrow(text);
}

TEST_F(TextRoundTripTest, AnEquationCopiesWithItsResult) {
    Type("2+3=");
    ASSERT_TRUE(WaitForTheResult());
    CopyAll();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdU16String(), u"2+3 = " + ShownResult());
    EXPECT_TRUE(ShowsFive(ShownResult()));
}

TEST_F(TextRoundTripTest, LinesInTheEnginesSyntaxPasteAsFormulasThatCalculate) {
    const struct {
        const char* line;
        std::u16string shown;
    } lines[] = {
        {"a := 3", u""},        {"a*2 =", u"6."},
        {"1+2=", u"3."},        {"sum(n, 1, 100, n) =", u"5.05 * (pow(10, (3)))"},
        {"sqrt(16) =", u"4."},  {"root(27, 3) =", u"3."},
        {"fact(5) =", u"120."}, {"f(x) := x^2+1", u""},
    };
    std::string text;
    for (const auto& line : lines)
        text += std::string(line.line) + "\r\n";
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(State().GetFormulaCount(), static_cast<std::int32_t>(std::size(lines)) + 1)
        << "a line each, and the empty last line";
    EXPECT_NE(State().GetFormula(0)->FindNodeOfType(NODE_TYPE_ASSIGNMENT), nullptr);
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        if (lines[i].shown.empty())
            continue;
        SCOPED_TRACE(lines[i].line);
        const auto index = static_cast<std::int32_t>(i);
        ASSERT_NE(Equation(index), nullptr);
        ASSERT_TRUE(WaitForTheResult([&] { return Equation(index)->GetResult(0); }));
        EXPECT_EQ(Shown(*Equation(index)->GetResult(0)), lines[i].shown);
    }
}

// The engine reads a*b/c*d as ((a*b)/c)*d: a "/" in a pasted line makes a
// fraction of the factors before it back to the term's start and of the one
// factor after it, and a closed form beside it (pow) is its operand.
TEST_F(TextRoundTripTest, AnInlineFractionTakesTheOperandsTheEngineGivesIt) {
    const struct {
        const char* line;
        const char* shape;  // the equation's left side
        std::u16string shown;
    } lines[] = {
        {"2/pow(10, 9) =", "5[31'2'][6[31'10'][31'9']]", u"2. * (pow(10, (-9)))"},
        {"3*pow(10, 2)/4 =", "5[31'3' 4 6[31'10'][31'2']][31'4']", u"75."},
        {"1/2*4 =", "5[31'1'][31'2'] 4 31'4'", u"2."},
        {"1/2/4 =", "5[5[31'1'][31'2']][31'4']", u"0.125"},
        {"pow(2,3)/4-1/8 =", "5[6[31'2'][31'3']][31'4'] 3 5[31'1'][31'8']", u""},
        {"1/-2 =", "5[31'1'][3 31'2']", u"- 0.5"},
    };
    std::string text;
    for (const auto& line : lines)
        text += std::string(line.line) + "\n";
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    Key(Qt::Key_V, Qt::ControlModifier);
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(lines[i].line);
        const auto index = static_cast<std::int32_t>(i);
        ASSERT_NE(Equation(index), nullptr);
        std::string shape;
        const NodeRow& left = *Equation(index)->GetLeftRow();
        for (std::int32_t j = 0; j < left.GetCount(); ++j) {
            shape += j ? " " : "";
            Dump(*left.GetAt(j), shape);
        }
        EXPECT_EQ(shape, lines[i].shape);
        if (lines[i].shown.empty())
            continue;
        ASSERT_TRUE(WaitForTheResult([&] { return Equation(index)->GetResult(0); }));
        EXPECT_EQ(Shown(*Equation(index)->GetResult(0)), lines[i].shown);
    }
}

}  // namespace
}  // namespace tq
