/*
 * Turns the engine's record of a calculated result into the formula nodes that display it, for
 * integers, reals, rationals and complex values. A display first looks for a cached copy in the
 * shared state. Otherwise it fetches the value, lets the unit choice pick a form when the value
 * has a measure, divides by that form's coefficient, and appends sign, digits, units and notes to
 * a collection. Finish then sets the size levels and stores a clone for the next layout. The
 * engine's values are fetched with guard digits where they are inexact, and rounding is left to
 * SplitResultDigits.
 */
#include "formula/nodes/results/ResultDisplay.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/CalcService.h"
#include "engine/ParserExpression.h"
#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/Normalize.h"
#include "formula/nodes/kinds/CCollectionFormulaNodes.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/nodes/results/ResultDigits.h"
#include "formula/nodes/results/UnitFormChoice.h"
#include "numbers/AngleMeasure.h"
#include "numbers/ComplexFunctions.h"
#include "numbers/Notation.h"
#include "numbers/RealFunctions.h"
#include "platform/WaitCursor.h"
#include "resources/CStringTable.h"
#include "settings/CSettings.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

// Resource texts the displays show.
constexpr std::int32_t kSineName = 132;
constexpr std::int32_t kCosineName = 133;
constexpr std::int32_t kImaginaryUnitName = 173;
// The name is found by adding the notation's value to this id, so the four texts must stay
// consecutive and in the order of the enumeration: hexadecimal, at index 3, reads 194. The angle
// names at 195 follow the same rule.
constexpr std::int32_t kFirstNotationName = 191;  // binary, octal, decimal, hexadecimal
constexpr std::int32_t kFirstAngleName = 195;     // radians, degrees, grads
constexpr std::int32_t kExponentialBaseName = 223;

// A higher level means smaller text and 2 is the limit: level 0 gives 1, level 1 gives 2, and
// level 2 stays 2, so an exponent inside an exponent shrinks no further.
std::int32_t SmallerLevel(std::int32_t level) {
    return level < 2 ? level + 1 : 2;
}

// The cast is unchecked, so the node passed must be a collection kind; here it is made as
// NODE_TYPE_COLLECTION or NODE_TYPE_UNIFICATION. Ownership of the child moves into it.
void Append(CFormulaNode& collection, std::unique_ptr<CFormulaNode> node) {
    static_cast<CCollectionFormulaNode&>(collection).AppendChild(std::move(node));
}

// The row must exist for the node's kind, as the result is dereferenced without a test. The
// two-row kinds used here hold base and exponent, numerator and denominator, or units and
// category, in rows 0 and 1.
NodeRow& RowOf(CFormulaNode& node, std::int32_t row) {
    return *node.GetRows().GetAt(row);
}

// A document may carry any option value; out of range shows as the default.
Notation ValidNotation(std::int32_t notation) {
    return notation >= kNotationBinary && notation <= kNotationHex ? static_cast<Notation>(notation)
                                                                   : kNotationDecimal;
}
AngleMeasure ValidAngle(std::int32_t angle) {
    return angle >= ANGLE_RADIANS && angle <= ANGLE_GRADS ? static_cast<AngleMeasure>(angle)
                                                          : ANGLE_RADIANS;
}
// Indexes the table directly, so the notation must have passed ValidNotation first; a raw value
// from a document could read beyond the four entries.
std::int32_t BaseOfNotation(Notation notation) {
    constexpr std::int32_t kBases[] = {2, 8, 10, 16};
    return kBases[notation];
}

// The digits fetched for a Real or Complex result of that precision: the
// engine's bounds, and the guard digits.
std::int32_t FetchDigits(std::int32_t precision) {
    // The clamp comes before the addition, so the guard digits are added even at the limits: a
    // precision of 0 fetches 1 + kGuardDigits, and one above the engine's maximum fetches that
    // maximum + kGuardDigits.
    return std::clamp(precision, 1, CalcService::kMaxResultPrecision) + ResultDisplay::kGuardDigits;
}

// Whether the number shows as exactly "1.".
bool ShowsAsOne(const Real& r, std::int32_t digits) {
    // Judges the rounded text, not the value: at 3 digits 0.9999 rounds to "1." and counts as one,
    // while 1.01 gives "1.01" and does not. The huge threshold, which SplitResultDigits bounds,
    // keeps numbers near one in positional form.
    RealDisplayParts parts;
    SplitResultDigits(r, 0x7FFFFFFF, digits, parts);
    return !parts.negative && parts.mantissa == u"1." && parts.exponent.empty();
}

}  // namespace

