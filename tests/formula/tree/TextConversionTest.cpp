// Plain text into formulas: the input forms as patterns in their two groups,
// matching at the outermost bracket level (checked against the plain walk on
// random texts), whole lines with and without forms, the routing of
// arguments into every kind's rows, and bad lines and forms, which are
// converted or refused without losing the formula.

#include <gtest/gtest.h>

#include <initializer_list>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "catalogue/NodeSymbol.h"
#include "formula/nodes/kinds/CCalculusFormulaNodes.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/tree/FormulaShape.h"
#include "formula/tree/TextPatterns.h"
#include "numbers/ErrorCodes.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq::test {
namespace {

struct Form {
    FormulaNodeType kind;
    std::u16string_view text;
};

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

class TextConversionTest : public EditFixture {
protected:
    // The first run's seeded forms go: each case names the forms it reads.
    TextConversionTest() {
        for (const NodeSymbol& symbol : host_.catalogue->Symbols())
            if (NodeSymbol* entry = host_.catalogue->FindByCommand(symbol.CommandId());
                entry && !entry->InputForm().empty())
                changed_.push_back(entry);
        ClearForms();
    }
    ~TextConversionTest() override { ClearForms(); }

    // Gives the catalogue entries of those kinds these input forms, and no
    // other entry one.
    void SetForms(const std::vector<Form>& forms) {
        ClearForms();
        for (const Form& form : forms) {
            NodeSymbol* entry = host_.catalogue->FindByKind(form.kind);
            ASSERT_NE(entry, nullptr);
            entry->SetInputForm(form.text);
            changed_.push_back(entry);
        }
    }
    void ClearForms() {
        for (NodeSymbol* entry : changed_)
            entry->SetInputForm(u"");
        changed_.clear();
    }
    // The line converted and laid out; the shape must hold and a second
    // layout must change nothing.
    std::u16string Converted(std::u16string_view line) {
        const std::int32_t code = tree_->SetFromText(line);
        EXPECT_EQ(code, 0) << Narrow(line);
        const std::u16string dump = Dump();
        EXPECT_TRUE(tree_->CheckShape().IsSound()) << Narrow(line);
        Relayout();
        EXPECT_EQ(Dump(), dump) << Narrow(line) << ": the layout changed it";
        return dump;
    }

