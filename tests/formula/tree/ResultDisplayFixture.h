#pragma once
// Result displays built for a formula of a fake window from expressions the
// test fills in, as the engine would store them, and the nesting of what was
// built written out as text.

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <memory>
#include <string>

#include "EditFixture.h"
#include "engine/ParserExpression.h"
#include "formula/nodes/results/ResultDisplay.h"
#include "numbers/Precision.h"

namespace tq::test {

// The fraction num/den (decimal texts) rounded once to the bits of
// `digits` decimal digits.
inline Real Fraction(const char* num, const char* den, std::int32_t digits,
                     CompoundNumberMeasure units = {}) {
    mpq_t q;
    mpq_init(q);
    mpz_set_str(mpq_numref(q), num, 10);
    mpz_set_str(mpq_denref(q), den, 10);
    mpq_canonicalize(q);
    Real x(DigitsToBits(digits));
    mpfr_set_q(x.Mpfr(), q, MPFR_RNDN);
    mpq_clear(q);
    x.SetMeasure(std::move(units));
    return x;
}
inline CompoundNumberMeasure Units(
    std::initializer_list<std::pair<const char16_t*, std::int32_t>> list) {
    CompoundNumberMeasure m;
    for (const auto& [name, power] : list)
        m.InsertSorted(name, power);
    return m;
}

class ResultDisplayFixture : public EditFixture {
protected:
    // The built-in units valued, as a document's opening has them.
    ResultDisplayFixture() { host_.engine->RecomputeBuiltinUnits(); }

    ResultDisplay Display(std::int32_t level = 0) {
        return ResultDisplay(tree_.get(), level, state_, *host_.engine);
    }
    ParserExpression Result(NumberType numberType, std::int32_t precision = 10) {
        return ParserExpression(host_.GetEngineWindow(), tree_->GetKey(), 5, EXPRESSION_RESULT,
                                numberType, ParserString(), precision, kNotationDecimal,
                                ANGLE_RADIANS);
    }
    // The nesting: a text as it stands ('text' for a fixed string), "-",
    // "+", "*", brackets as "(" and ")" followed by what they hold in { },
    // a collection in [ ], a stack in { ; }, structures by name with their
    // rows in { | }.
    static std::u16string Shape(const CFormulaNode& node) {
        const auto row = [](const CFormulaNode& n, std::int32_t r, std::u16string_view gap) {
            std::u16string out;
            const NodeRow* elements = n.GetRows().GetAt(r);
            for (std::int32_t i = 0; elements && i < elements->GetCount(); ++i)
                out += (i > 0 ? std::u16string(gap) : u"") + Shape(*elements->GetAt(i));
            return out;
        };
        switch (node.GetType()) {
            case NODE_TYPE_EDIT_STRING:
                return node.GetText();
            case NODE_TYPE_STRING:
                return u"'" + node.GetText() + u"'";
            case NODE_TYPE_MINUS:
                return u"-";
            case NODE_TYPE_PLUS:
                return u"+";
            case NODE_TYPE_MULTIPLICATION:
                return u"*";
            case NODE_TYPE_OPEN_BRACE:
                return u"({" + row(node, 0, u" ") + u"}";
            case NODE_TYPE_CLOSE_BRACE:
                return u")";
            case NODE_TYPE_COLLECTION:
                return u"[" + row(node, 0, u" ") + u"]";
            case NODE_TYPE_UNIFICATION:
                return u"{" + row(node, 0, u"; ") + u"}";
            case NODE_TYPE_DIVISION:
                return u"frac{" + row(node, 0, u" ") + u"|" + row(node, 1, u" ") + u"}";
            case NODE_TYPE_POWER_TO:
                return u"pow{" + row(node, 0, u" ") + u"|" + row(node, 1, u" ") + u"}";
            case NODE_TYPE_SUBSCRIPT:
                return u"sub{" + row(node, 0, u" ") + u"|" + row(node, 1, u" ") + u"}";
            default:
                return u"?";
        }
    }
    static std::string Narrow(const std::u16string& text) {
        return std::string(text.begin(), text.end());
    }

    ResultDisplayState state_;
};

}  // namespace tq::test
