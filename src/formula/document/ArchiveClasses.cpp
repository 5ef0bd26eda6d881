/*
 * Holds one compile-time table with a row for each class id, and answers lookups from it by id, by
 * node kind and by ancestry. A row's index equals its class id, so a lookup by id is a bounds
 * check and an index. A second table, built from the first at compile time, leads from a node kind
 * to its row. Ancestry is found by following base ids from row to row. Both tables are constant,
 * so nothing needs setting up, and the pointers and spans given out stay valid while the program
 * runs.
 */
#include "formula/document/ArchiveClasses.h"

#include <array>

namespace tq {

namespace {

using enum ArchiveClass;
using L = BodyLayout;

// A node class whose body is the node base body itself.
constexpr ArchiveClassInfo Plain(ArchiveClass id, std::string_view name, FormulaNodeType type,
                                 ArchiveClass base = FormulaNode) {
    // bodyBase is None even where the class derives from another: PowerTo has the base Superscript
    // and still takes the NodeBase layout.
    return {id, name, base, true, type, L::NodeBase, None, true};
}
// A node class whose body starts with a base part.
constexpr ArchiveClassInfo WithPart(ArchiveClass id, std::string_view name, FormulaNodeType type,
                                    ArchiveClass base, BodyLayout layout, ArchiveClass part) {
    // The base and the leading part are given apart because they can differ: TextString derives
    // from EditString, but its body starts with the FormulaNode part.
    return {id, name, base, true, type, layout, part, true};
}
// With no base to climb to, IsNodeClass answers false for these after one step.
constexpr ArchiveClassInfo Value(ArchiveClass id, std::string_view name) {
    return {id, name, None, false, NODE_TYPE_NONE, L::Special, None, false};
}

// The rows must stand in the order of the ArchiveClass values. A new class needs its enum value,
// its row at the same position and a higher kArchiveClassCount, or the checks below stop the
// build. A row with NODE_TYPE_NONE can be found by id only.
constexpr ArchiveClassInfo kClasses[] = {
    {FormulaTree, "CFormulaTree", None, true, NODE_TYPE_NONE, L::Special, None, false},
    Plain(FormulaNode, "CFormulaNode", NODE_TYPE_NONE, None),
    Plain(Root, "CRootFormulaNode", NODE_TYPE_ROOT),
    // The symbol is made with its default constructor: no construct data.
    {Symbol, "CSymbolFormulaNode", FormulaNode, true, NODE_TYPE_SYMBOL, L::NodeBase, None, false},
    Plain(OpenBrace, "COpenBraceFormulaNode", NODE_TYPE_OPEN_BRACE),
    Plain(CloseBrace, "CCloseBraceFormulaNode", NODE_TYPE_CLOSE_BRACE),
    Plain(Row, "CRowFormulaNode", NODE_TYPE_ROW),
    Plain(Plus, "CPlusFormulaNode", NODE_TYPE_PLUS),
    Plain(Minus, "CMinusFormulaNode", NODE_TYPE_MINUS),
    Plain(Multiplication, "CMultiplicationFormulaNode", NODE_TYPE_MULTIPLICATION),
    Plain(Comma, "CCommaFormulaNode", NODE_TYPE_COMMA),
    Plain(Division, "CDivisionFormulaNode", NODE_TYPE_DIVISION),
    Plain(Superscript, "CSuperscriptFormulaNode", NODE_TYPE_NONE),
    Plain(Subscript, "CSubscriptFormulaNode", NODE_TYPE_SUBSCRIPT),
    Plain(PowerTo, "CPowerToFormulaNode", NODE_TYPE_POWER_TO, Superscript),
    Plain(NthRoot, "CNthRootFormulaNode", NODE_TYPE_NTH_ROOT),
    Plain(SquareRoot, "CSquareRootFormulaNode", NODE_TYPE_SQUARE_ROOT),
    Plain(Unification, "CUnificationFormulaNode", NODE_TYPE_UNIFICATION),
    Plain(Collection, "CCollectionFormulaNode", NODE_TYPE_COLLECTION),
    Plain(String, "CStringFormulaNode", NODE_TYPE_STRING),
    WithPart(EditString, "CEditStringFormulaNode", NODE_TYPE_EDIT_STRING, FormulaNode, L::TextLeaf,
             FormulaNode),
    WithPart(TextString, "CTextStringFormulaNode", NODE_TYPE_TEXT_STRING, EditString, L::TextLeaf,
             FormulaNode),
    Plain(Factorial, "CFactorialFormulaNode", NODE_TYPE_FACTORIAL),
    Plain(MultiOperation, "CMultiOperationFormulaNode", NODE_TYPE_NONE),
    Plain(Sum, "CSumFormulaNode", NODE_TYPE_SUM, MultiOperation),
    Plain(Product, "CProductFormulaNode", NODE_TYPE_PRODUCT, MultiOperation),
    Plain(Log, "CLogFormulaNode", NODE_TYPE_LOG),
    Plain(Modulus, "CModulusFormulaNode", NODE_TYPE_MODULUS),
    WithPart(Integral, "CIntegralFormulaNode", NODE_TYPE_INTEGRAL, FormulaNode, L::BasePart,
             FormulaNode),
    WithPart(Differencial, "CDifferencialFormulaNode", NODE_TYPE_DIFFERENCIAL, FormulaNode,
             L::BasePart, FormulaNode),
    Plain(Equation, "CEquationFormulaNode", NODE_TYPE_EQUATION, Symbol),
    WithPart(NumberType, "CNumberTypeFormulaNode", NODE_TYPE_NONE, FormulaNode, L::NumberType,
             FormulaNode),
    WithPart(RealResult, "CRealNumberTypeFormulaNode", NODE_TYPE_REAL_NUMBER_TYPE, NumberType,
             L::Result, NumberType),
    WithPart(IntegerResult, "CIntegerNumberTypeFormulaNode", NODE_TYPE_INTEGER_NUMBER_TYPE,
             NumberType, L::Result, NumberType),
    WithPart(RationalResult, "CRationalNumberTypeFormulaNode", NODE_TYPE_RATIONAL_NUMBER_TYPE,
             NumberType, L::Result, NumberType),
    WithPart(ComplexResult, "CComplexNumberTypeFormulaNode", NODE_TYPE_COMPLEX_NUMBER_TYPE,
             NumberType, L::Result, NumberType),
    WithPart(AutoResult, "CAutoAdvanceFormulaNode", NODE_TYPE_AUTO_ADVANCE, NumberType, L::Result,
             NumberType),
    WithPart(ResultsUnification, "CResultsUnificationFormulaNode", NODE_TYPE_RESULTS_UNIFICATION,
             Unification, L::BasePart, Unification),
    Plain(Assignment, "CAssignmentFormulaNode", NODE_TYPE_ASSIGNMENT, Symbol),
    Plain(Measure, "CMeasureFormulaNode", NODE_TYPE_MEASURE, Assignment),
    WithPart(Picture, "CPictureFormulaNode", NODE_TYPE_PICTURE, FormulaNode, L::Picture,
             FormulaNode),
    Value(RealCoeffMeasure, "CoeffMeasure<Real>"),
    Value(IntegerCoeffMeasure, "CoeffMeasure<Integer>"),
    Value(RationalCoeffMeasure, "CoeffMeasure<Rational>"),
    Value(ComplexCoeffMeasure, "CoeffMeasure<Complex>"),
    Value(RealParams, "RealResultTypeParams"),
    Value(IntegerParams, "IntegerResultTypeParams"),
    Value(RationalParams, "RationalResultTypeParams"),
    Value(ComplexParams, "ComplexResultTypeParams"),
    Value(Real, "Real"),
    Value(Integer, "Integer"),
    Value(Rational, "Rational"),
    Value(Complex, "Complex"),
    Value(CompoundMeasure, "CompoundNumberMeasure"),
    Value(MeasureVector, "std::vector<NumberMeasure>"),
    Value(NumberMeasure, "NumberMeasure"),
};

// FindArchiveClass checks an id against kArchiveClassCount and then indexes the table, so a
// shorter table would be read past its end.
static_assert(std::size(kClasses) == kArchiveClassCount);
// Exchanging the rows of Sum (24) and Product (25) would make this false at i = 24, where the id
// found would be 25.
constexpr bool InIdOrder() {
    for (std::size_t i = 0; i < std::size(kClasses); ++i)
        if (static_cast<std::size_t>(kClasses[i].id) != i)
            return false;
    return true;
}
static_assert(InIdOrder(), "a class's row is its id");

// The highest kind in the table sets the size of the kind lookup, so a class with a higher kind
// enlarges it without another edit.
constexpr FormulaNodeType kLastNodeType = [] {
    FormulaNodeType last = 0;
    for (const ArchiveClassInfo& info : kClasses)
        last = info.nodeType > last ? info.nodeType : last;
    return last;
}();

// The row of each node kind, -1 where no class makes the kind.
constexpr auto kRowByNodeType = [] {
    std::array<std::int8_t, kLastNodeType + 1> rows{};
    // Row 0 is the formula, so a zero left in a gap would pass for a real class.
    rows.fill(-1);
    // If two rows shared a kind, the later one would silently win. The narrow index type is enough
    // because the last row is 55.
    for (std::size_t i = 0; i < std::size(kClasses); ++i)
        if (kClasses[i].nodeType != NODE_TYPE_NONE)
            rows[static_cast<std::size_t>(kClasses[i].nodeType)] = static_cast<std::int8_t>(i);
    return rows;
}();

}  // namespace

std::span<const ArchiveClassInfo> ArchiveClasses() {
    return kClasses;
}

const ArchiveClassInfo* FindArchiveClass(ArchiveClass id) {
    // None is -1 and gives null, as does 56, the first number past the table.
    const auto index = static_cast<std::int16_t>(id);
    return index >= 0 && index < kArchiveClassCount ? &kClasses[index] : nullptr;
}

const ArchiveClassInfo* ArchiveClassOfNode(FormulaNodeType type) {
    // Both ends are tested before the kind becomes an index. A kind between them may still fall in
    // a gap, where the row is -1.
    if (type < 0 || type > kLastNodeType)
        return nullptr;
    const std::int8_t row = kRowByNodeType[static_cast<std::size_t>(type)];
    return row < 0 ? nullptr : &kClasses[row];
}

// Climbs the bases until it meets FormulaNode, which itself counts, or runs out. TextString goes
// to EditString, then to FormulaNode, and gives true; FormulaTree has the base None, for which the
// lookup returns null, and gives false. The loop ends because each row's base is None or a class
// with a lower id; a cycle among the bases would keep it running.
bool IsNodeClass(ArchiveClass id) {
    for (const ArchiveClassInfo* info = FindArchiveClass(id); info;
         info = FindArchiveClass(info->base))
        if (info->id == ArchiveClass::FormulaNode)
            return true;
    return false;
}

}  // namespace tq