    std::vector<NodeSymbol*> changed_;
};

struct PlainCase {
    std::u16string_view line;
    std::u16string_view dump;
};
constexpr PlainCase kPlainCases[] = {
    {u"2+3", u"2+3"},
    {u"(a)b", u"([a )] b"},
    {u"a)b", u"[a]) b"},
    {u"a b  c", u"abc"},
    {u"", u"_"},
    {u"(", u"([_]"},
    {u"()", u"([_ )]"},
    {u")", u"[_])"},
    {u"(a", u"([a]"},
    {u"f(g(x))", u"f ([g ([x )] )]"},
    {u"((x))", u"([([x )] )]"},
};

class TextWithoutFormsTest : public TextConversionTest,
                             public ::testing::WithParamInterface<std::size_t> {};

TEST_P(TextWithoutFormsTest, WithoutFormsTextBecomesBracketsAndWords) {
    const PlainCase& c = kPlainCases[GetParam()];
    EXPECT_EQ(Converted(c.line), c.dump) << Narrow(c.line);
}

INSTANTIATE_TEST_SUITE_P(Line, TextWithoutFormsTest, test::Rows(kPlainCases),
                         test::RowNames(kPlainCases,
                                        [](const PlainCase& c) { return std::u16string(c.line); }));

constexpr Form kPlus{NODE_TYPE_PLUS, uR"("1"+"2")"};
constexpr Form kFraction{NODE_TYPE_DIVISION, uR"("1"/"2")"};
constexpr Form kFunction{NODE_TYPE_SQUARE_ROOT, uR"(f("1"))"};
struct FormsCase {
    std::vector<Form> forms;
    std::u16string_view line;
    std::u16string_view dump;
};
const FormsCase kFormsCases[] = {
    // A plus has no rows: its arguments stay beside it.
    {{kPlus}, u"a+b", u"a + b"},
    {{kPlus}, u"a+b+c", u"a + b + c"},
    {{kPlus}, u"+b", u"+ b"},
    {{kFraction}, u"a/b", u"frac{a|b}"},
    // A fraction's operands are those the engine gives "/": the factors
    // back to the term's start and the one factor after it.
    {{kFraction}, u"a/b/c", u"frac{frac{a|b}|c}"},
    {{kFraction}, u"2*a/b", u"frac{2*a|b}"},
    {{kFraction}, u"a/b*c", u"frac{a|b} *c"},
    {{kFraction, kPlus}, u"a+b/c+d", u"a + frac{b|c} + d"},
    {{kFraction}, u"a/-b-c", u"frac{a|-b} - c"},
    {{kFraction}, u"1e-3/2", u"frac{1e-3|2}"},
    {{kFraction, kFunction}, u"2/f(x)", u"frac{2|sqrt{x}}"},
    // Empty arguments are empty slots.
    {{kFraction}, u"/b", u"frac{_|b}"},
    {{kFraction}, u"a/", u"frac{a|_}"},
    {{kFunction}, u"f()", u"sqrt{_}"},
    {{kFunction}, u"f(g(x))", u"sqrt{g ([x )]}"},
    {{kFunction}, u"2f(x)y", u"2 sqrt{x} y"},
    // Digits give rows in their ascending order, wherever they stand.
    {{{NODE_TYPE_DIVISION, uR"("1"/"3")"}}, u"a/b", u"frac{a|b}"},
    {{{NODE_TYPE_DIVISION, uR"("3"over"1")"}}, u"aoverb", u"frac{b|a}"},
    {{{NODE_TYPE_DIVISION, u"\"1\"/\"2\"\r\n\"1\":\"2\""}}, u"a:b", u"frac{a|b}"},
    // A literal inside the text's brackets does not match there.
    {{kPlus}, u"(a+b)c", u"([a + b )] c"},
    {{kFraction}, u"(a/b)", u"([frac{a|b} )]"},
    // Definitions are tried before everything else.
    {{kPlus, {NODE_TYPE_ASSIGNMENT, uR"("1":="2")"}}, u"x:=a+b", u": ={x|a + b}"},
    // A closed form moves up; an empty slot for a row a kind lacks goes.
    {{kPlus, {NODE_TYPE_SQUARE_ROOT, uR"(sqrt("1"))"}}, u"sqrt(a)+b", u"sqrt{a} + b"},
    // Only a row that is one bracket group alone is unwrapped.
    {{kFraction}, u"((a)b)/((c))", u"frac{([a )] b|c}"},
};

class TextFormsTest : public TextConversionTest,
                      public ::testing::WithParamInterface<std::size_t> {};

TEST_P(TextFormsTest, FormsMakeTheirNodes) {
    const FormsCase& c = kFormsCases[GetParam()];
    SetForms(c.forms);
    EXPECT_EQ(Converted(c.line), c.dump) << Narrow(c.line);
}

INSTANTIATE_TEST_SUITE_P(Line, TextFormsTest, test::Rows(kFormsCases),
                         test::RowNames(kFormsCases,
                                        [](const FormsCase& c) { return std::u16string(c.line); }));

struct MalformedCase {
    Form form;
    std::u16string_view line;
    std::u16string_view dump;
};
constexpr MalformedCase kMalformedCases[] = {
    // Placeholders only: nothing to look for, the form is skipped.
    {{NODE_TYPE_SQUARE_ROOT, uR"("1")"}, u"abc", u"abc"},
    {{NODE_TYPE_PLUS, uR"("1""2")"}, u"a+b", u"a+b"},
    {{NODE_TYPE_DIVISION, u"\r\n\r\n"}, u"a/b", u"a/b"},
    // More arguments than rows: the rest stand beside the node.
    {{NODE_TYPE_SQUARE_ROOT, uR"(r("1","2","3"))"}, u"r(a,b,c)", u"sqrt{a} b c"},
    {{NODE_TYPE_DIVISION, uR"("1"/"2"/"3")"}, u"a/b/c", u"frac{a|b} c"},
    {{NODE_TYPE_FACTORIAL, uR"("1"!"9")"}, u"a!b", u"fact{a} b"},
    // A kind without rows.
    {{NODE_TYPE_MULTIPLICATION, uR"(mul("1","2"))"}, u"mul(a,b)", u"* a b"},
    // A lone quote is a literal; a repeated digit keeps its first place.
    {{NODE_TYPE_SQUARE_ROOT, u"q\""}, u"aq\"b", u"a sqrt{_} b"},
    {{NODE_TYPE_DIVISION, uR"("1"/"1")"}, u"a/b", u"frac{a|_} b"},
};

class MalformedFormTest : public TextConversionTest,
                          public ::testing::WithParamInterface<std::size_t> {};

TEST_P(MalformedFormTest, MalformedFormsLoseNothing) {
    const MalformedCase& c = kMalformedCases[GetParam()];
    SetForms({c.form});
    EXPECT_EQ(Converted(c.line), c.dump) << Narrow(c.line);
}

INSTANTIATE_TEST_SUITE_P(Line, MalformedFormTest, test::Rows(kMalformedCases),
                         test::RowNames(kMalformedCases, [](const MalformedCase& c) {
                             return std::u16string(c.line);
                         }));

struct ArgumentCase {
    Form form;
    std::u16string_view line;
    std::u16string_view engine;
};
constexpr ArgumentCase kArgumentCases[] = {
    {{NODE_TYPE_SUM, uR"(sum("1","2","3","4"))"},
     u"sum(i,1,n,i)",
     u"(sum( i , ( 1 ), ( n ), ( i )))"},
    {{NODE_TYPE_PRODUCT, uR"(prod("4","3","2","1"))"},
     u"prod(k,n,1,k)",
     u"(prod( k , ( 1 ), ( n ), ( k )))"},
    {{NODE_TYPE_INTEGRAL, uR"(int("1","2","3","4"))"},
     u"int(0,1,x,x)",
     u"(int( x , ( 0 ), ( 1 ), ( x )))"},
    {{NODE_TYPE_DIFFERENCIAL, uR"(diff("1","2"))"}, u"diff(x,y)", u"(diff( x , ( y )))"},
    // The made parts stay, empty slots and all.
    {{NODE_TYPE_INTEGRAL, uR"(int("1","2","3"))"},
     u"int(0,1,x)",
     u"(int( () , ( 0 ), ( 1 ), ( x )))"},
    {{NODE_TYPE_DIFFERENCIAL, uR"(diff"1")"}, u"diffy", u"(diff( y , ( () )))"},
    {{NODE_TYPE_LOG, uR"(log("1","2"))"}, u"log(2,x)", u" log ( 2 ,  x )"},
};

class ArgumentRowsTest : public TextConversionTest,
                         public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ArgumentRowsTest, ArgumentsReachEveryKindsRows) {
    const ArgumentCase& c = kArgumentCases[GetParam()];
    SetForms({c.form});
    Converted(c.line);
    EXPECT_EQ(EngineText(), c.engine) << Narrow(c.line);
}

