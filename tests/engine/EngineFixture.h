#pragma once
// An engine of its own for each test, with a fake window, options in a
// temporary folder and the built-ins the tests call. Evaluations run
// synchronously: submit, announce, evaluate the front of the queue, read the
// filed result.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FakeFormulaWindow.h"
#include "engine/BaseLiteralReaders.h"
#include "engine/CCalcEngine.h"
#include "numbers/ComplexFunctions.h"
#include "numbers/RealFunctions.h"
#include "settings/ScopedUserConfig.h"
#include "support/TestSupport.h"

namespace tq::test {

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() : engine_(CCalcEngine::Acquire(window_.Ref())) { RegisterBuiltins(); }
    ~EngineFixture() override { engine_->Release(); }

    // The source of character i of an evaluated text: each character is a
    // node of its own.
    static constexpr std::int32_t kFirstNode = 1000;

    ParserExpression Expression(std::int32_t numberType, const std::u16string& text,
                                std::int32_t precision = 15, std::int32_t notation = 2,
                                std::int32_t angle = 0, std::int32_t formulaKey = 7) {
        window_.Place(formulaKey, formulaKey);
        ParserString tagged;
        for (std::size_t i = 0; i < text.size(); ++i)
            tagged.Append(
                ParserExpressionSymbol{text[i], kFirstNode + static_cast<std::int32_t>(i)});
        return ParserExpression(window_.Ref(), formulaKey, 1, EXPRESSION_RESULT, numberType, tagged,
                                precision, notation, angle);
    }

    // Evaluates one expression as the worker would and returns its record.
    ParserExpression Run(const ParserExpression& expression) {
        engine_->Submit(expression);
        engine_->AnnounceFormulas({expression.GetKey().formulaKey});
        EXPECT_TRUE(engine_->EvaluateFrontOfQueue());
        ParserExpression result;
        EXPECT_TRUE(engine_->GetResult(expression.GetKey(), result));
        EXPECT_TRUE(result.IsDone());
        return result;
    }
    ParserExpression Run(std::int32_t numberType, const std::u16string& text,
                         std::int32_t precision = 15, std::int32_t notation = 2,
                         std::int32_t angle = 0) {
        return Run(Expression(numberType, text, precision, notation, angle));
    }

    // Files a user variable at a formula position (its key is the position).
    void DefineVariable(std::int32_t position, const std::u16string& name,
                        const std::u16string& body) {
        window_.Place(position, position);
        CriticalSectionGuard lock(engine_->TableLock());
        ASSERT_TRUE(engine_->Table().DefineVariable(window_.Ref(), position, 1,
                                                    ParserString(body, 500 + position),
                                                    ParserString(name, 500 + position), u"", u""));
    }

