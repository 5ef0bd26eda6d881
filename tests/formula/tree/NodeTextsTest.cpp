// Both texts of every node kind, one case per kind: the engine text the
// engine reads and the display text the clipboard and a text conversion
// show, of a formula holding the kind, after the layout that normalises it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EditFixture.h"
#include "engine/ParserString.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/NodeRow.h"

namespace tq::test {
namespace {

class NodeTextsTest;

struct TextsCase {
    const char* name;
    // Makes the formula; gives the node whose texts count, or null for the
    // main row's.
    std::function<const CFormulaNode*(NodeTextsTest&)> build;
    std::u16string_view engine;
    std::u16string_view display;
};

class NodeTextsTest : public EditFixture, public ::testing::WithParamInterface<TextsCase> {
public:
    // The line converted as a pasted line is; the main row counts.
    const CFormulaNode* Line(std::u16string_view line) {
        EXPECT_EQ(tree_->SetFromText(line), 0);
        Relayout();
        return nullptr;
    }
    // One element of the kind with its rows filled from descriptions.
    const CFormulaNode* Node(FormulaNodeType type,
                             std::initializer_list<std::u16string_view> rows) {
        MainRow().DeleteAll();
        AddNode(MainRow(), type, rows);
        Relayout();
        return nullptr;
    }
    // One element of the kind built as text conversion builds it.
    const CFormulaNode* With(FormulaNodeType type,
                             std::initializer_list<std::u16string_view> arguments) {
        MainRow().DeleteAll();
        AddWithArguments(MainRow(), type, arguments);
        Relayout();
        return nullptr;
    }
    // A whole number and a fraction of whole numbers beside it.
    const CFormulaNode* MixedNumber() {
        MainRow().DeleteAll();
        Fill(MainRow(), u"2");
        AddNode(MainRow(), NODE_TYPE_DIVISION, {u"3", u"4"});
        Relayout();
        return nullptr;
    }
    const CFormulaNode* NamedText(FormulaNodeType type, std::u16string_view text) {
        MainRow().DeleteAll();
        AddNode(MainRow(), type, {});
        MainRow().GetAt(0)->SetText(text);
        Relayout();
        return nullptr;
    }
    const CFormulaNode* Tokens(std::u16string_view tokens) {
        Build(tokens);
        return nullptr;
    }
    const CFormulaNode* TheRoot() { return Root(); }
    const CFormulaNode* FirstOf(FormulaNodeType type) { return Root()->FindNodeOfType(type); }
};

const TextsCase kCases[] = {
    {"Root",
     [](NodeTextsTest& t) {
         t.Line(u"a+1");
         return t.TheRoot();
     },
     u"", u"a+1"},
    {"Operators", [](NodeTextsTest& t) { return t.Tokens(u"a + b - c * d , e"); },
     u" a + b - c * d , e ", u"a+b-c*d,e"},
    {"EditTexts", [](NodeTextsTest& t) { return t.Tokens(u"x y"); }, u" x  y ", u"x*y"},
    {"Placeholder", [](NodeTextsTest& t) { return t.Tokens(u"_ + 1"); }, u" () + 1 ", u" +1"},
    {"FreeText", [](NodeTextsTest& t) { return t.Tokens(u"1 \"note\""); }, u" 1 ", u"1note"},
    {"Brackets", [](NodeTextsTest& t) { return t.Line(u"(a+b)*c"); }, u"[ a + b ]* c ", u"(a+b)*c"},
    {"Fraction", [](NodeTextsTest& t) { return t.Line(u"(a+b)/c"); }, u"(( a + b ) / ( c ))",
     u"(a+b)/c"},
    {"MixedNumber", [](NodeTextsTest& t) { return t.MixedNumber(); }, u" ( 2(( 3 ) / ( 4 )) )",
     u"(2+3/4)"},
    {"Power",
     [](NodeTextsTest& t) {
         return t.With(NODE_TYPE_POWER_TO, {u"x", u"2"});
     },
     u"(pow( x , ( 2 )))", u"(pow(x, (2)))"},
    {"Subscript",
     [](NodeTextsTest& t) {
         return t.With(NODE_TYPE_SUBSCRIPT, {u"x", u"1"});
     },
     u"unit( x ,  1 )", u"unit(x, 1)"},
    {"SquareRoot", [](NodeTextsTest& t) { return t.Line(u"sqrt(2)"); }, u"(sqrt( 2 ))", u"sqrt(2)"},
    {"NthRoot", [](NodeTextsTest& t) { return t.Line(u"root(27,3)"); }, u"(root( 27 , 3 ))",
     u"root(27,3)"},
    {"Factorial", [](NodeTextsTest& t) { return t.With(NODE_TYPE_FACTORIAL, {u"n + 1"}); },
     u"(fact([ n + 1 ]))", u"(fact((n+1)))"},
    {"Modulus", [](NodeTextsTest& t) { return t.With(NODE_TYPE_MODULUS, {u"- 5"}); },
     u"(abs(- 5 ))", u"(abs(-5))"},
    {"Logarithm",
     [](NodeTextsTest& t) {
         return t.With(NODE_TYPE_LOG, {u"2", u"8"});
     },
     u" log ( 2 ,  8 )", u"log(2, 8)"},
    {"Integral", [](NodeTextsTest& t) { return t.Line(u"int(x,0,1,x)"); },
     u"(int( x , ( 0 ), ( 1 ), ( x )))", u"(int(x, (0), (1), (x)))"},
    {"Derivative",
     [](NodeTextsTest& t) {
         return t.With(NODE_TYPE_DIFFERENCIAL, {u"x", u"x * x"});
     },
     u"(diff( x , ([ x * x ])))", u"(diff(x, ((x*x))))"},
    {"Sum", [](NodeTextsTest& t) { return t.Line(u"sum(i,1,10,i)"); },
     u"(sum( i , ( 1 ), ( 10 ), ( i )))", u"sum(i,1,10,i)"},
    {"Product", [](NodeTextsTest& t) { return t.Line(u"prod(i,1,4,i)"); },
     u"(prod( i , ( 1 ), ( 4 ), ( i )))", u"prod(i,1,4,i)"},
    {"Assignment", [](NodeTextsTest& t) { return t.Line(u"a:=3/4"); }, u"((( 3 ) / ( 4 )))",
     u"a:=3/4"},
    {"Measure",
     [](NodeTextsTest& t) {
         return t.With(NODE_TYPE_MEASURE, {u"m", u"2"});
     },
     u"( 2 )", u"m::=2"},
    {"Equation", [](NodeTextsTest& t) { return t.Line(u"1+2="); }, u"( 1 + 2 )", u"1+2 = ~"},
    {"ResultsList",
     [](NodeTextsTest& t) {
         t.Line(u"1+2=");
         return t.FirstOf(NODE_TYPE_RESULTS_UNIFICATION);
     },
     u"", u"~"},
    {"Collection", [](NodeTextsTest& t) { return t.Node(NODE_TYPE_COLLECTION, {u"a , b"}); },
     u" a , b ", u"a , b"},
    {"Unification", [](NodeTextsTest& t) { return t.Node(NODE_TYPE_UNIFICATION, {u"a , b"}); },
     u" a , b ", u"a , b"},
    {"Picture", [](NodeTextsTest& t) { return t.Node(NODE_TYPE_PICTURE, {}); }, u"", u""},
    {"Symbol", [](NodeTextsTest& t) { return t.Node(NODE_TYPE_SYMBOL, {}); }, u"", u""},
    {"String", [](NodeTextsTest& t) { return t.NamedText(NODE_TYPE_STRING, u"s"); }, u"s", u"s"},
};

std::string Utf8(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

TEST_P(NodeTextsTest, EngineAndDisplayText) {
    const CFormulaNode* node = GetParam().build(*this);
    ParserString engine;
    std::u16string display;
    if (node) {
        std::int32_t index = 0;
        AppendEngineText(*node, &engine, &index);
        index = 0;
        AppendDisplayText(*node, &display, &index);
    } else {
        RowToParserString(&MainRow(), &engine);
        display = RowToText(&MainRow());
    }
    EXPECT_TRUE(engine.GetText() == GetParam().engine) << Utf8(engine.GetText());
    EXPECT_TRUE(display == GetParam().display) << Utf8(display);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, NodeTextsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TextsCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tq::test