INSTANTIATE_TEST_SUITE_P(Line, ArgumentRowsTest, test::Rows(kArgumentCases),
                         test::RowNames(kArgumentCases, [](const ArgumentCase& c) {
                             return std::u16string(c.line);
                         }));

TEST_F(TextConversionTest, KindsOnlyTheirStructuresHoldStayText) {
    // Results and their list stand only in an equation: a form given to an
    // entry of such a kind makes nothing, rather than a formula the shape
    // check refuses.
    constexpr std::int32_t kGroup = 9;
    for (FormulaNodeType kind :
         {NODE_TYPE_ROOT, NODE_TYPE_RESULTS_UNIFICATION, NODE_TYPE_REAL_NUMBER_TYPE,
          NODE_TYPE_INTEGER_NUMBER_TYPE, NODE_TYPE_RATIONAL_NUMBER_TYPE,
          NODE_TYPE_COMPLEX_NUMBER_TYPE, NODE_TYPE_AUTO_ADVANCE}) {
        const std::u16string name = u"made" + std::u16string(1, u'a' + kind % 26);
        host_.catalogue->AddSymbol(NodeSymbol(kind, -1, kGroup, nullptr, -1, name));
        NodeSymbol* entry = host_.catalogue->FindByName(name, kGroup);
        ASSERT_NE(entry, nullptr);
        entry->SetInputForm(uR"("1"!"2")");
        EXPECT_EQ(Converted(u"a!b"), u"a!b") << kind;
        host_.catalogue->RemoveSymbol(name, kGroup);
    }
}

// The variable row holds the fixed text and one element: brackets in the
// variable are matched there (an unmatched closing one gets its opening
// one, not the fixed text), the rest is bracketed once, and the next
// layout finds it so.
constexpr Form kDerivative{NODE_TYPE_DIFFERENCIAL, uR"(d"1")"};
constexpr Form kIntegral{NODE_TYPE_INTEGRAL, uR"(S"1","2","3","4")"};
struct VariableCase {
    Form form;
    std::u16string_view line;
    std::u16string_view variable;
};
constexpr VariableCase kVariableCases[] = {
    {kDerivative, u"d(", u"([_]"},
    {kDerivative, u"d((", u"([([_]]"},
    {kDerivative, u"d)", u"([_ )]"},
    {kDerivative, u"d(a", u"([a]"},
    {kDerivative, u"d(a)", u"([a )]"},
    {kDerivative, u"dab", u"ab"},
    {kDerivative, u"da(b)", u"([a ([b )] )]"},
    {kDerivative, u"da(b", u"([a ([b]]"},
    {kDerivative, u"d(a)b", u"([([a )] b )]"},
    {kDerivative, u"da)b)", u"([([a )] b )]"},
    {kDerivative, u"da)(b", u"([([a )] ([b]]"},
    {kIntegral, u"S0,1,x,(", u"([_]"},
    {kIntegral, u"S0,1,x,a)", u"([a )]"},
    {kIntegral, u"S0,1,x,a(b", u"([a ([b]]"},
};

