// The engine's fixed table of built-in functions, constants and units, one
// registration per row (see BuiltinTable.h).

#include "engine/BuiltinTable.h"

#include <string>
#include <vector>

#include "engine/BuiltinFunctions.h"
#include "engine/CSymbolTable.h"
#include "engine/KeptConstant.h"
#include "numbers/ComplexFunctions.h"
#include "numbers/ErrorCodes.h"
#include "numbers/ParserException.h"
#include "numbers/RealFunctions.h"
#include "resources/CStringTable.h"

namespace tq {

namespace {

// One line of the table: what to register under the text of a string id.
struct Entry {
    // Gives the registered name and is also the key into FastChangeOf, ConditionOf and
    // PartsRuleOf. An id may appear once per number type, so a new id for a function needs its
    // rows in those lookups too, or it gets their defaults.
    std::int32_t stringId;
    NumberType numberType;
    ExpressionKind kind;
    // Has to match the alternative held in `function`, since the tag tells a caller which shape to
    // expect. Constants and units leave it 0.
    std::int32_t tag;  // functions only
    // Filled for functions only; constants and units leave it at std::monostate and fill `getter`
    // instead. `kind` decides which of the two RegisterBuiltins moves out.
    FunctionCallback function;
    ValueGetter getter;
    // How the derivative carries a Taylor series through a Real function.
    SeriesRule series = SeriesRule::None;
};

// The helpers name the exact shape, which also picks the overload of the
// number function by its parameter types.
Entry Function(std::int32_t id, NumberType type, std::int32_t tag, FunctionCallback f) {
    // The getter stays empty and the series rule stays None; WithSeries sets the rule afterwards.
    return {id, type, EXPRESSION_BUILTIN_FUNCTION, tag, std::move(f), {}};
}

Entry WithSeries(Entry e, SeriesRule series) {
    e.series = series;
    return e;
}
// Real keeps a separate tag for functions that take the angle measure, because its plain
// one-argument callbacks are called without one.
Entry RealAngle(std::int32_t id, Real (*f)(const Real&, AngleMeasure),
                SeriesRule series = SeriesRule::None) {
    return WithSeries(
        Function(id, NUMBER_TYPE_REAL, SIGNATURE_ONE_ARGUMENT_ANGLE, AngleFunction<Real>(f)),
        series);
}
Entry RealUnary(std::int32_t id, Real (*f)(const Real&), SeriesRule series = SeriesRule::None) {
    return WithSeries(
        Function(id, NUMBER_TYPE_REAL, SIGNATURE_ONE_ARGUMENT, UnaryFunction<Real>(f)), series);
}
Entry RealBinary(std::int32_t id, Real (*f)(const Real&, const Real&),
                 SeriesRule series = SeriesRule::None) {
    return WithSeries(
        Function(id, NUMBER_TYPE_REAL, SIGNATURE_TWO_ARGUMENTS, BinaryFunction<Real>(f)), series);
}

Entry IntegerUnary(std::int32_t id, Integer (*f)(const Integer&)) {
    return Function(id, NUMBER_TYPE_INTEGER, SIGNATURE_ONE_ARGUMENT, UnaryFunction<Integer>(f));
}
Entry IntegerOperatorEntry(std::int32_t id, Integer (*f)(const Integer&, const Integer*)) {
    return Function(id, NUMBER_TYPE_INTEGER, SIGNATURE_INTEGER_OPERATOR, IntegerOperator(f));
}

Entry RationalUnary(std::int32_t id, Rational (*f)(const Rational&)) {
    return Function(id, NUMBER_TYPE_RATIONAL, SIGNATURE_ONE_ARGUMENT, UnaryFunction<Rational>(f));
}

// Unlike Real, Complex has a single shape for one argument, and it includes the angle measure. So
// sine is tagged SIGNATURE_ONE_ARGUMENT here but SIGNATURE_ONE_ARGUMENT_ANGLE as a Real function.
Entry ComplexAngle(std::int32_t id, Complex (*f)(const Complex&, AngleMeasure)) {
    return Function(id, NUMBER_TYPE_COMPLEX, SIGNATURE_ONE_ARGUMENT, AngleFunction<Complex>(f));
}
// Complex one-argument functions that have no use for the angle measure.
Entry ComplexPlain(std::int32_t id, Complex (*f)(const Complex&)) {
    // The Complex one-argument shape passes an angle measure, so the lambda accepts it and drops
    // it.
    return Function(id, NUMBER_TYPE_COMPLEX, SIGNATURE_ONE_ARGUMENT,
                    AngleFunction<Complex>([f](const Complex& z, AngleMeasure) { return f(z); }));
}
// For functions with several values: the callback gets a BranchSelector pointer besides the angle
// measure, and the tag must be the branched one so that the pointer is passed.
Entry ComplexBranch(std::int32_t id, Complex (*f)(const Complex&, AngleMeasure, BranchSelector*)) {
    return Function(id, NUMBER_TYPE_COMPLEX, SIGNATURE_ONE_ARGUMENT_BRANCHED,
                    ComplexBranchFunction(f));
}
Entry ComplexBinary(std::int32_t id, Complex (*f)(const Complex&, const Complex&, AngleMeasure)) {
    return Function(id, NUMBER_TYPE_COMPLEX, SIGNATURE_TWO_ARGUMENTS, ComplexBinaryFunction(f));
}
Entry ComplexBinaryBranch(std::int32_t id, Complex (*f)(const Complex&, const Complex&,
                                                        AngleMeasure, BranchSelector*)) {
    return Function(id, NUMBER_TYPE_COMPLEX, SIGNATURE_TWO_ARGUMENTS_BRANCHED,
                    ComplexBinaryBranchFunction(f));
}

// An engine routine, or in its place one that fails when called.
template <typename Number>
ArgumentReader<Number> OrUnavailable(const ArgumentReader<Number>& routine) {
    // An empty std::function would throw std::bad_function_call when called. With the replacement
    // the name is still registered, and only a formula that uses it fails, with a SyntaxError like
    // other errors in a formula.
    if (routine)
        return routine;
    return [](Evaluation&) -> Number { throw SyntaxError(err::kBuiltinUnavailable); };
}

template <typename Number>
Entry EngineRoutine(std::int32_t id, NumberType type, const ArgumentReader<Number>& routine) {
    // The routine parses its own argument list, which lets sum or integral take arguments that are
    // not plain numbers evaluated beforehand.
    return Function(id, type, SIGNATURE_READS_OWN_ARGUMENTS, OrUnavailable(routine));
}

template <typename Number>
Entry Constant(std::int32_t id, NumberType type, void (*get)(Number&, std::int32_t)) {
    // The function pointer's parameter type selects the Real or the Complex overload of the
    // constant, and ConstantGetter<Number> selects the matching alternative of ValueGetter.
    return {id, type, EXPRESSION_BUILTIN_CONSTANT, 0, {}, ConstantGetter<Number>(get)};
}

// e costs its exponential at every precision asked: its values are kept.
template <typename Number>
Entry KeptConstantEntry(std::int32_t id, NumberType type, void (*get)(Number&, std::int32_t)) {
    // Differs from Constant only in the getter, which wraps `get` in a store of values already
    // computed.
    return {id, type, EXPRESSION_BUILTIN_CONSTANT, 0, {}, KeptConstantGetter<Number>(get)};
}

template <typename Number>
Entry Unit(std::int32_t id, NumberType type, const UnitGetter<Number>& getter) {
    // Copied because the parameter is const and the same getter is used again for the next unit;
    // the fallback below then replaces only this copy.
    UnitGetter<Number> get = getter;
    if (!get)
        get = [](Evaluation&) -> Number { throw SyntaxError(err::kBuiltinUnavailable); };
    return {id, type, EXPRESSION_BUILTIN_UNIT, 0, {}, std::move(get)};
}

void AddRealFunctions(std::vector<Entry>& t, const RealEngineBuiltins& engine) {
    constexpr NumberType kReal = NUMBER_TYPE_REAL;
    // The elements of the braced list are const, so each is copied into `e`, and the move below
    // empties that copy. Only Real rows carry series rules, and a function without one, such as
    // cot, keeps SeriesRule::None.
    for (Entry e : {RealAngle(132, Sin, SeriesRule::Sin),
                    RealAngle(133, Cos, SeriesRule::Cos),
                    RealAngle(134, Tan, SeriesRule::Tan),
                    RealAngle(135, Cot),
                    RealAngle(159, Sec),
                    RealAngle(160, Csc),
                    RealAngle(136, ArcSin),
                    RealAngle(137, ArcCos),
                    RealAngle(138, ArcTan),
                    RealAngle(139, ArcCot),
                    RealAngle(162, ArcSec),
                    RealAngle(163, ArcCsc),
                    RealAngle(140, Sinh),
                    RealAngle(141, Cosh),
                    RealAngle(142, Tanh),
                    RealAngle(143, Coth),
                    RealAngle(164, Sech),
                    RealAngle(165, Csch),
                    RealAngle(144, ArSinh),
                    RealAngle(145, ArCosh),
                    RealAngle(146, ArTanh),
                    RealAngle(147, ArCoth),
                    RealAngle(166, ArSech),
                    RealAngle(167, ArCsch),
                    RealUnary(158, Exp, SeriesRule::Exp),
                    RealBinary(168, Pow, SeriesRule::Power),
                    RealUnary(149, Ln, SeriesRule::Ln),
                    RealBinary(148, LogBase),
                    RealUnary(171, Log10),
                    RealUnary(169, Sqrt, SeriesRule::Sqrt),
                    RealBinary(240, Root),
                    EngineRoutine(231, kReal, engine.sum),
                    EngineRoutine(232, kReal, engine.product),
                    EngineRoutine(286, kReal, engine.integral),
                    EngineRoutine(284, kReal, engine.derivative),
                    EngineRoutine(288, kReal, engine.unitOfCategory),
                    RealUnary(172, Abs),
                    RealUnary(187, Trunc),
                    RealUnary(188, Frac),
                    RealUnary(190, Round),
                    RealUnary(189, Factorial),
                    RealAngle(200, AngleFromRadians),
                    RealAngle(201, AngleFromDegrees),
                    RealAngle(202, AngleFromMinutes),
                    RealAngle(203, AngleFromSeconds),
                    RealAngle(204, AngleFromGrads),
                    KeptConstantEntry<Real>(223, kReal, ConstE),
                    Constant<Real>(222, kReal, ConstPi)})
        t.push_back(std::move(e));
}

void AddIntegerFunctions(std::vector<Entry>& t, const IntegerEngineBuiltins& engine) {
    constexpr NumberType kInteger = NUMBER_TYPE_INTEGER;
    // Integer has no constants or units. Its and, or, xor and not use the operator shape, whose
    // right operand may be null, while bin, oct, dec and hex read their literal from the tokens
    // themselves and so arrive as engine routines.
    for (Entry e :
         {IntegerUnary(172, Abs), IntegerUnary(187, Trunc), IntegerUnary(188, Frac),
          IntegerUnary(189, Factorial), EngineRoutine(231, kInteger, engine.sum),
          EngineRoutine(232, kInteger, engine.product), IntegerOperatorEntry(178, OperatorAnd),
          IntegerOperatorEntry(179, OperatorOr), IntegerOperatorEntry(180, OperatorXor),
          IntegerOperatorEntry(181, OperatorNot), EngineRoutine(191, kInteger, engine.binary),
          EngineRoutine(192, kInteger, engine.octal), EngineRoutine(193, kInteger, engine.decimal),
          EngineRoutine(194, kInteger, engine.hex),
          // The exponent must fit 32 bits; Pow checks it.
          Function(
              168, kInteger, SIGNATURE_TWO_ARGUMENTS,
              BinaryFunction<Integer>([](const Integer&x, const Integer&y) { return Pow(x, y); }))})
        t.push_back(std::move(e));
}

void AddRationalFunctions(std::vector<Entry>& t, const RationalEngineBuiltins& engine) {
    constexpr NumberType kRational = NUMBER_TYPE_RATIONAL;
    // The absolute value is AbsWithUnits rather than Abs, so that a quantity keeps its units.
    // Truncation and fractional part keep them as well.
    for (Entry e :
         {Function(168, kRational, SIGNATURE_TWO_ARGUMENTS,
                   BinaryFunction<Rational>(
                       [](const Rational&x, const Rational&y) { return Pow(x, y); })),
          RationalUnary(172, AbsWithUnits), RationalUnary(187, Trunc), RationalUnary(188, Frac),
          EngineRoutine(231, kRational, engine.sum), EngineRoutine(232, kRational, engine.product),
          EngineRoutine(288, kRational, engine.unitOfCategory)})
        t.push_back(std::move(e));
}

void AddComplexFunctions(std::vector<Entry>& t, const ComplexEngineBuiltins& engine) {
    constexpr NumberType kComplex = NUMBER_TYPE_COMPLEX;
    // Functions listed through ComplexBranch or ComplexBinaryBranch take a selector; the others
    // yield one value. Ids 227 and 172 share one routine, so the modulus is reachable under two
    // names. Ids 227, 228, 300, 301 and 173 are registered for Complex alone.
    for (Entry e :
         {ComplexAngle(132, Sin), ComplexAngle(133, Cos), ComplexAngle(134, Tan),
          ComplexAngle(135, Cot), ComplexAngle(159, Sec), ComplexAngle(160, Csc),
          ComplexBranch(136, ArcSin), ComplexBranch(137, ArcCos), ComplexAngle(138, ArcTan),
          ComplexAngle(139, ArcCot), ComplexBranch(162, ArcSec), ComplexBranch(163, ArcCsc),
          ComplexAngle(140, Sinh), ComplexAngle(141, Cosh), ComplexAngle(142, Tanh),
          ComplexAngle(143, Coth), ComplexAngle(164, Sech), ComplexAngle(165, Csch),
          ComplexBranch(144, ArSinh), ComplexBranch(145, ArCosh), ComplexAngle(146, ArTanh),
          ComplexAngle(147, ArCoth), ComplexBranch(166, ArSech), ComplexBranch(167, ArCsch),
          ComplexAngle(158, Exp),
          // A power with a whole reciprocal exponent is a root with all its
          // branches, so the power takes the selector too.
          ComplexBinaryBranch(168, Pow), ComplexAngle(149, Ln), ComplexBinary(148, LogBase),
          ComplexAngle(171, Log10), ComplexBranch(169, Sqrt), ComplexBinaryBranch(240, Root),
          ComplexAngle(228, ArgAsComplex), ComplexPlain(227, AbsAsComplex),
          ComplexPlain(172, AbsAsComplex), ComplexPlain(189, Factorial),
          EngineRoutine(231, kComplex, engine.sum), EngineRoutine(232, kComplex, engine.product),
          EngineRoutine(288, kComplex, engine.unitOfCategory), ComplexAngle(200, AngleFromRadians),
          ComplexAngle(201, AngleFromDegrees), ComplexAngle(202, AngleFromMinutes),
          ComplexAngle(203, AngleFromSeconds), ComplexAngle(204, AngleFromGrads),
          ComplexPlain(300, Re), ComplexPlain(301, Im),
          KeptConstantEntry<Complex>(223, kComplex, ConstE),
          Constant<Complex>(222, kComplex, ConstPi), Constant<Complex>(173, kComplex, ConstJ)})
        t.push_back(std::move(e));
}

void AddUnits(std::vector<Entry>& t, const EngineBuiltins& engine) {
    // Eleven ids in three number types give 33 entries; Integer gets none. One getter per type
    // serves all the ids and is not told which one it stands for, so it has to find the unit
    // through the evaluation it is called with.
    for (std::int32_t id : {249, 251, 252, 253, 254, 255, 256, 280, 281, 528, 532}) {
        t.push_back(Unit(id, NUMBER_TYPE_REAL, engine.real.unitValue));
        t.push_back(Unit(id, NUMBER_TYPE_RATIONAL, engine.rational.unitValue));
        t.push_back(Unit(id, NUMBER_TYPE_COMPLEX, engine.complex.unitValue));
    }
}

// Where each function, Real or Complex, changes fast, by its name's id.
FastChange FastChangeOf(std::int32_t stringId) {
    struct Row {
        std::int32_t stringId;
        FastChange fastChange;
    };
    // Keyed by id alone, so Real and Complex share a row, and an Integer or Rational function with
    // a listed id gets the same value. Power, id 168, is Tame in all four types.
    static constexpr Row kRows[] = {
        {132, FastChange::Periodic},    {133, FastChange::Circular},
        {134, FastChange::Periodic},    {135, FastChange::Periodic},
        {159, FastChange::Circular},    {160, FastChange::Periodic},
        {136, FastChange::BranchAtOne}, {137, FastChange::BranchAtOne},
        {162, FastChange::BranchAtOne}, {163, FastChange::BranchAtOne},
        {141, FastChange::Hyperbolic},  {142, FastChange::Saturating},
        {143, FastChange::Saturating},  {164, FastChange::Hyperbolic},
        {145, FastChange::BranchAtOne}, {146, FastChange::BranchAtOne},
        {147, FastChange::BranchAtOne}, {166, FastChange::BranchAtOne},
        {158, FastChange::Exp},         {149, FastChange::Tame},
        {171, FastChange::Tame},        {138, FastChange::Tame},
        {139, FastChange::Tame},        {140, FastChange::OddHyperbolic},
        {144, FastChange::Tame},        {165, FastChange::OddHyperbolic},
        {167, FastChange::Tame},        {168, FastChange::Tame},
        {148, FastChange::Tame},        {240, FastChange::Tame},
    };
    for (const Row& row : kRows) {
        if (row.stringId == stringId)
            return row.fastChange;
    }
    // A missing row gives None, which is a different value from Tame; a function known to be tame
    // has to be listed as such.
    return FastChange::None;
}

// How much each function magnifies its argument's relative error, by its
// name's id, as a Real function and as a Complex one (normwise); a function
// not listed, or Unknown, carries no error bound; pow and log carry their
// Real kind, which bounds them as Complex ones too.
Condition ConditionOf(std::int32_t stringId, NumberType type) {
    struct Row {
        std::int32_t stringId;
        Condition real;
        Condition complex;
    };
    using C = Condition;
    // The factor is relative error out over relative error in. For exp it is |x|: at x = 20 a
    // relative error of 1e-10 becomes about 2e-9. For sqrt it is one half. For real arctan it
    // stays at most 1, being about 0.64 at x = 1, but near i and -i the complex function has no
    // such limit, hence its own kind in the second column.
    static constexpr Row kRows[] = {
        {132, C::ArgumentOverValue, C::ArgumentRootOverValue},
        {133, C::ArgumentOverValue, C::ArgumentRootOverValue},
        {134, C::TanCot, C::TanCot},
        {135, C::TanCot, C::TanCot},
        {159, C::SecCsc, C::ArgumentRoot},
        {160, C::SecCsc, C::ArgumentRoot},
        {136, C::ArcSinCos, C::ArcSinCos},
        {137, C::ArcSinCos, C::ArcSinCos},
        {138, C::AtMostOne, C::ArcTanOfComplex},
        {139, C::ArcCot, C::ArcCot},
        {162, C::ArcSecCsc, C::ArcSecCsc},
        {163, C::ArcSecCsc, C::ArcSecCsc},
        {140, C::ArgumentPlusOne, C::ArgumentRootOverValue},
        {141, C::Argument, C::ArgumentRootOverValue},
        {142, C::AtMostOne, C::TanCot},
        {143, C::AtMostOne, C::TanCot},
        {164, C::Argument, C::ArgumentRoot},
        {165, C::ArgumentPlusOne, C::ArgumentRoot},
        {144, C::AtMostOne, C::ArSinhOfComplex},
        {145, C::ArCosh, C::ArCosh},
        {146, C::ArTanhCoth, C::ArTanhCoth},
        {147, C::ArTanhCoth, C::ArTanhCoth},
        {166, C::ArSech, C::ArSech},
        {167, C::ArCsch, C::ArCsch},
        {158, C::Argument, C::Argument},
        {149, C::Logarithm, C::Logarithm},
        {171, C::Logarithm, C::Logarithm},
        {169, C::Half, C::Half},
        {172, C::AtMostOne, C::AtMostOne},
        {168, C::Power, C::Power},
        {240, C::RootIndex, C::Unknown},
        {148, C::LogBase, C::LogBase},
    };
    for (const Row& row : kRows) {
        // Any type but Complex reads the Real column, so the caller must not ask for Integer or
        // Rational; RegisterBuiltins sees to that.
        if (row.stringId == stringId)
            return type == NUMBER_TYPE_COMPLEX ? row.complex : row.real;
    }
    // Sum, product, integral and the angle conversions, among others, end here. Unknown is the
    // cautious answer: a wrong bound would vouch for digits that are not right, a missing one
    // vouches for nothing.
    return Condition::Unknown;
}

// How a Complex function's parts carry its argument's parts' errors, by its
// name's id; a function not listed carries only the modulus's count.
PartsRule PartsRuleOf(std::int32_t stringId, NumberType type) {
    struct Row {
        std::int32_t stringId;
        PartsRule rule;
    };
    // Id 171 shares the rule of 149 because log10 is ln times a constant. Tangent and cotangent
    // share one too, as do their hyperbolic counterparts.
    static constexpr Row kRows[] = {
        {158, PartsRule::Exp},      {132, PartsRule::Sin},      {133, PartsRule::Cos},
        {140, PartsRule::Sinh},     {141, PartsRule::Cosh},     {149, PartsRule::Ln},
        {171, PartsRule::Ln},       {134, PartsRule::TanCot},   {135, PartsRule::TanCot},
        {142, PartsRule::TanhCoth}, {143, PartsRule::TanhCoth},
    };
    // Must come before the lookup, which knows only ids: the Real sine has id 132 as well and
    // would otherwise be given the Sin rule for complex parts.
    if (type != NUMBER_TYPE_COMPLEX)
        return PartsRule::None;
    for (const Row& row : kRows) {
        if (row.stringId == stringId)
            return row.rule;
    }
    return PartsRule::None;
}

}  // namespace

// Builds all rows first, then registers them in the order Real, Integer, Rational, Complex, units.
// The engine's routines are copied into the rows, so `fromEngine` itself need not outlive the
// call, though whatever its callbacks refer to must.
void RegisterBuiltins(CSymbolTable& table, const FormulaWindowRef& owner, CStringTable& strings,
                      const EngineBuiltins& fromEngine) {
    std::vector<Entry> entries;
    AddRealFunctions(entries, fromEngine.real);
    AddIntegerFunctions(entries, fromEngine.integer);
    AddRationalFunctions(entries, fromEngine.rational);
    AddComplexFunctions(entries, fromEngine.complex);
    AddUnits(entries, fromEngine);
    // Taken by reference so that the callbacks can be moved into the table; the rows are spent
    // afterwards and go away with the vector.
    for (Entry& e : entries) {
        // The name comes from the string table, so rows with the same id get the same name and
        // differ by number type: id 172 is registered four times, once per type.
        std::u16string name = strings.GetString(e.stringId);
        switch (e.kind) {
            case EXPRESSION_BUILTIN_FUNCTION:
                // The lookups read only the id and the number type, which the moves of name and
                // callback leave untouched, so the order in which the arguments are evaluated does
                // not matter. ConditionOf is asked for Real and Complex only, since it would
                // answer for Integer and Rational from its Real column.
                table.RegisterFunction(
                    owner, std::move(name), e.numberType, e.tag, std::move(e.function),
                    FastChangeOf(e.stringId),
                    e.numberType == NUMBER_TYPE_REAL || e.numberType == NUMBER_TYPE_COMPLEX
                        ? ConditionOf(e.stringId, e.numberType)
                        : Condition::Unknown,
                    PartsRuleOf(e.stringId, e.numberType), e.series);
                break;
            case EXPRESSION_BUILTIN_CONSTANT:
                // The variant moved here holds either a plain or a kept getter; the table is
                // handed both in the same way.
                table.RegisterConstant(owner, std::move(name), e.numberType, std::move(e.getter));
                break;
            // Units are the one remaining kind the helpers above produce. A new kind would need
            // its own case, or it would be registered as a unit.
            default:
                table.RegisterUnit(owner, std::move(name), e.numberType, std::move(e.getter));
                break;
        }
    }
}

}  // namespace tq
