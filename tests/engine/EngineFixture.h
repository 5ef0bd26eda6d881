#pragma once
// An engine of its own for each test, with a fake window, options in a
// temporary folder and the whole table of built-ins. Evaluations run
// synchronously: submit, announce, evaluate the front of the queue, read the
// filed result.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FakeFormulaWindow.h"
#include "engine/CCalcEngine.h"
#include "settings/ScopedUserConfig.h"
#include "support/TestSupport.h"

namespace tq::test {

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() : engine_(CCalcEngine::AcquireWithoutWorker(window_.Ref())) {}
    ~EngineFixture() override { engine_->Release(); }

    // The source of character i of an evaluated text: each character is a
    // node of its own.
    static constexpr std::int32_t kFirstNode = 1000;

    ParserExpression Expression(NumberType numberType, const std::u16string& text,
                                std::int32_t precision = 15, Notation notation = kNotationDecimal,
                                AngleMeasure angle = ANGLE_RADIANS, std::int32_t formulaKey = 7) {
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
    ParserExpression Run(NumberType numberType, const std::u16string& text,
                         std::int32_t precision = 15, Notation notation = kNotationDecimal,
                         AngleMeasure angle = ANGLE_RADIANS) {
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

    // Defines through the engine as an assignment (kind 7) or unit definition
    // (kind 8) node would: head and body at formula `position` (its key).
    void Define(std::int32_t position, const std::u16string& head, const std::u16string& body,
                ExpressionKind kind = EXPRESSION_USER_VARIABLE) {
        window_.Place(position, position);
        const ParserExpression left(window_.Ref(), position, 2, EXPRESSION_DEFINITION_HEAD,
                                    NUMBER_TYPE_NONE, ParserString(head, 600 + position), -1,
                                    kNotationDecimal, ANGLE_RADIANS);
        const CVariableExpression right = CVariableExpression::UserVariable(
            window_.Ref(), position, 1, kind, NUMBER_TYPE_NONE, ParserString(), u"", u"",
            ParserString(body, 500 + position));
        engine_->DefineSymbol(left, right);
    }

    ScopedApplicationLibrary library_{RealLibraryFile()};
    ScopedUserConfig user_;
    FakeFormulaWindow window_;
    CCalcEngine* engine_;
};

}  // namespace tq::test