class BracketedVariableTest : public TextConversionTest,
                              public ::testing::WithParamInterface<std::size_t> {};

TEST_P(BracketedVariableTest, AVariableWithBracketsStaysOneElement) {
    const VariableCase& c = kVariableCases[GetParam()];
    SetForms({c.form});
    Converted(c.line);
    ASSERT_EQ(MainRow().GetCount(), 1) << Narrow(c.line);
    const CFormulaNode* node = MainRow().GetAt(0);
    const NodeRow* row = nullptr;
    if (const auto* d = dynamic_cast<const CDifferencialFormulaNode*>(node))
        row = d->GetDenominator();
    else if (const auto* i = dynamic_cast<const CIntegralFormulaNode*>(node))
        row = i->GetDifferentialRow();
    ASSERT_NE(row, nullptr) << Narrow(c.line);
    ASSERT_EQ(row->GetCount(), 2) << Narrow(c.line);
    EXPECT_EQ(Dump(*row->GetAt(1)), c.variable) << Narrow(c.line);
}

INSTANTIATE_TEST_SUITE_P(Line, BracketedVariableTest, test::Rows(kVariableCases),
                         test::RowNames(kVariableCases, [](const VariableCase& c) {
                             return std::u16string(c.line);
                         }));

TEST_F(TextConversionTest, AnEquationFormTakesTheLeftSide) {
    SetForms({{NODE_TYPE_EQUATION, uR"("1"=)"}, {NODE_TYPE_PLUS, uR"("1"+"2")"}});
    Converted(u"x+1=");
    ASSERT_EQ(MainRow().GetCount(), 1);
    const auto* equation = dynamic_cast<const CEquationFormulaNode*>(MainRow().GetAt(0));
    ASSERT_NE(equation, nullptr);
    std::u16string left;
    for (std::int32_t i = 0; i < equation->GetLeftRow()->GetCount(); ++i)
        left += (i > 0 ? u" " : u"") + Dump(*equation->GetLeftRow()->GetAt(i));
    EXPECT_EQ(left, u"x + 1");
    EXPECT_NE(equation->GetResultsList(), nullptr) << "its restructuring adds the results";
}

std::u16string Repeat(std::u16string_view part, std::size_t times) {
    std::u16string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += part;
    return out;
}

std::u16string Nested(std::u16string_view open, std::size_t depth) {
    return Repeat(open, depth) + u"x" + Repeat(u")", depth);
}

// Lines of megabytes: each is made by the one row that reads it, not by every
// process of this suite as it starts.
struct RefusedCase {
    const char* name;
    std::u16string (*line)();
    std::int32_t code;
};
const RefusedCase kRefusedCases[] = {
    {"open 100000", [] { return Repeat(u"(", 100000); }, err::kLineTooLong},
    {"close 100000", [] { return Repeat(u")", 100000); }, err::kLineTooLong},
    {"bracketed 262144", [] { return Repeat(u"(a)", 1 << 18); }, err::kLineTooLong},
    {"quotients 524288", [] { return Repeat(u"a/", 1 << 19); }, err::kLineTooLong},
    {"nested 300", [] { return Nested(u"(", 300); }, err::kLineTooDeep},
    {"close 300", [] { return Repeat(u")", 300); }, err::kLineTooDeep},
    {"calls 300", [] { return Nested(u"f(", 300); }, err::kLineTooDeep},
    {"quotients 300", [] { return Repeat(u"a/", 300) + u"a"; }, err::kLineTooDeep},
};

class RefusedLineTest : public TextConversionTest,
                        public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RefusedLineTest, RefusedLinesLeaveTheFormula) {
    const RefusedCase& c = kRefusedCases[GetParam()];
    SetForms({{NODE_TYPE_DIVISION, uR"("1"/"2")"}, {NODE_TYPE_SQUARE_ROOT, uR"(f("1"))"}});
    Converted(u"y");
    const std::u16string line = c.line();
    EXPECT_EQ(tree_->SetFromText(line), c.code) << line.size();
    EXPECT_EQ(Dump(), u"y");
}

INSTANTIATE_TEST_SUITE_P(Line, RefusedLineTest, test::Rows(kRefusedCases),
                         test::RowNames(kRefusedCases,
                                        [](const RefusedCase& c) { return std::string(c.name); }));

