#pragma once
// What the result commands ask of the user through the application's
// dialogs: the digits a result shows and the unit it is shown in. Each is
// asked with no lock held and answers from a copy of what it needs, so
// that the engine and the window go on while it is open. Tests give fakes.

#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/FormulaNodeType.h"
#include "engine/ParserExpression.h"
#include "numbers/CoeffMeasure.h"
#include "numbers/Complex.h"
#include "numbers/Integer.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"

namespace tq {

// Asks for a result's precision; nothing when cancelled.
class PrecisionDialog {
public:
    // The digits the dialog accepts.
    static constexpr std::int32_t kMinDigits = 1;
    static constexpr std::int32_t kMaxDigits = Real::kMaxDisplayCount;

    virtual ~PrecisionDialog() = default;
    virtual std::optional<std::int32_t> Ask(std::int32_t current) = 0;
};

// The result whose unit is to be chosen, as it stood when asked.
struct UnitChoiceRequest {
    std::int32_t formulaKey = 0;
    std::int32_t nodeId = 0;
    // The formula's position as the engine sees it.
    std::int32_t formulaIndex = 0;
    // The ResultType the result shows.
    std::int32_t resultType = 0;
    // A copy of the engine's record of the result.
    ParserExpression result;
    // The node as it stood: its kind, the digits it shows, the category of
    // its display unit and that unit in each number type (an empty measure:
    // none).
    FormulaNodeType nodeType = NODE_TYPE_NONE;
    std::int32_t precision = 0;
    std::u16string unitText;
    CoeffMeasure<Real> realUnit;
    CoeffMeasure<Integer> integerUnit;
    CoeffMeasure<Rational> rationalUnit;
    CoeffMeasure<Complex> complexUnit;
};

// A chosen unit in each number type, with the name of its category; the
// command takes the one of the type the result then shows.
struct UnitChoice {
    std::u16string category;
    CoeffMeasure<Real> realUnit;
    CoeffMeasure<Integer> integerUnit;
    CoeffMeasure<Rational> rationalUnit;
    CoeffMeasure<Complex> complexUnit;
};

class UnitChoiceDialog {
public:
    virtual ~UnitChoiceDialog() = default;
    // Nothing when cancelled.
    virtual std::optional<UnitChoice> Choose(const UnitChoiceRequest& request) = 0;
};

}  // namespace tq