    void RegisterBuiltins() {
        CriticalSectionGuard lock(engine_->TableLock());
        CSymbolTable& t = engine_->Table();
        const FormulaWindowRef w = window_.Ref();
        using AngleReal = Real (*)(const Real&, AngleMeasure);
        const std::pair<const char16_t*, AngleReal> angleReal[] = {
            {u"sin", Sin},       {u"cos", Cos},       {u"tan", Tan},       {u"cot", Cot},
            {u"sec", Sec},       {u"csc", Csc},       {u"arcsin", ArcSin}, {u"arccos", ArcCos},
            {u"arctan", ArcTan}, {u"arccot", ArcCot}, {u"arcsec", ArcSec}, {u"arccsc", ArcCsc},
            {u"sinh", Sinh},     {u"cosh", Cosh},     {u"tanh", Tanh},     {u"coth", Coth},
            {u"sech", Sech},     {u"csch", Csch},     {u"arsinh", ArSinh}, {u"arcosh", ArCosh},
            {u"artanh", ArTanh}, {u"arcoth", ArCoth}, {u"arsech", ArSech}, {u"arcsch", ArCsch},
        };
        for (const auto& [name, f] : angleReal)
            t.RegisterFunction(w, name, NUMBER_TYPE_REAL, SIGNATURE_ONE_ARGUMENT_ANGLE,
                               AngleFunction<Real>(f));
        using UnaryReal = Real (*)(const Real&);
        const std::pair<const char16_t*, UnaryReal> unaryReal[] = {
            {u"exp", Exp}, {u"ln", Ln}, {u"lg", Log10}, {u"sqrt", Sqrt}, {u"abs", Abs}};
        for (const auto& [name, f] : unaryReal)
            t.RegisterFunction(w, name, NUMBER_TYPE_REAL, SIGNATURE_ONE_ARGUMENT,
                               UnaryFunction<Real>(f));
        t.RegisterFunction(
            w, u"log", NUMBER_TYPE_REAL, SIGNATURE_TWO_ARGUMENTS,
            BinaryFunction<Real>([](const Real& b, const Real& x) { return LogBase(b, x); }));
        t.RegisterFunction(
            w, u"pow", NUMBER_TYPE_REAL, SIGNATURE_TWO_ARGUMENTS,
            BinaryFunction<Real>([](const Real& x, const Real& y) { return Pow(x, y); }));
        t.RegisterFunction(
            w, u"root", NUMBER_TYPE_REAL, SIGNATURE_TWO_ARGUMENTS,
            BinaryFunction<Real>([](const Real& x, const Real& n) { return Root(x, n); }));
        t.RegisterConstant(w, u"pi", NUMBER_TYPE_REAL,
                           ConstantGetter<Real>([](Real& r, std::int32_t b) { ConstPi(r, b); }));
        t.RegisterConstant(w, u"e", NUMBER_TYPE_REAL,
                           ConstantGetter<Real>([](Real& r, std::int32_t b) { ConstE(r, b); }));

        t.RegisterFunction(w, u"abs", NUMBER_TYPE_INTEGER, SIGNATURE_ONE_ARGUMENT,
                           UnaryFunction<Integer>([](const Integer& x) { return Abs(x); }));
        t.RegisterFunction(
            w, u"pow", NUMBER_TYPE_INTEGER, SIGNATURE_TWO_ARGUMENTS,
            BinaryFunction<Integer>([](const Integer& x, const Integer& y) { return Pow(x, y); }));
        using BinaryInteger = Integer (*)(const Integer&, const Integer&);
        const std::pair<const char16_t*, BinaryInteger> operators[] = {
            {u"and", BitAnd}, {u"or", BitOr}, {u"xor", BitXor}};
        for (const auto& [name, f] : operators)
            t.RegisterFunction(w, name, NUMBER_TYPE_INTEGER, SIGNATURE_INTEGER_OPERATOR,
                               BinaryFunction<Integer>(f));
        t.RegisterFunction(
            w, u"not", NUMBER_TYPE_INTEGER, SIGNATURE_INTEGER_OPERATOR,
            BinaryFunction<Integer>([](const Integer& x, const Integer&) { return BitNot(x); }));
        const std::pair<const char16_t*, Integer (*)(CCalcEngine&)> readers[] = {
            {u"bin", ReadBinaryLiteral},
            {u"oct", ReadOctalLiteral},
            {u"dec", ReadDecimalLiteral},
            {u"hex", ReadHexLiteral}};
        for (const auto& [name, f] : readers)
            t.RegisterFunction(w, name, NUMBER_TYPE_INTEGER, SIGNATURE_READS_OWN_ARGUMENTS,
                               ArgumentReader<Integer>(f));

        t.RegisterFunction(w, u"pow", NUMBER_TYPE_RATIONAL, SIGNATURE_TWO_ARGUMENTS,
                           BinaryFunction<Rational>(
                               [](const Rational& x, const Rational& y) { return Pow(x, y); }));

        t.RegisterFunction(w, u"sqrt", NUMBER_TYPE_COMPLEX, SIGNATURE_ONE_ARGUMENT_BRANCHED,
                           ComplexBranchFunction([](const Complex& z, AngleMeasure a,
                                                    BranchSelector* s) { return Sqrt(z, a, s); }));
        t.RegisterFunction(
            w, u"pow", NUMBER_TYPE_COMPLEX, SIGNATURE_TWO_ARGUMENTS_BRANCHED,
            ComplexBinaryBranchFunction([](const Complex& z, const Complex& p, AngleMeasure a,
                                           BranchSelector* s) { return Pow(z, p, a, s); }));
        t.RegisterFunction(
            w, u"sin", NUMBER_TYPE_COMPLEX, SIGNATURE_ONE_ARGUMENT,
            AngleFunction<Complex>([](const Complex& z, AngleMeasure a) { return Sin(z, a); }));
        t.RegisterConstant(
            w, u"j", NUMBER_TYPE_COMPLEX,
            ConstantGetter<Complex>([](Complex& r, std::int32_t b) { ConstJ(r, b); }));
        t.RegisterConstant(
            w, u"pi", NUMBER_TYPE_COMPLEX,
            ConstantGetter<Complex>([](Complex& r, std::int32_t b) { ConstPi(r, b); }));
    }

    ScopedApplicationLibrary library_{RealLibraryFile()};
    ScopedUserConfig user_;
    FakeFormulaWindow window_;
    CCalcEngine* engine_;
};

}  // namespace tq::test