TEST_F(TextConversionTest, LinesWithinTheLimitsConvert) {
    SetForms({{NODE_TYPE_DIVISION, uR"("1"/"2")"}, {NODE_TYPE_SQUARE_ROOT, uR"(f("1"))"}});
    // Within the limits the same shapes convert.
    Converted(Nested(u"(", 200));
    Converted(Nested(u"f(", 100));
    Converted(Repeat(u"a/", 100) + u"a");
}

TEST_F(TextConversionTest, ALineIsJudgedAtTheDepthItLaysOutTo) {
    // The layout brackets each subscript's base of several elements again,
    // a third deeper than the conversion left it: a line is taken only if
    // the formula it lays out to passes the shape check, else it is refused
    // and the formula stays.
    SetForms({{NODE_TYPE_SUBSCRIPT, uR"("2"_"2")"}, {NODE_TYPE_DIFFERENCIAL, u"b/c="}});
    for (int levels : {60, 72, 75, 84}) {
        std::u16string line(static_cast<std::size_t>(levels), u'(');
        line += u"x";
        for (int i = 0; i < levels; ++i)
            line += u"_a1)_a)/b=1+c";
        Converted(u"y");
        const std::int32_t code = tree_->SetFromText(line);
        if (code != 0) {
            EXPECT_EQ(code, err::kLineTooDeep) << levels;
            EXPECT_EQ(Dump(), u"y") << levels;
            continue;
        }
        Relayout();
        EXPECT_LE(SubtreeDepth(*tree_->GetRoot(), kMaxFormulaDepth), kMaxFormulaDepth) << levels;
        EXPECT_TRUE(tree_->CheckShape().IsSound()) << levels;
    }
}

TEST_F(TextConversionTest, LongLinesAndControlCharactersAreKept) {
    // One text of a million characters (laid out it would be a million
    // caret stops, which is the window's matter).
    const std::u16string megabyte(1 << 20, u'a');
    EXPECT_EQ(tree_->SetFromText(megabyte), 0);
    EXPECT_EQ(Dump(), megabyte);

    std::u16string controls{u'a', 0, u'\x1b', u'\r', u'\n', u'\x7f', 0xFFFF, 0xD800, u'b'};
    EXPECT_EQ(Converted(controls), controls);
}

TEST_F(TextConversionTest, DeeplyNestedLongLinesAreFlattenedOnce) {
    // Every layout flattens the brackets and matches them again: a line
    // nested 250 deep holding a thousand more pairs must not move each
    // element once per level and per element of its row.
    std::u16string line(250, u'(');
    for (std::int32_t i = 0; i < 1000; ++i)
        line += u"a)b(";
    Converted(line);
    const std::u16string dump = Dump();
    Relayout();
    EXPECT_EQ(Dump(), dump);
}

// The dump a line of names and brackets lays out to, matched here by a
// stack of its own: an opening bracket holds what follows it up to its
// closing one, or the rest of its row; a closing bracket left over holds
// what stands before it in its row.
std::u16string NestedDump(std::u16string_view line) {
    struct Group {
        std::vector<std::u16string> elements;
    };
    auto join = [](const std::vector<std::u16string>& elements) {
        if (elements.empty())
            return std::u16string(u"_");
        std::u16string out;
        for (const std::u16string& element : elements)
            out += (out.empty() ? u"" : u" ") + element;
        return out;
    };
    std::vector<Group> open{Group{}};
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t c = line[i];
        if (c == u'(') {
            open.push_back({});
        } else if (c == u')' && open.size() > 1) {
            Group group = std::move(open.back());
            open.pop_back();
            if (group.elements.empty())
                group.elements.push_back(u"_");
            group.elements.push_back(u")");
            open.back().elements.push_back(u"([" + join(group.elements) + u"]");
        } else if (c == u')') {
            std::vector<std::u16string>& row = open.back().elements;
            const std::u16string before = join(row);
            row.assign(1, u"[" + before + u"])");
        } else {
            std::u16string name(1, c);
            while (i + 1 < line.size() && line[i + 1] != u'(' && line[i + 1] != u')')
                name += line[++i];
            open.back().elements.push_back(name);
        }
    }
    while (open.size() > 1) {
        const std::u16string inner = join(open.back().elements);
        open.pop_back();
        open.back().elements.push_back(u"([" + inner + u"]");
    }
    return join(open.front().elements);
}