ResultDisplayState::ResultDisplayState() = default;
ResultDisplayState::~ResultDisplayState() = default;
ResultDisplayState::ResultDisplayState(ResultDisplayState&&) noexcept = default;
ResultDisplayState& ResultDisplayState::operator=(ResultDisplayState&&) noexcept = default;

// After this the next layout misses in FromCache and builds its display from the engine's record
// again.
void ResultDisplayState::DropCachedDisplays() {
    for (auto& slot : cached)
        slot.reset();
}

// The cached copies name their formula outright: a copy that looked its
// parent up would walk the formula for each, at every layout, and keep a
// parent that does not hold it.
void ResultDisplayState::SetAllCachedDisplays(const CFormulaNode& node) {
    // One clone serves all the slots. Sharing is possible because the copy is const and FromCache
    // hands out a fresh clone, never the cached node itself.
    const std::shared_ptr<const CFormulaNode> copy = node.Clone(node.GetTree());
    for (auto& slot : cached)
        slot = copy;
}

ResultDisplay::ResultDisplay(NodeTree* tree, std::int32_t sizeLevel, ResultDisplayState& state,
                             CalcService& engine)
    : tree_(tree), sizeLevel_(sizeLevel), state_(state), engine_(engine) {}

// --- Helpers

std::unique_ptr<CFormulaNode> ResultDisplay::NewNode(FormulaNodeType type,
                                                     std::int32_t level) const {
    // Throws when there is no tree or the tree cannot make the kind. The display builders
    // therefore may use tree_ without a test once their first node has been made.
    std::unique_ptr<CFormulaNode> node = tree_ ? tree_->CreateNode(nullptr, type, level) : nullptr;
    if (!node)
        throw std::logic_error("a result display needs its formula's node kinds");
    return node;
}

std::unique_ptr<CFormulaNode> ResultDisplay::NewText(FormulaNodeType type, std::u16string_view text,
                                                     std::int32_t level) const {
    std::unique_ptr<CFormulaNode> node = NewNode(type, level);
    node->SetText(text);
    return node;
}

std::u16string ResultDisplay::String(std::int32_t id) const {
    StringTableRef strings;
    return strings->GetString(id);
}

std::unique_ptr<CFormulaNode> ResultDisplay::FromCache(ResultDisplayState::CacheSlot slot) const {
    const auto& cached = state_.cached[static_cast<std::size_t>(slot)];
    // While results are being updated, and in the preview, the cache is passed over and the
    // display is built from the record. Finish still fills the slot then, so the layouts after an
    // update find the new display.
    if (!cached || !tree_ || tree_->IsUpdatingResults() || tree_->GetKey() == kPreviewKey)
        return nullptr;
    // The caller owns and places this clone in the formula; the cached original stays in its slot
    // for later layouts.
    return cached->Clone(tree_);
}

std::unique_ptr<CFormulaNode> ResultDisplay::Finish(ResultDisplayState::CacheSlot slot,
                                                    std::unique_ptr<CFormulaNode> display) {
    // Built after the formula's levels were handed down: every row takes its
    // level here (a raised exponent is smaller).
    display->PropagateSizeLevels();
    // Stored after the levels are set, because a cache hit returns the clone as it is and does not
    // hand the levels down again. The clone is separate from the display returned, so later
    // changes to one do not reach the other.
    state_.cached[static_cast<std::size_t>(slot)] = display->Clone(tree_);
    return display;
}

std::int32_t ResultDisplay::FormulaPosition(const ParserExpression& result) const {
    // Stays -1 when there is no tree, or when the preview has no host to ask.
    std::int32_t position = -1;
    if (!tree_)
        return position;
    if (tree_->GetKey() == kPreviewKey) {
        // The preview sees the units of the formula it previews.
        if (FormulaHost* host = tree_->GetHost())
            host->GetFormulaIndex(host->GetPreviewTargetKey(), position);
    } else {
        result.GetWindow().GetFormulaIndex(tree_->GetKey(), position);
    }
    return position;
}

// --- Unit forms

