#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "BuiltinFixture.h"
#include "engine/BuiltinFunctions.h"
#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"
#include "support/CaseRows.h"
#include "text/StringHelpers.h"

namespace tq::test {
namespace {

constexpr NumberType R = NUMBER_TYPE_REAL;
constexpr NumberType I = NUMBER_TYPE_INTEGER;
constexpr NumberType Q = NUMBER_TYPE_RATIONAL;
constexpr NumberType C = NUMBER_TYPE_COMPLEX;

// Consecutive functions of one number type and signature tag.
struct TagRun {
    // Compared with the record's own number type, and also the key that selects the callback shape
    // for tags 1, 2 and 4.
    std::int32_t numberType;
    std::int32_t tag;
    // Resource string ids, looked up through Name. Their order matters: each id claims the next
    // index in the table, so an insertion here shifts the expectation for everything after it.
    std::vector<std::int32_t> ids;
};

// The function list in registration order. The Complex power and root take
// the branch selector (tag 5).
const std::vector<TagRun> kFunctionOrder = {
    {R, 9, {132, 133, 134, 135, 159, 160, 136, 137, 138, 139, 162, 163,
            140, 141, 142, 143, 164, 165, 144, 145, 146, 147, 166, 167}},
    {R, 2, {158}},
    {R, 4, {168}},
    {R, 2, {149}},
    {R, 4, {148}},
    {R, 2, {171, 169}},
    {R, 4, {240}},
    {R, 1, {231, 232, 286, 284, 288}},
    {R, 2, {172, 187, 188, 190, 189}},
    {R, 9, {200, 201, 202, 203, 204}},
    {I, 2, {172, 187, 188, 189}},
    {I, 1, {231, 232}},
    {I, 8, {178, 179, 180, 181}},
    {I, 1, {191, 192, 193, 194}},
    {I, 4, {168}},
    {Q, 4, {168}},
    {Q, 2, {172, 187, 188}},
    {Q, 1, {231, 232, 288}},
    {C, 2, {132, 133, 134, 135, 159, 160}},
    {C, 3, {136, 137}},
    {C, 2, {138, 139}},
    {C, 3, {162, 163}},
    {C, 2, {140, 141, 142, 143, 164, 165}},
    {C, 3, {144, 145}},
    {C, 2, {146, 147}},
    {C, 3, {166, 167}},
    {C, 2, {158}},
    {C, 5, {168}},
    {C, 2, {149}},
    {C, 4, {148}},
    {C, 2, {171}},
    {C, 3, {169}},
    {C, 5, {240}},
    {C, 2, {228, 227, 172, 189}},
    {C, 1, {231, 232, 288}},
    {C, 2, {200, 201, 202, 203, 204, 300, 301}},
};

// One expected constant or unit record. The lists of these are compared with the table index by
// index, so position is part of the expectation.
struct Named {
    std::int32_t id;
    std::int32_t numberType;
};

// The real records come before the complex ones. Integer and Rational have no constants, and 173
// exists only as Complex.
const std::vector<Named> kConstantOrder = {{223, R}, {222, R}, {223, C}, {222, C}, {173, C}};

// The type varies fastest, so a unit's three records stand side by side: index 4 is id 251 as
// Rational, since 4 / 3 is 1 and 4 % 3 is 1. Eleven ids in three types make 33 records; Integer
// has no units.
std::vector<Named> UnitOrder() {
    std::vector<Named> units;
    for (std::int32_t id : {249, 251, 252, 253, 254, 255, 256, 280, 281, 528, 532})
        for (std::int32_t type : {R, Q, C})
            units.push_back({id, type});
    return units;
}

// Whether the callback has the shape that the engine calls for its tag and
// number type.
bool HasShapeOfTag(const FunctionCallback& f, std::int32_t tag, std::int32_t type) {
    // The shape travels as a type_identity argument so that the lambda can deduce it and be called
    // plainly. The holds_alternative test must come first, because std::get throws on another
    // alternative. A callback of the right shape that is empty also gives false.
    auto holds = [&f]<typename Shape>(std::type_identity<Shape>) {
        return std::holds_alternative<Shape>(f) && static_cast<bool>(std::get<Shape>(f));
    };
    // Tags 1, 2 and 4 stand for a family with one shape per number type. Tags 3, 5, 8 and 9 name a
    // single shape and ignore the type here, which the caller compares separately.
    switch (tag) {
        case 1:
            return type == R   ? holds(std::type_identity<ArgumentReader<Real>>())
                   : type == I ? holds(std::type_identity<ArgumentReader<Integer>>())
                   : type == Q ? holds(std::type_identity<ArgumentReader<Rational>>())
                               : holds(std::type_identity<ArgumentReader<Complex>>());
        case 2:
            // Tag 2 is a plain unary function except for Complex, where the function also takes an
            // angle measure. Real functions that take one have tag 9 instead.
            return type == R   ? holds(std::type_identity<UnaryFunction<Real>>())
                   : type == I ? holds(std::type_identity<UnaryFunction<Integer>>())
                   : type == Q ? holds(std::type_identity<UnaryFunction<Rational>>())
                               : holds(std::type_identity<AngleFunction<Complex>>());
        case 3:
            return holds(std::type_identity<ComplexBranchFunction>());
        case 4:
            return type == R   ? holds(std::type_identity<BinaryFunction<Real>>())
                   : type == I ? holds(std::type_identity<BinaryFunction<Integer>>())
                   : type == Q ? holds(std::type_identity<BinaryFunction<Rational>>())
                               : holds(std::type_identity<ComplexBinaryFunction>());
        case 5:
            return holds(std::type_identity<ComplexBinaryBranchFunction>());
        case 8:
            return holds(std::type_identity<IntegerOperator>());
        case 9:
            return holds(std::type_identity<AngleFunction<Real>>());
        // A tag without a case fails the check, so a new signature tag needs its shape added
        // above.
        default:
            return false;
    }
}

// Constants are expected only as Real or Complex and units only as Real, Rational or Complex, so
// the last branch of each choice stands for Complex. Only the held alternative is looked at; the
// getter is not called.
bool HasGetterOf(const ValueGetter& g, std::int32_t kind, std::int32_t type) {
    if (kind == EXPRESSION_BUILTIN_CONSTANT)
        return type == R ? std::holds_alternative<ConstantGetter<Real>>(g)
                         : std::holds_alternative<ConstantGetter<Complex>>(g);
    return type == R   ? std::holds_alternative<UnitGetter<Real>>(g)
           : type == Q ? std::holds_alternative<UnitGetter<Rational>>(g)
                       : std::holds_alternative<UnitGetter<Complex>>(g);
}

// The fields every built-in record shares.
void ExpectBuiltinRecord(const ParserExpression& e, const FormulaWindowRef& owner,
                         std::int32_t kind) {
    // These are EXPECT checks, so one wrong field does not hide the others. The caller's
    // SCOPED_TRACE tells which record a failure belongs to.
    EXPECT_EQ(e.GetKind(), kind);
    EXPECT_EQ(e.GetKey(), (ExpressionKey{-1, -1}));
    EXPECT_TRUE(e.GetWindow() == owner);
    EXPECT_EQ(e.GetText().GetLength(), 0);
    EXPECT_EQ(e.GetPrecision(), -1);
    EXPECT_EQ(e.GetNotation(), 2);
    EXPECT_EQ(e.GetAngleMeasure(), 0);
}

// The kind and code of the failure an operation raises; {"", -1} for none.
template <typename F>
std::pair<std::string, std::int32_t> Thrown(F&& operation) {
    // Only the two failure types of the calculator are turned into a pair. Another exception
    // passes through and fails the test that made the call.
    try {
        operation();
    } catch (const SyntaxError& e) {
        return {"syntax", e.Code()};
    } catch (const MathException& e) {
        return {"math", e.Code()};
    }
    // No expected pair in these tests has an empty kind, so an operation that wrongly succeeds
    // shows up as a mismatch.
    return {"", -1};
}

using BuiltinTableTest = BuiltinFixture;

// Flattens the runs into one running index and compares record by record, so a missing, extra or
// swapped registration shows at the first place where the order departs from the list.
TEST_F(BuiltinTableTest, EveryRegistrationStandsInItsPlaceWithItsTagAndShape) {
    Register();
    std::int32_t index = 0;
    for (const TagRun& run : kFunctionOrder) {
        for (std::int32_t id : run.ids) {
            SCOPED_TRACE(::testing::Message()
                         << "function " << id << " of type " << run.numberType);
            // This must stop the test rather than just note a failure, because the next line reads
            // the table at this index.
            ASSERT_LT(index, table_.GetFunctionCount());
            const CFunctionExpression& f = table_.GetFunction(index++);
            EXPECT_TRUE(f.GetNameText() == Name(id));
            EXPECT_EQ(f.GetNumberType(), run.numberType);
            EXPECT_EQ(f.GetSignatureTag(), run.tag);
            EXPECT_TRUE(HasShapeOfTag(f.GetCallback(), run.tag, run.numberType));
            ExpectBuiltinRecord(f, window_.Ref(), EXPRESSION_BUILTIN_FUNCTION);
        }
    }
    // After the loops the index equals the number of listed ids, 113, so a function registered
    // beyond the end of the list is caught here.
    EXPECT_EQ(table_.GetFunctionCount(), index);

    // The sizes must agree before the loop, which uses the table's count to index kConstantOrder.
    ASSERT_EQ(table_.GetVariableCount(), static_cast<std::int32_t>(kConstantOrder.size()));
    for (std::int32_t i = 0; i < table_.GetVariableCount(); ++i) {
        const CVariableExpression& v = table_.GetVariable(i);
        SCOPED_TRACE(::testing::Message() << "constant " << kConstantOrder[i].id);
        EXPECT_TRUE(v.GetNameText() == Name(kConstantOrder[i].id));
        EXPECT_EQ(v.GetNumberType(), kConstantOrder[i].numberType);
        EXPECT_TRUE(HasGetterOf(v.GetGetter(), EXPRESSION_BUILTIN_CONSTANT, v.GetNumberType()));
        ExpectBuiltinRecord(v, window_.Ref(), EXPRESSION_BUILTIN_CONSTANT);
    }

    const std::u16string category = table_.GetBuiltinCategory();
    EXPECT_FALSE(category.empty());
    // The name count is expected to be 1 although the category holds 33 definitions.
    EXPECT_EQ(table_.GetUnitNameCount(), 1);
    const std::vector<Named> units = UnitOrder();
    ASSERT_EQ(table_.GetUnitDefinitionCount(category), static_cast<std::int32_t>(units.size()));
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(units.size()); ++i) {
        const CVariableExpression& u = table_.GetUnitDefinition(category, i);
        SCOPED_TRACE(::testing::Message()
                     << "unit " << units[i].id << " of type " << units[i].numberType);
        EXPECT_TRUE(u.GetNameText() == Name(units[i].id));
        EXPECT_EQ(u.GetNumberType(), units[i].numberType);
        EXPECT_TRUE(u.GetCategory() == category);
        EXPECT_TRUE(HasGetterOf(u.GetGetter(), EXPRESSION_BUILTIN_UNIT, u.GetNumberType()));
        ExpectBuiltinRecord(u, window_.Ref(), EXPRESSION_BUILTIN_UNIT);
    }
}

// Counts the records by type without regard to order. The numbers are written independently of the
// lists above, so changing a list and the registration together still has to be confirmed here.
TEST_F(BuiltinTableTest, EachNumberTypeHasItsShareOfTheTable) {
    Register();
    struct Share {
        std::int32_t numberType, functions, constants, units;
    };
    // The 46 real functions are the sizes of the real runs above: 24 + 1 + 1 + 1 + 1 + 2 + 1 + 5 +
    // 5 + 5. The 11 units are the ids of UnitOrder, once in each type that has units.
    const Share shares[] = {{R, 46, 2, 11}, {I, 15, 0, 0}, {Q, 7, 0, 11}, {C, 45, 3, 11}};
    std::int32_t total = 0;
    for (const Share& s : shares) {
        std::int32_t functions = 0, constants = 0, units = 0;
        for (std::int32_t i = 0; i < table_.GetFunctionCount(); ++i)
            functions += table_.GetFunction(i).GetNumberType() == s.numberType;
        for (std::int32_t i = 0; i < table_.GetVariableCount(); ++i)
            constants += table_.GetVariable(i).GetNumberType() == s.numberType;
        const std::u16string category = table_.GetBuiltinCategory();
        for (std::int32_t i = 0; i < table_.GetUnitDefinitionCount(category); ++i)
            units += table_.GetUnitDefinition(category, i).GetNumberType() == s.numberType;
        EXPECT_EQ(functions, s.functions) << s.numberType;
        EXPECT_EQ(constants, s.constants) << s.numberType;
        EXPECT_EQ(units, s.units) << s.numberType;
        // Adds what was found, not what was expected: 59 real, 15 integer, 18 rational and 59
        // complex records give the 151 below.
        total += functions + constants + units;
    }
    EXPECT_EQ(total, 151);
}

// The four flags must stay in the order real, integer, rational, complex, since the test copies
// them into an array indexed by number type.
struct RegisteredCase {
    std::int32_t id;
    ExpressionKind kind;
    bool real, integer, rational, complex;
};
// A sample chosen to differ in where the names exist: 168 is known in all four types, 178 only as
// Integer, 187 in all but Complex.
constexpr RegisteredCase kRegisteredCases[] = {
    {132, EXPRESSION_BUILTIN_FUNCTION, true, false, false, true},   // sine
    {168, EXPRESSION_BUILTIN_FUNCTION, true, true, true, true},     // power
    {178, EXPRESSION_BUILTIN_FUNCTION, false, true, false, false},  // and
    {190, EXPRESSION_BUILTIN_FUNCTION, true, false, false, false},  // round
    {187, EXPRESSION_BUILTIN_FUNCTION, true, true, true, false},    // trunc
    {228, EXPRESSION_BUILTIN_FUNCTION, false, false, false, true},  // argument
    {288, EXPRESSION_BUILTIN_FUNCTION, true, false, true, true},    // unit of category
    {286, EXPRESSION_BUILTIN_FUNCTION, true, false, false, false},  // integral
    {222, EXPRESSION_BUILTIN_CONSTANT, true, false, false, true},   // pi
    {223, EXPRESSION_BUILTIN_CONSTANT, true, false, false, true},   // e
    {173, EXPRESSION_BUILTIN_CONSTANT, false, false, false, true},  // j
    {249, EXPRESSION_BUILTIN_UNIT, true, false, true, true},        // metre
    {532, EXPRESSION_BUILTIN_UNIT, true, false, true, true},
};
// The parameter is an index into kRegisteredCases, not the row itself.
class BuiltinTableRowsTest : public BuiltinTableTest,
                             public ::testing::WithParamInterface<std::size_t> {};

// Looks the name up in each of the four types with the finder for the row's kind, so it proves
// absence as well as presence.
TEST_P(BuiltinTableRowsTest, ANameIsKnownOnlyInTheTypesThatRegisterIt) {
    Register();
    const RegisteredCase& c = kRegisteredCases[GetParam()];
    const bool expected[] = {c.real, c.integer, c.rational, c.complex};
    for (std::int32_t type : {R, I, Q, C}) {
        const std::u16string name = Name(c.id);
        const bool found = c.kind == EXPRESSION_BUILTIN_FUNCTION
                               ? table_.FindBuiltinFunction(name, type) != nullptr
                           : c.kind == EXPRESSION_BUILTIN_CONSTANT
                               ? table_.FindBuiltinConstant(name, type) != nullptr
                               : table_.FindBuiltinUnit(name, type) != nullptr;
        // The subtraction relies on the number types running from 1 to 4 in the order real,
        // integer, rational, complex. Reordering the enumeration would compare the wrong flags.
        EXPECT_EQ(found, expected[type - 1]) << c.id << " in type " << type;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BuiltinTableRowsTest, Rows(kRegisteredCases),
                         RowNames(kRegisteredCases, [](const RegisteredCase& c) {
                             return "id " + std::to_string(c.id);
                         }));

// Each engine slot, filled with a routine that tells which it is.
EngineBuiltins TaggedEngine() {
    // Each factory below returns a routine that ignores its evaluation and yields the number
    // given. The number is captured by value because the factory's parameter is gone by the time
    // the routine runs.
    EngineBuiltins e;
    auto real = [](std::int32_t n) { return [n](Evaluation&) { return Real(53, n); }; };
    auto integer = [](std::int32_t n) { return [n](Evaluation&) { return Integer(n); }; };
    auto rational = [](std::int32_t n) { return [n](Evaluation&) { return Rational(n); }; };
    auto complex = [](std::int32_t n) { return [n](Evaluation&) { return Complex(53, n); }; };
    // The slots are filled by position, so the order has to follow the members of the engine
    // structure. The closing 1 is the routine behind the units; the integer set has none.
    e.real = {real(231), real(232), real(286), real(284), real(288), real(1)};
    e.integer = {integer(231), integer(232), integer(191),
                 integer(192), integer(193), integer(194)};
    e.rational = {rational(231), rational(232), rational(288), rational(1)};
    e.complex = {complex(231), complex(232), complex(288), complex(1)};
    return e;
}

TEST_F(BuiltinTableTest, TheEngineRoutinesStandUnderTheirNames) {
    Register(TaggedEngine());
    for (std::int32_t id : {231, 232, 286, 284, 288})
        EXPECT_TRUE(Callback<ArgumentReader<Real>>(id, R)(AnEvaluation()) == id) << id;
    for (std::int32_t id : {231, 232, 191, 192, 193, 194})
        EXPECT_TRUE(Callback<ArgumentReader<Integer>>(id, I)(AnEvaluation()) == id) << id;
    for (std::int32_t id : {231, 232, 288}) {
        EXPECT_TRUE(Callback<ArgumentReader<Rational>>(id, Q)(AnEvaluation()) == id) << id;
        EXPECT_TRUE(Callback<ArgumentReader<Complex>>(id, C)(AnEvaluation()) == id) << id;
    }
    const std::u16string category = table_.GetBuiltinCategory();
    // All units of a type share one engine routine, so each must yield 1. No function id is 1, so
    // a unit bound to a function's slot would be noticed.
    for (std::int32_t i = 0; i < table_.GetUnitDefinitionCount(category); ++i) {
        const ValueGetter& g = table_.GetUnitDefinition(category, i).GetGetter();
        if (auto* r = std::get_if<UnitGetter<Real>>(&g))
            EXPECT_TRUE((*r)(AnEvaluation()) == 1);
        else if (auto* q = std::get_if<UnitGetter<Rational>>(&g))
            EXPECT_TRUE((*q)(AnEvaluation()) == 1);
        else
            EXPECT_TRUE(std::get<UnitGetter<Complex>>(g)(AnEvaluation()) == 1);
    }
}

// Registered without engine routines, the names are still found and their callbacks can still be
// called. The call itself must raise the syntax error instead of running into an empty function.
TEST_F(BuiltinTableTest, AMissingEngineRoutineFailsWhenCalledAndCrashesNothing) {
    Register();
    const auto unavailable = std::make_pair(std::string("syntax"), err::kBuiltinUnavailable);
    for (std::int32_t id : {231, 232, 286, 284, 288})
        EXPECT_EQ(Thrown([&] { Callback<ArgumentReader<Real>>(id, R)(AnEvaluation()); }),
                  unavailable);
    for (std::int32_t id : {231, 232, 191, 192, 193, 194})
        EXPECT_EQ(Thrown([&] { Callback<ArgumentReader<Integer>>(id, I)(AnEvaluation()); }),
                  unavailable);
    for (std::int32_t id : {231, 232, 288}) {
        EXPECT_EQ(Thrown([&] { Callback<ArgumentReader<Rational>>(id, Q)(AnEvaluation()); }),
                  unavailable);
        EXPECT_EQ(Thrown([&] { Callback<ArgumentReader<Complex>>(id, C)(AnEvaluation()); }),
                  unavailable);
    }
    const std::u16string category = table_.GetBuiltinCategory();
    for (std::int32_t i = 0; i < table_.GetUnitDefinitionCount(category); ++i) {
        const ValueGetter& g = table_.GetUnitDefinition(category, i).GetGetter();
        EXPECT_EQ(Thrown([&] {
                      std::visit(
                          [&](const auto& get) {
                              // std::visit compiles this body for every alternative of the getter,
                              // so those that cannot take an evaluation must be skipped at compile
                              // time. A unit holding such an alternative would raise nothing, and
                              // the comparison would fail.
                              if constexpr (std::is_invocable_v<decltype(get), Evaluation&>)
                                  get(AnEvaluation());
                          },
                          g);
                  }),
                  unavailable);
    }
}

// The first round leaves the engine slots empty and the second fills them. Equal counts show that
// nothing was appended, and the calls show that the later routine won. Unit definitions are not
// counted here.
TEST_F(BuiltinTableTest, RegisteringAgainReplacesEachFunctionAndConstantByItsTwin) {
    Register();
    const std::int32_t functions = table_.GetFunctionCount();
    const std::int32_t constants = table_.GetVariableCount();
    Register(TaggedEngine());
    EXPECT_EQ(table_.GetFunctionCount(), functions);
    EXPECT_EQ(table_.GetVariableCount(), constants);
    // The new routines, not the empty slots of the first round, are in place.
    EXPECT_TRUE(Callback<ArgumentReader<Real>>(286, R)(AnEvaluation()) == 286);
    EXPECT_TRUE(Callback<ArgumentReader<Integer>>(194, I)(AnEvaluation()) == 194);
}

// Truncation goes toward zero and the fraction keeps the sign of the number, so the two parts add
// up to it: -7/2 gives -3 and -1/2, where rounding down would give -4 and 1/2. For -1/3 the whole
// part is 0 and the sign is left to the fraction.
TEST_F(BuiltinTableTest, TruncationAndFractionalPartOfExactNumbers) {
    Register();
    struct IntegerCase {
        std::int32_t x, trunc, frac;
    };
    // Only the first element names its type; that is enough for the list's type to be deduced, and
    // the others follow as plain braces.
    for (const IntegerCase& c : {IntegerCase{7, 7, 0}, {-7, -7, 0}, {0, 0, 0}}) {
        EXPECT_TRUE(Callback<UnaryFunction<Integer>>(187, I)(Integer(c.x)) == c.trunc) << c.x;
        EXPECT_TRUE(Callback<UnaryFunction<Integer>>(188, I)(Integer(c.x)) == c.frac) << c.x;
    }
    struct RationalCase {
        const char16_t* x;
        const char16_t* trunc;
        const char16_t* frac;
    };
    const RationalCase rationals[] = {
        {u"7/2", u"3", u"1/2"}, {u"-7/2", u"-3", u"-1/2"}, {u"-1/3", u"0", u"-1/3"},
        {u"5", u"5", u"0"},     {u"0", u"0", u"0"},
    };
    // Both parts must carry the measure of the argument, even where a part is zero, as with the
    // fraction of 5. ToText gives the number without its units, so the measure is compared
    // separately.
    const CompoundNumberMeasure metres(u"m", 1);
    for (const RationalCase& c : rationals) {
        Rational x(c.x);
        x.SetMeasure(metres);
        const Rational t = Callback<UnaryFunction<Rational>>(187, Q)(x);
        const Rational f = Callback<UnaryFunction<Rational>>(188, Q)(x);
        EXPECT_TRUE(t.ToText() == c.trunc) << NarrowString(c.x);
        EXPECT_TRUE(f.ToText() == c.frac) << NarrowString(c.x);
        EXPECT_TRUE(t.GetMeasure() == metres);
        EXPECT_TRUE(f.GetMeasure() == metres);
    }
}

// The sign goes and the measure stays. The expected text shows no unit, hence the second check on
// the measure itself.
TEST_F(BuiltinTableTest, TheRationalAbsoluteValueKeepsItsUnits) {
    Register();
    Rational x(u"-3/4");
    x.SetMeasure(CompoundNumberMeasure(u"m", 2));
    const Rational a = Callback<UnaryFunction<Rational>>(172, Q)(x);
    EXPECT_TRUE(a.ToText() == u"3/4");
    EXPECT_TRUE(a.GetMeasure() == CompoundNumberMeasure(u"m", 2));
}

// Negative operands behave as two's complement with endless leading ones. With 6 as 110 and 3 as
// 011, and gives 010 = 2, or gives 111 = 7, exclusive or gives 101 = 5, and the complement of 6 is
// -6 - 1 = -7. In -8 or 3, ...11000 with 00011 becomes ...11011, which is -5.
TEST_F(BuiltinTableTest, IntegerOperatorsBetweenOperandsAndAsFunctions) {
    Register();
    struct Case {
        std::int32_t id, left, right, value;
    };
    // not between two operands complements the left one.
    for (const Case& c : {Case{178, 6, 3, 2},
                          {179, 6, 3, 7},
                          {180, 6, 3, 5},
                          {181, 6, 3, -7},
                          {178, -1, 12, 12},
                          {179, -8, 3, -5},
                          {180, -1, 5, -6}}) {
        // The operator takes its right operand by pointer, so it needs a named object that
        // outlives the call.
        const Integer right(c.right);
        EXPECT_TRUE(Callback<IntegerOperator>(c.id, I)(Integer(c.left), &right) == c.value)
            << c.id << ' ' << c.left << ' ' << c.right;
    }
    // A null right operand means the function form with one argument. Only the complement accepts
    // it, giving -5 - 1 = -6; the three others need two operands and raise a syntax error.
    EXPECT_TRUE(Callback<IntegerOperator>(181, I)(Integer(5), nullptr) == -6);
    for (std::int32_t id : {178, 179, 180})
        EXPECT_EQ(Thrown([&] { Callback<IntegerOperator>(id, I)(Integer(5), nullptr); }),
                  std::make_pair(std::string("syntax"), err::kUnexpectedSymbol))
            << id;
}

TEST_F(BuiltinTableTest, IntegerPowerAndFactorialNeedThirtyTwoBitCounts) {
    Register();
    const auto& pow = Callback<BinaryFunction<Integer>>(168, I);
    // The result needs 101 bits, so it is compared as decimal text instead of with a built-in
    // integer.
    EXPECT_TRUE(pow(Integer(2), Integer(100)).ToDecimalText() ==
                u"1267650600228229401496703205376");
    EXPECT_TRUE(pow(Integer(-3), Integer(3)) == -27);
    // Doubling forty times gives 2^40, well past any 32-bit count. As an exponent of 2 it would
    // ask for a number of about 2^40 bits, so the count has to be refused before the work starts.
    Integer huge(1);
    for (int i = 0; i < 40; ++i)
        huge = huge * Integer(2);
    EXPECT_EQ(Thrown([&] { pow(Integer(2), huge); }), std::make_pair(std::string("math"), 388));
    const auto& fact = Callback<UnaryFunction<Integer>>(189, I);
    // 20! is the largest factorial that fits a signed 64-bit integer.
    EXPECT_TRUE(fact(Integer(20)).ToDecimalText() == u"2432902008176640000");
    EXPECT_EQ(Thrown([&] { fact(huge); }), std::make_pair(std::string("math"), 388));
    EXPECT_TRUE(Callback<UnaryFunction<Integer>>(172, I)(Integer(-12)) == 12);
}

// Calls both names on the same values and requires equal parts, with the same angle measure each
// time. A modulus is real, so the imaginary part must be zero.
TEST_F(BuiltinTableTest, ComplexModulusHasTwoNamesForOneOperation) {
    Register();
    const auto& abs = Callback<AngleFunction<Complex>>(172, C);
    const auto& mod = Callback<AngleFunction<Complex>>(227, C);
    for (auto [re, im] : {std::pair{3, 4}, {-5, 12}, {0, -7}, {8, 0}}) {
        for (AngleMeasure m : {ANGLE_RADIANS, ANGLE_DEGREES}) {
            const Complex z(53, re, im);
            const Complex a = abs(z, m);
            const Complex b = mod(z, m);
            EXPECT_TRUE(a.RealPart() == b.RealPart() && a.ImagPart() == b.ImagPart());
            EXPECT_TRUE(a.ImagPart().IsZero());
        }
    }
    // Equality of the two names alone would not show that the value is right, so one modulus is
    // pinned: the root of 9 + 16 is 5.
    EXPECT_TRUE(abs(Complex(53, 3, 4), ANGLE_RADIANS).RealPart() == 5);
}

// Calls the unit makers directly, so no registration is needed. The precisions 70 and 90 must come
// back unchanged, and the number is compared without its measure so that value and unit are
// checked apart.
TEST_F(BuiltinTableTest, UnitValuesAreOneOfTheUnitItself) {
    const Real r = UnitOneReal(u"kg", 70);
    EXPECT_TRUE(r.WithoutMeasure() == 1);
    EXPECT_EQ(r.GetPrecisionBits(), 70);
    EXPECT_TRUE(r.GetMeasure() == CompoundNumberMeasure(u"kg", 1));
    const Rational q = UnitOneRational(u"mol");
    EXPECT_TRUE(q.WithoutMeasure() == 1);
    EXPECT_TRUE(q.GetMeasure() == CompoundNumberMeasure(u"mol", 1));
    const Complex z = UnitOneComplex(u"s", 90);
    EXPECT_TRUE(z.WithoutMeasure() == 1);
    EXPECT_EQ(z.GetPrecisionBits(), 90);
    // The measure of a complex value is read from its real part.
    EXPECT_TRUE(z.RealPart().GetMeasure() == CompoundNumberMeasure(u"s", 1));
}

}  // namespace
}  // namespace tq::test