TEST_F(TextConversionTest, DeepBracketsNestAsMatched) {
    // Every layout flattens the brackets and matches them again, moving
    // each element once: the nesting must come out as a plain matching of
    // the line says, down to the deepest level a line may have.
    std::u16string deep(250, u'(');
    for (std::int32_t i = 0; i < 1000; ++i)
        deep += u"a)b(";
    std::u16string closes = u"x";
    for (std::int32_t i = 0; i < 200; ++i)
        closes += u"y)";
    std::vector<std::u16string> lines{deep, closes, u"(a)b)c(d(e", u")a)b((", u"()(())"};
    std::mt19937 random(37);
    for (int n = 0; n < 40; ++n) {
        std::u16string line;
        std::int32_t depth = 0;
        const std::size_t length = 50 + random() % 2000;
        while (line.size() < length) {
            const std::uint32_t pick = random() % 8;
            if (pick < 3 && depth < 240) {
                line += u'(';
                ++depth;
            } else if (pick < 6) {
                // The conversion gives a closing bracket left over right
                // after a closed group an empty slot to hold: a name there.
                if (depth == 0 && !line.empty() && line.back() == u')')
                    line += u'a';
                line += u')';
                depth = std::max(depth - 1, 0);
            } else {
                line += static_cast<char16_t>(u'a' + random() % 3);
            }
        }
        lines.push_back(line);
    }
    for (const std::u16string& line : lines)
        EXPECT_EQ(Converted(line), NestedDump(line)) << Narrow(line);
}

// Every node's own and subtree rectangle, in pre-order.
void CollectRects(const CFormulaNode& node, std::vector<LayoutBox>* out) {
    out->push_back(node.GetOwnRect());
    out->push_back(node.GetSubtreeRect());
    for (const auto& row : node.GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i)
            CollectRects(*row->GetAt(i), out);
}

// Every child's subtree lies within its parent's, as each stood when the
// parent measured its bounds: a node that missed a move of a structure
// around it, or took one twice, stands outside.
void ExpectNested(const CFormulaNode& node, std::int32_t* checked) {
    for (const auto& row : node.GetRows())
        for (std::int32_t i = 0; i < row->GetCount(); ++i) {
            const CFormulaNode& child = *row->GetAt(i);
            ++*checked;
            ASSERT_EQ(node.GetSubtreeRect().Union(child.GetSubtreeRect()), node.GetSubtreeRect())
                << "node " << child.GetNodeId();
            ExpectNested(child, checked);
        }
}

TEST_F(TextConversionTest, DeepLayoutsPlaceEveryNodeOnce) {
    SetForms({{NODE_TYPE_DIVISION, uR"("1"/"2")"}, {NODE_TYPE_SUBSCRIPT, uR"("2"_"2")"}});
    std::u16string deep(250, u'(');
    for (std::int32_t i = 0; i < 1000; ++i)
        deep += u"a)b(";
    std::u16string fractions;
    for (std::int32_t i = 0; i < 60; ++i)
        fractions += u"(a_b/(c";
    fractions += u"d";
    for (std::int32_t i = 0; i < 60; ++i)
        fractions += u")_e)+f";
    for (const std::u16string& line : {deep, fractions}) {
        tree_->originX = 0;
        tree_->originY = 0;
        Converted(line);
        std::int32_t checked = 0;
        ExpectNested(*tree_->GetRoot(), &checked);
        EXPECT_GT(checked, 500);
        std::vector<LayoutBox> atZero;
        CollectRects(*tree_->GetRoot(), &atZero);
        // The whole formula moves with its origin, every node by as much.
        tree_->originX = 37;
        tree_->originY = 11;
        Relayout();
        std::vector<LayoutBox> moved;
        CollectRects(*tree_->GetRoot(), &moved);
        ASSERT_EQ(moved.size(), atZero.size());
        for (std::size_t i = 0; i < moved.size(); ++i)
            ASSERT_EQ(moved[i], atZero[i].Moved(Px(37), Px(11))) << i;
    }
    // A small formula of brackets, a fraction and a subscript stands where
    // it stood when every placement moved the whole subtree at once (own
    // and subtree rectangle of each node in pre-order).
    tree_->originX = 0;
    tree_->originY = 0;
    Converted(u"(a/(b_(c)))d(e");
    std::vector<LayoutBox> rects;
    CollectRects(*tree_->GetRoot(), &rects);
    EXPECT_EQ(rects, (std::vector<LayoutBox>{
                         PxBoxF(0, 0, 0, 0),
                         PxBoxF(0, 0, 100.25, 65.9375),
                         PxBoxF(3, 0, 14.984375, 65.9375),
                         PxBoxF(3, 0, 75.65625, 65.9375),
                         PxBoxF(16.984375, 26.59375, 60.671875, 28.390625),
                         PxBoxF(16.984375, 6.59375, 60.671875, 61.546875),
                         PxBoxF(35.828125, 6.59375, 41.828125, 24.59375),
                         PxBoxF(35.828125, 6.59375, 41.828125, 24.59375),
                         PxBoxF(31.984375, 32.546875, 33.984375, 61.546875),
                         PxBoxF(20.984375, 32.546875, 36.484375, 61.546875),
                         PxBoxF(20.984375, 32.546875, 26.984375, 50.546875),
                         PxBoxF(20.984375, 32.546875, 26.984375, 50.546875),
                         PxBoxF(33.984375, 46.546875, 36.484375, 61.546875),
                         PxBoxF(33.984375, 46.546875, 36.484375, 61.546875),
                         PxBoxF(39.484375, 30.390625, 44.078125, 51.984375),
                         PxBoxF(39.484375, 30.390625, 56.671875, 51.984375),
                         PxBoxF(46.078125, 32.546875, 52.078125, 50.546875),
                         PxBoxF(46.078125, 32.546875, 52.078125, 50.546875),
                         PxBoxF(52.078125, 30.390625, 56.671875, 51.984375),
                         PxBoxF(52.078125, 30.390625, 56.671875, 51.984375),
                         PxBoxF(63.671875, 0, 75.65625, 65.9375),
                         PxBoxF(63.671875, 0, 75.65625, 65.9375),
                         PxBoxF(78.65625, 18.484375, 84.65625, 36.484375),
                         PxBoxF(78.65625, 18.484375, 84.65625, 36.484375),
                         PxBoxF(87.65625, 16.6875, 92.25, 38.28125),
                         PxBoxF(87.65625, 16.6875, 100.25, 38.28125),
                         PxBoxF(94.25, 18.484375, 100.25, 36.484375),
                         PxBoxF(94.25, 18.484375, 100.25, 36.484375),
                     }));
}