template <typename Number>
void ResultDisplay::ChooseUnitForm(std::int32_t digits, const ParserExpression& result,
                                   const CompoundNumberMeasure& measure, const Number& value,
                                   CoeffMeasure<Number>& chosen) {
    // Leaves `chosen` as it came, with an empty measure when the caller has just made it. The
    // displays read an empty measure as "no form": no division and no unit nodes.
    if (measure.IsEmpty())
        return;
    UnitFormQuery query;
    query.digits = digits;
    query.position = FormulaPosition(result);
    query.resultPosition = result.GetFormulaPosition();
    query.resultCategory = result.GetMeasureCategory();
    // The engine files the unit last named in a divisor as the result's measure.
    query.divisorUnits = result.GetMeasure();
    query.builtinCategory = String(kBuiltinUnitCategoryString);
    auto source = engine_.MakeUnitFormSource<Number>();
    // The qualification is needed: inside the class the plain name finds the member template,
    // which hides the namespace's function of the same name.
    tq::ChooseUnitForm(*source, state_, query, measure, value, chosen);
}

// This and the next two wrappers fix the number type of the private work in ChooseUnitForm, so
// each display passes its own kind of value and coefficient.
void ResultDisplay::ChooseRealUnitForm(std::int32_t digits, const ParserExpression& result,
                                       const CompoundNumberMeasure& measure, const Real& value,
                                       CoeffMeasure<Real>& chosen) {
    ChooseUnitForm(digits, result, measure, value, chosen);
}

void ResultDisplay::ChooseRationalUnitForm(std::int32_t digits, const ParserExpression& result,
                                           const CompoundNumberMeasure& measure,
                                           const Rational& value, CoeffMeasure<Rational>& chosen) {
    ChooseUnitForm(digits, result, measure, value, chosen);
}

void ResultDisplay::ChooseComplexUnitForm(std::int32_t digits, const ParserExpression& result,
                                          const CompoundNumberMeasure& measure,
                                          const Complex& value, CoeffMeasure<Complex>& chosen) {
    ChooseUnitForm(digits, result, measure, value, chosen);
}

// --- Shared builders

void ResultDisplay::BuildRealNodes(CFormulaNode& collection, const RealResultTypeParams& params,
                                   const Real& value) {
    const std::int32_t level = collection.GetSizeLevel();
    RealDisplayParts parts;
    // Yields unsigned digits and a separate sign flag. With ExpCount 5, -0.00000015 gives the
    // flag, mantissa "1.5" and a negative exponent "7", which become the nodes: minus, 1.5,
    // multiplication, 10 to the power minus 7.
    SplitResultDigits(value, params.ExpCount, params.Precision, parts);
    // SplitResultDigits sets the flag before it looks at zero, so a negative zero carries it too;
    // the second test keeps that from showing as minus "0.".
    if (parts.negative && !value.IsZero())
        Append(collection, NewNode(NODE_TYPE_MINUS, level));
    std::unique_ptr<CFormulaNode> mantissa = NewText(NODE_TYPE_EDIT_STRING, parts.mantissa, level);
    static_cast<CEditStringFormulaNode&>(*mantissa).SetDigitBase(10);
    Append(collection, std::move(mantissa));
    if (parts.exponent.empty())
        return;
    Append(collection, NewNode(NODE_TYPE_MULTIPLICATION, level));
    std::unique_ptr<CFormulaNode> power = NewNode(NODE_TYPE_POWER_TO, level);
    RowOf(*power, 0).Append(NewText(NODE_TYPE_EDIT_STRING, u"10", level));
    // The exponent's sign is a node of its own in front of its digits, as with the mantissa, and
    // both sit one level smaller than the base.
    if (parts.exponentNegative)
        RowOf(*power, 1).Append(NewNode(NODE_TYPE_MINUS, SmallerLevel(level)));
    RowOf(*power, 1).Append(NewText(NODE_TYPE_EDIT_STRING, parts.exponent, SmallerLevel(level)));
    Append(collection, std::move(power));
}

