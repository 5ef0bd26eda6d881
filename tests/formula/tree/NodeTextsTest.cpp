// Both texts of every node kind, one case per kind: the engine text the
// engine reads and the display text the clipboard and a text conversion
// show, of a formula holding the kind, after the layout that normalises it.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "EditFixture.h"
#include "engine/ParserString.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/NodeRow.h"
#include "formula/tree/NodeKinds.h"
#include "formula/tree/SubtreeWalks.h"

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
    // An equation whose results list holds one result of the kind.
    const CFormulaNode* Result(FormulaNodeType type) {
        Line(u"1+2=");
        NodeRow& results = *FirstOf(NODE_TYPE_RESULTS_UNIFICATION)->GetRows().GetAt(0);
        results.DeleteAll();
        AddNode(results, type, {});
        Relayout();
        return FirstOf(type);
    }
    const CFormulaNode* TheRoot() { return Root(); }
    const CFormulaNode* FirstOf(FormulaNodeType type) { return FindNodeOfType(*Root(), type); }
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
    // A result of each type before the engine knows it: the engine reads
    // nothing of it; an Integer result shows nothing until it is asked for,
    // the others wait.
    {"IntegerResult", [](NodeTextsTest& t) { return t.Result(NODE_TYPE_INTEGER_NUMBER_TYPE); }, u"",
     u""},
    {"RealResult", [](NodeTextsTest& t) { return t.Result(NODE_TYPE_REAL_NUMBER_TYPE); }, u"",
     u"~"},
    {"RationalResult", [](NodeTextsTest& t) { return t.Result(NODE_TYPE_RATIONAL_NUMBER_TYPE); },
     u"", u"~"},
    {"ComplexResult", [](NodeTextsTest& t) { return t.Result(NODE_TYPE_COMPLEX_NUMBER_TYPE); }, u"",
     u"~"},
    // A result display's sign.
    {"Row", [](NodeTextsTest& t) { return t.NamedText(NODE_TYPE_ROW, u"x"); }, u"x", u"x"},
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

// A new kind gets its row: every kind of the kinds' table stands in the
// formula of some row (as the row's node or as a part of it).
TEST_F(NodeTextsTest, EveryKindStandsInSomeRow) {
    std::set<FormulaNodeType> seen;
    const auto collect = [&](const auto& self, const CFormulaNode& node) -> void {
        seen.insert(node.GetType());
        for (std::int32_t r = 0; r < node.GetRows().GetCount(); ++r) {
            const NodeRow& row = *node.GetRows().GetAt(r);
            for (std::int32_t i = 0; i < row.GetCount(); ++i)
                self(self, *row.GetAt(i));
        }
    };
    for (const TextsCase& c : kCases) {
        const CFormulaNode* node = c.build(*this);
        collect(collect, *Root());
        if (node)
            collect(collect, *node);
    }
    for (const NodeKind& kind : NodeKinds())
        EXPECT_TRUE(seen.contains(kind.type)) << "no row builds kind " << kind.type;
}

}  // namespace
}  // namespace tq::test