TEST_F(TextConversionTest, PatternsComeInTwoGroups) {
    auto entry = [](FormulaNodeType kind, std::u16string_view name, std::u16string_view form) {
        NodeSymbol symbol(kind, -1, 0, nullptr, -1, name);
        symbol.SetInputForm(form);
        return symbol;
    };
    const std::list<NodeSymbol> symbols{
        entry(NODE_TYPE_PLUS, u"plus", uR"("1"+"2")"),
        // Closed, but a later form of more placeholders is named inside its
        // name: it stays, at the end for having no placeholder.
        entry(NODE_TYPE_MINUS, u"sqrtminus", u"-"),
        entry(NODE_TYPE_SQUARE_ROOT, u"sqrtx", uR"(sqrt("1"))"),
        entry(NODE_TYPE_NTH_ROOT, u"sqrt", uR"(sqrt("1","2"))"),
        entry(NODE_TYPE_ASSIGNMENT, u"define", uR"("1":="2")"),
        entry(NODE_TYPE_MULTIPLICATION, u"times", u"*"),
        entry(NODE_TYPE_DIVISION, u"over", u"\"1\"/\"2\"\r\n\"1\":\"2\""),
        entry(NODE_TYPE_NONE, u"name", u"pi"),
        entry(NODE_TYPE_SQUARE_ROOT, u"root", uR"("1")"),
        entry(NODE_TYPE_FACTORIAL, u"fact", uR"("1"!)"),
        entry(NODE_TYPE_MEASURE, u"measure", uR"("1"~"2")"),
    };
    const PatternGroups groups =
        BuildPatternGroups(symbols, [](FormulaNodeType kind) { return kind != NODE_TYPE_NONE; });
    auto texts = [](const std::vector<TextPattern>& group) {
        std::vector<std::u16string> out;
        for (const TextPattern& pattern : group)
            out.push_back(pattern.name + u" " + pattern.text);
        return out;
    };
    ASSERT_EQ(groups.size(), 2u);
    // A unit definition's sign holds an assignment's, which holds an
    // equation's: measure, define, then equations.
    EXPECT_EQ(texts(groups[0]), (std::vector<std::u16string>{u"measure ~", u"define :=",
                                                             u"sqrt sqrt(,)", u"times *"}));
    EXPECT_EQ(texts(groups[1]),
              (std::vector<std::u16string>{u"plus +", u"sqrtx sqrt()", u"over /", u"over :",
                                           u"fact !", u"sqrtminus -"}));
}