std::unique_ptr<CFormulaNode> ResultDisplay::BuildUnitFactor(const NumberMeasure& unit,
                                                             const CFormulaNode& collection) {
    const std::int32_t level = collection.GetSizeLevel();
    std::unique_ptr<CFormulaNode> name = NewText(NODE_TYPE_EDIT_STRING, unit.name, level);
    // A power of 1 is not written. Units from below the fraction line arrive with their power
    // already made positive, so a power of -1 also shows as the bare name there.
    if (unit.power == 1)
        return name;
    std::unique_ptr<CFormulaNode> power = NewNode(NODE_TYPE_POWER_TO, level);
    RowOf(*power, 0).Append(std::move(name));
    RowOf(*power, 1).Append(NewText(NODE_TYPE_EDIT_STRING, WidenString(std::to_string(unit.power)),
                                    SmallerLevel(level)));
    return power;
}

void ResultDisplay::BuildUnitNodes(const CompoundNumberMeasure& units,
                                   const ParserExpression& result, CFormulaNode& collection) {
    // No units: nothing, not even the category.
    if (units.IsEmpty())
        return;
    const std::int32_t level = collection.GetSizeLevel();
    // A category set on the result node takes precedence over the one the engine recorded.
    const std::u16string category =
        state_.unitText.empty() ? result.GetMeasureCategory() : state_.unitText;
    std::unique_ptr<CFormulaNode> subscript;
    // The built-in category is left unnamed. For another one the units go into row 0 of a
    // subscript node, with the category's name in row 1.
    if (!category.empty() && category != String(kBuiltinUnitCategoryString)) {
        subscript = NewNode(NODE_TYPE_SUBSCRIPT, level);
        RowOf(*subscript, 1).Append(NewText(NODE_TYPE_EDIT_STRING, category, SmallerLevel(level)));
    }
    // Split by the sign of the power, with the order kept within each list: m to the 1 and s to
    // the -2 become a fraction of m over s to the 2.
    std::vector<NumberMeasure> above;
    std::vector<NumberMeasure> below;
    for (const NumberMeasure& unit : units) {
        if (unit.power > 0)
            above.push_back(unit);
        else  // shown with its power made positive; powers stay within -(2^31 - 1)
            below.emplace_back(unit.name, unit.power == INT32_MIN ? INT32_MAX : -unit.power);
    }
    // Captures `subscript` by reference, so it must not be called after the subscript has been
    // moved into the collection at the end.
    const auto place = [&](std::unique_ptr<CFormulaNode> node) {
        if (subscript)
            RowOf(*subscript, 0).Append(std::move(node));
        else
            Append(collection, std::move(node));
    };
    if (!below.empty()) {
        std::unique_ptr<CFormulaNode> fraction = NewNode(NODE_TYPE_DIVISION, level);
        // With nothing above the line, as for s to the -1 alone, the numerator would be an empty
        // row; a 1 fills it.
        if (above.empty())
            RowOf(*fraction, 0).Append(NewText(NODE_TYPE_EDIT_STRING, u"1", level));
        for (const NumberMeasure& unit : above)
            RowOf(*fraction, 0).Append(BuildUnitFactor(unit, collection));
        for (const NumberMeasure& unit : below)
            RowOf(*fraction, 1).Append(BuildUnitFactor(unit, collection));
        place(std::move(fraction));
    } else {
        for (const NumberMeasure& unit : above)
            place(BuildUnitFactor(unit, collection));
    }
    if (subscript)
        Append(collection, std::move(subscript));
}

// --- The four displays

std::unique_ptr<CFormulaNode> ResultDisplay::BuildIntegerDisplay(
    ParserExpression& result, const IntegerResultTypeParams& params) {
    // A hit depends neither on the options nor on the size level. After either changes, the slot
    // must be dropped or the layout must run as a results update, or the old display shows again.
    // The other three displays work alike.
    if (auto cached = FromCache(ResultDisplayState::kInteger))
        return cached;
    const Integer v = result.GetIntegerValue(0);
    const Notation notation = ValidNotation(params.Notation);
    std::unique_ptr<CFormulaNode> collection = NewNode(NODE_TYPE_COLLECTION, sizeLevel_);
    // The sign is a node of its own and the digits come from the absolute value, so -255 in
    // hexadecimal is a minus followed by the digits of 255.
    if (v < 0)
        Append(*collection, NewNode(NODE_TYPE_MINUS, sizeLevel_));
    std::unique_ptr<CFormulaNode> digits =
        NewText(NODE_TYPE_EDIT_STRING, Abs(v).ToText(notation), sizeLevel_);
    // Tells the text node which base its digits are in, 16 for hexadecimal, and must agree with
    // the notation used for ToText.
    static_cast<CEditStringFormulaNode&>(*digits).SetDigitBase(BaseOfNotation(notation));
    Append(*collection, std::move(digits));
    if (params.ShowMeasure != 0)
        Append(*collection,
               NewText(NODE_TYPE_STRING, u" (" + String(kFirstNotationName + notation) + u")",
                       sizeLevel_));
    return Finish(ResultDisplayState::kInteger, std::move(collection));
}

std::unique_ptr<CFormulaNode> ResultDisplay::BuildRealDisplay(ParserExpression& result,
                                                              const RealResultTypeParams& params) {
    if (auto cached = FromCache(ResultDisplayState::kReal))
        return cached;
    const std::int32_t digits = FetchDigits(params.Precision);
    Real v = result.GetShownRealValue(digits);
    std::unique_ptr<CFormulaNode> collection = NewNode(NODE_TYPE_COLLECTION, sizeLevel_);
    const CompoundNumberMeasure measure = v.GetMeasure();
    CoeffMeasure<Real> form;
    // Skipped when the caller has turned the choice off, as BuildValue does on its second attempt
    // after a MathException. `form` then stays empty.
    if (!measure.IsEmpty() && chooseUnitForms_) {
        WaitCursor wait;
        ChooseRealUnitForm(digits, result, measure, v, form);
    }
    // Divided at the value's own precision; the digits are rounded once, when
    // they are shown.
    if (!form.measure.IsEmpty())
        v = v.WithoutMeasure() / form.coefficient.WithoutMeasure();
    BuildRealNodes(*collection, params, v);
    BuildUnitNodes(form.measure, result, *collection);
    // The angle note appears when asked for, or when the result's angle measure differs from the
    // settings' default. Without settings the defaults of the params type stand in.
    const RealResultTypeParams defaults =
        tree_->GetSettings() ? tree_->GetSettings()->GetRealParams() : RealResultTypeParams();
    if (params.ShowMeasure != 0 || params.AngleMeasure != defaults.AngleMeasure)
        Append(*collection,
               NewText(NODE_TYPE_STRING,
                       u"(" + String(kFirstAngleName + ValidAngle(params.AngleMeasure)) + u")",
                       sizeLevel_));
    // A lone node, such as a non-negative number without exponent, units or note, is returned
    // without its collection.
    NodeRow& row = RowOf(*collection, 0);
    if (row.GetCount() != 1)
        return Finish(ResultDisplayState::kReal, std::move(collection));
    std::unique_ptr<CFormulaNode> single = std::move(row.Clear().front());
    // The collection dies when this function returns, so the node taken out of it must not keep it
    // as parent.
    single->SetParent(nullptr);
    return Finish(ResultDisplayState::kReal, std::move(single));
}

std::unique_ptr<CFormulaNode> ResultDisplay::BuildRationalDisplay(
    ParserExpression& result, const RationalResultTypeParams& params) {
    if (auto cached = FromCache(ResultDisplayState::kRational))
        return cached;
    Rational v = result.GetRationalValue(0);
    std::unique_ptr<CFormulaNode> collection = NewNode(NODE_TYPE_COLLECTION, sizeLevel_);
    const CompoundNumberMeasure measure = v.GetMeasure();
    CoeffMeasure<Rational> form;
    if (!measure.IsEmpty() && chooseUnitForms_) {
        WaitCursor wait;
        ChooseRationalUnitForm(0, result, measure, v, form);
    }
    // Rational division is exact, so no digits are fetched or rounded here: 1500 with a
    // coefficient of 1000 becomes 3/2.
    v = form.measure.IsEmpty() ? v.WithoutMeasure()
                               : v.WithoutMeasure() / form.coefficient.WithoutMeasure();
    if (v < 0)
        Append(*collection, NewNode(NODE_TYPE_MINUS, sizeLevel_));
    // The minus node above already shows the sign, so the numerator is made positive to avoid
    // showing it twice.
    const Integer n = Abs(v.GetNumerator());
    const Integer d = v.GetDenominator();
    const auto digits = [&](const Integer& x) {
        std::unique_ptr<CFormulaNode> text =
            NewText(NODE_TYPE_EDIT_STRING, x.ToText(kNotationDecimal), sizeLevel_);
        static_cast<CEditStringFormulaNode&>(*text).SetDigitBase(10);
        return text;
    };
    const auto fraction = [&](const Integer& numerator) {
        std::unique_ptr<CFormulaNode> node = NewNode(NODE_TYPE_DIVISION, sizeLevel_);
        RowOf(*node, 0).Append(digits(numerator));
        RowOf(*node, 1).Append(digits(d));
        return node;
    };
    // Negative values, proper fractions and FractionType 1 keep a single fraction: -7/3 shows as
    // minus 7/3, not as a mixed number. A denominator of 1 shows as digits alone. Otherwise 7/3
    // becomes 2 and 1/3, and 6/1 becomes 6 because the rest is 0.
    if (v < 0 || n < d || params.FractionType == 1) {
        Append(*collection, d == 1 ? digits(n) : fraction(n));
    } else {
        // A mixed number: the whole part, then the proper fraction.
        Append(*collection, digits(n / d));
        const Integer rest = n % d;
        if (rest != 0)
            Append(*collection, fraction(rest));
    }
    BuildUnitNodes(form.measure, result, *collection);
    return Finish(ResultDisplayState::kRational, std::move(collection));
}