TEST_F(TextConversionTest, ArgumentRowsComeFromThePatternsPositions) {
    // Argument 1 stood at 3, argument 2 at 2: rows follow the digits.
    const TextPattern pattern(NODE_TYPE_DIVISION, u"", u"f(,)", {3, 2});
    ASSERT_EQ(pattern.pieces.size(), 3u);
    EXPECT_EQ(pattern.pieces[1].rowBefore, 1);
    EXPECT_EQ(pattern.pieces[2].rowBefore, 0);
    std::int32_t span[2] = {};
    std::vector<ArgumentSpan> arguments;
    EXPECT_EQ(MatchPattern(u"xf(a,(b))", pattern, span, &arguments), 1);
    EXPECT_EQ(span[0], 1);
    EXPECT_EQ(span[1], 9);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0].start, 3);
    EXPECT_EQ(arguments[0].end, 4);
    EXPECT_EQ(arguments[0].row, 1);
    EXPECT_EQ(arguments[1].start, 5);
    EXPECT_EQ(arguments[1].end, 8);
    EXPECT_EQ(arguments[1].row, 0);
}

// The matching walk as it is defined, one character at a time.
std::int32_t WalkMatch(std::u16string_view text, const TextPattern& pattern, std::int32_t span[2],
                       std::vector<ArgumentSpan>& arguments) {
    arguments.clear();
    const auto n = static_cast<std::int32_t>(text.size());
    std::int32_t depth = 0;
    std::size_t k = 0;
    std::int32_t start = -1;
    std::int32_t previousEnd = 0;
    for (std::int32_t p = 0; p < n && k < pattern.pieces.size(); ++p) {
        depth += text[p] == u'(' ? 1 : text[p] == u')' ? -1 : 0;
        const TextPattern::Piece& piece = pattern.pieces[k];
        const char16_t first = piece.text.front();
        const bool tried = (depth == 0 && first != u')') || (depth == 1 && first == u'(') ||
                           (depth == -1 && first == u')');
        const auto length = static_cast<std::int32_t>(piece.text.size());
        if (!tried || length > n - p || text.substr(p, length) != piece.text)
            continue;
        if (k == 0)
            start = p;
        else
            arguments.push_back({previousEnd, p, piece.rowBefore});
        p += length - 1;
        depth += first == u'(' ? -1 : first == u')' ? 1 : 0;
        previousEnd = p + 1;
        ++k;
    }
    if (k < pattern.pieces.size())
        return -1;
    span[0] = start;
    span[1] = previousEnd;
    return start;
}

TEST_F(TextConversionTest, MatchingAgreesWithTheWalkOnAnyPartOfAText) {
    std::mt19937 random(20261213);
    const std::u16string alphabet = u"ab()+";
    auto pick = [&](std::int32_t length) {
        std::u16string out;
        for (std::int32_t i = 0; i < length; ++i)
            out += alphabet[random() % alphabet.size()];
        return out;
    };
    std::int32_t matched = 0;
    for (std::int32_t round = 0; round < 20000; ++round) {
        const std::u16string literal = pick(1 + static_cast<std::int32_t>(random() % 3));
        std::vector<std::int32_t> positions;
        for (std::uint32_t i = random() % 4; i > 0; --i)
            positions.push_back(static_cast<std::int32_t>(random() % (literal.size() + 1)));
        const TextPattern pattern(NODE_TYPE_PLUS, u"", literal, positions);
        PatternText text(pick(static_cast<std::int32_t>(random() % 24)));
        const std::int32_t begin = static_cast<std::int32_t>(random() % (text.Length() + 1));
        const std::int32_t end =
            begin + static_cast<std::int32_t>(random() % (text.Length() - begin + 1));

        std::int32_t expectedSpan[2] = {-1, -1};
        std::vector<ArgumentSpan> expectedArguments;
        std::int32_t expected =
            WalkMatch(std::u16string_view(text.Text()).substr(begin, end - begin), pattern,
                      expectedSpan, expectedArguments);
        std::int32_t span[2] = {-1, -1};
        std::vector<ArgumentSpan> arguments;
        const std::int32_t found = text.Match(pattern, begin, end, span, &arguments);
        const std::string where = Narrow(text.Text()) + " [" + std::to_string(begin) + ", " +
                                  std::to_string(end) + ") " + Narrow(literal);
        if (expected < 0) {
            EXPECT_EQ(found, -1) << where;
            continue;
        }
        ++matched;
        ASSERT_EQ(found, expected + begin) << where;
        EXPECT_EQ(span[1], expectedSpan[1] + begin) << where;
        ASSERT_EQ(arguments.size(), expectedArguments.size()) << where;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            EXPECT_EQ(arguments[i].start, expectedArguments[i].start + begin) << where;
            EXPECT_EQ(arguments[i].end, expectedArguments[i].end + begin) << where;
            EXPECT_EQ(arguments[i].row, expectedArguments[i].row) << where;
        }
    }
    EXPECT_GT(matched, 1000) << "the texts must match often enough to tell";
}

}  // namespace
}  // namespace tq::test