std::unique_ptr<CFormulaNode> ResultDisplay::BuildComplexDisplay(
    ParserExpression& result, const ComplexResultTypeParams& params) {
    if (auto cached = FromCache(ResultDisplayState::kComplex))
        return cached;
    const std::int32_t digits = FetchDigits(params.Precision);
    const ComplexList list = result.GetShownComplexValues(digits);
    // The code below reads the first value without a further test, so an empty list has to stop
    // here.
    if (list.GetCount() == 0)
        throw std::out_of_range("a complex result without values");
    const CompoundNumberMeasure measure = list.GetAt(0).RealPart().GetMeasure();
    std::unique_ptr<CFormulaNode> values =
        NewNode(list.GetCount() > 1 ? NODE_TYPE_UNIFICATION : NODE_TYPE_COLLECTION, sizeLevel_);
    CoeffMeasure<Complex> form;
    // The form is chosen from the first value alone and then applied to each value, so that one
    // set of unit nodes can stand after the whole list.
    if (!measure.IsEmpty() && chooseUnitForms_) {
        WaitCursor wait;
        ChooseComplexUnitForm(digits, result, measure, list.GetAt(0), form);
    }
    // Lets BuildRealNodes format the real and imaginary parts, the modulus and the angle with the
    // same precision and exponent threshold.
    const RealResultTypeParams parts(params.Precision, params.ExpCount, params.AngleMeasure,
                                     params.ShowMeasure);
    const AngleMeasure angle = ValidAngle(params.AngleMeasure);
    const std::u16string j = String(kImaginaryUnitName);
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        // Divided at the working precision; rounded once, when shown.
        Complex z = list.GetAt(i).WithoutMeasure();
        if (!form.measure.IsEmpty())
            z = z / form.coefficient.WithoutMeasure();
        std::unique_ptr<CFormulaNode> w = NewNode(NODE_TYPE_COLLECTION, sizeLevel_);
        const auto text = [&](std::u16string_view t, std::int32_t level) {
            return NewText(NODE_TYPE_EDIT_STRING, t, level);
        };
        if (params.ComplexForm == 0) {
            const Real& a = z.RealPart();
            Real b = z.ImagPart();
            // A zero real part is left out beside an imaginary part, so 2j shows without "0.";
            // when both are zero the real part stays, so that something is shown.
            if (!(a.IsZero() && !b.IsZero()))
                BuildRealNodes(*w, parts, a);
            if (!b.IsZero()) {
                // The sign becomes the operator between the parts: 3 - 2j gives 3, minus, 2, j.
                // Negating b keeps BuildRealNodes from adding a second minus. A positive b gets a
                // plus only when a real part stands before it.
                if (b < 0) {
                    Append(*w, NewNode(NODE_TYPE_MINUS, sizeLevel_));
                    b = -b;
                } else if (!a.IsZero()) {
                    Append(*w, NewNode(NODE_TYPE_PLUS, sizeLevel_));
                }
                BuildRealNodes(*w, parts, b);
                Append(*w, text(j, sizeLevel_));
            }
        } else if (params.ComplexForm == 1 || params.ComplexForm == 2) {
            const Real r = Abs(z);
            // The angle of 0 is taken as 0.
            const bool zero = z.RealPart().IsZero() && z.ImagPart().IsZero();
            const Real phi = zero ? Real(r.GetPrecisionBits()) : Arg(z, angle);
            // Exponential form: the modulus times the base raised to j and the angle. The angle's
            // minus goes before the j, so only its absolute value is passed on; modulus 2 and
            // angle -1.5 give the exponent minus, j, 1.5.
            if (params.ComplexForm == 1) {
                BuildRealNodes(*w, parts, r);
                Append(*w, NewNode(NODE_TYPE_MULTIPLICATION, sizeLevel_));
                std::unique_ptr<CFormulaNode> power = NewNode(NODE_TYPE_POWER_TO, sizeLevel_);
                RowOf(*power, 0).Append(text(String(kExponentialBaseName), sizeLevel_));
                const std::int32_t small = SmallerLevel(sizeLevel_);
                std::unique_ptr<CFormulaNode> exponent = NewNode(NODE_TYPE_COLLECTION, small);
                if (phi < 0)
                    Append(*exponent, NewNode(NODE_TYPE_MINUS, small));
                Append(*exponent, text(j, small));
                BuildRealNodes(*exponent, parts, Abs(phi));
                RowOf(*power, 1).Append(std::move(exponent));
                Append(*w, std::move(power));
            } else {
                // Tested at the precision the modulus would be shown with, so the factor and its
                // outer brackets are dropped just when it would read "1.". The closing bracket
                // below depends on the same flag.
                const bool one = ShowsAsOne(r, params.Precision);
                if (!one) {
                    BuildRealNodes(*w, parts, r);
                    Append(*w, NewNode(NODE_TYPE_MULTIPLICATION, sizeLevel_));
                    Append(*w, NewNode(NODE_TYPE_OPEN_BRACE, sizeLevel_));
                }
                // Appends name, opening bracket, angle and closing bracket. The brackets are flat
                // siblings here until Normalize nests them.
                const auto call = [&](std::int32_t name) {
                    Append(*w, text(String(name), sizeLevel_));
                    Append(*w, NewNode(NODE_TYPE_OPEN_BRACE, sizeLevel_));
                    BuildRealNodes(*w, parts, phi);
                    Append(*w, NewNode(NODE_TYPE_CLOSE_BRACE, sizeLevel_));
                };
                call(kCosineName);
                Append(*w, NewNode(NODE_TYPE_PLUS, sizeLevel_));
                Append(*w, text(j, sizeLevel_));
                Append(*w, NewNode(NODE_TYPE_MULTIPLICATION, sizeLevel_));
                call(kSineName);
                if (!one)
                    Append(*w, NewNode(NODE_TYPE_CLOSE_BRACE, sizeLevel_));
            }
        }
        Append(*values, std::move(w));
    }

    std::unique_ptr<CFormulaNode> whole;
    // Taken before `values` may be moved into `whole`. Moving the pointer does not move the node,
    // so this still reaches the list for Normalize.
    CFormulaNode* list_ = values.get();
    if (!form.measure.IsEmpty()) {
        whole = NewNode(NODE_TYPE_COLLECTION, sizeLevel_);
        Append(*whole, std::move(values));
        BuildUnitNodes(form.measure, result, *whole);
    }
    const ComplexResultTypeParams defaults =
        tree_->GetSettings() ? tree_->GetSettings()->GetComplexParams() : ComplexResultTypeParams();
    if (params.ShowMeasure != 0 || params.AngleMeasure != defaults.AngleMeasure) {
        // Units have already made the wrapper if there are any; otherwise the note needs one, so
        // that it stands after the whole list and not inside one value.
        if (!whole) {
            whole = NewNode(NODE_TYPE_COLLECTION, sizeLevel_);
            Append(*whole, std::move(values));
        }
        Append(*whole,
               NewText(NODE_TYPE_STRING,
                       u" (" + String(kFirstAngleName + ValidAngle(params.AngleMeasure)) + u")",
                       sizeLevel_));
    }
    // Each open bracket takes what it encloses.
    Normalize(*list_);
    // `values` is empty once it was moved into `whole`, so the wrapper must be preferred. Finish
    // comes after Normalize so that the cached clone has its brackets nested too.
    return Finish(ResultDisplayState::kComplex, whole ? std::move(whole) : std::move(values));
}

}  // namespace tq
