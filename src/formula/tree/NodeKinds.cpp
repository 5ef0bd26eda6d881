/*
 * Builds a constant table with one row for each node kind, and from it a second table that turns a
 * type code into a row number. Small function templates give every row plain function pointers of
 * the same signatures, whatever class stands behind them. The code index, its size and the check
 * for repeated codes are all computed from the rows by the compiler, so a new row needs no second
 * entry here. At run time nothing is built or changed: a lookup is a range test and two array
 * reads.
 */
#include "formula/tree/NodeKinds.h"

#include <array>

#include "formula/nodes/edit/TextTyping.h"
#include "formula/nodes/kinds/CAssignmentFormulaNodes.h"
#include "formula/nodes/kinds/CBraceFormulaNodes.h"
#include "formula/nodes/kinds/CCalculusFormulaNodes.h"
#include "formula/nodes/kinds/CCollectionFormulaNodes.h"
#include "formula/nodes/kinds/CDivisionFormulaNode.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/kinds/CFactorialModulusFormulaNodes.h"
#include "formula/nodes/kinds/CMultiOperationFormulaNodes.h"
#include "formula/nodes/kinds/COperatorFormulaNodes.h"
#include "formula/nodes/kinds/CPictureFormulaNode.h"
#include "formula/nodes/kinds/CRadicalFormulaNodes.h"
#include "formula/nodes/kinds/CRootFormulaNode.h"
#include "formula/nodes/kinds/CScriptFormulaNodes.h"
#include "formula/nodes/kinds/CSymbolFormulaNode.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"

namespace tq {

namespace {

// The address of an instantiation is an ordinary function pointer, which a constant row can hold
// where a constructor's address cannot be taken. The result converts to the base pointer, so all
// kinds share one signature.
template <typename Kind>
std::unique_ptr<CFormulaNode> Make() {
    return std::make_unique<Kind>();
}

template <typename Kind>
std::unique_ptr<CFormulaNode> MakeIn(NodeTree* tree, std::int32_t sizeLevel) {
    return std::make_unique<Kind>(tree, sizeLevel);
}

// The helpers name a row's shape: a kind inserted by its code, one that
// comes only from typing, conversion or a document, and one that stands only
// where its own kind puts it.
template <typename Kind>
constexpr NodeKind Inserted(FormulaNodeType type, InsertByTypeOperation insert) {
    return {type, &Make<Kind>, &MakeIn<Kind>, insert, KindPlacement::AnyRow};
}
template <typename Kind>
constexpr NodeKind NotInserted(FormulaNodeType type) {
    return {type, &Make<Kind>, &MakeIn<Kind>, nullptr, KindPlacement::AnyRow};
}
template <typename Kind>
constexpr NodeKind OnlyInItsOwner(FormulaNodeType type) {
    // The placement matters only for rows that list no kinds: Allowed in the shape check then
    // refuses this kind. A row that lists its kinds may still name this one, which is how an owner
    // takes it.
    return {type, &Make<Kind>, &MakeIn<Kind>, nullptr, KindPlacement::OnlyItsOwner};
}

// The insert operations that take more than the caret's place.
template <FormulaNodeType Type>
std::unique_ptr<CFormulaNode> Operator(FormulaCaret* caret, CFormulaNode** newNode,
                                       CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    // The type is a template argument because a plain function pointer carries no state: each
    // operator gets a function of its own that fits InsertByTypeOperation and passes its code on.
    return InsertOperator(Type, caret, newNode, oldParent, snapshot);
}
std::unique_ptr<CFormulaNode> EmptyText(FormulaCaret* caret, CFormulaNode** newNode,
                                        CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    return InsertTextStringText(caret, newNode, oldParent, snapshot, u"");
}
std::unique_ptr<CFormulaNode> EmptyPower(FormulaCaret* caret, CFormulaNode** newNode,
                                         CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    return InsertPower(caret, newNode, oldParent, snapshot, u"");
}
// By type a picture comes without an image.
std::unique_ptr<CFormulaNode> EmptyPicture(FormulaCaret* caret, CFormulaNode** newNode,
                                           CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    return InsertPicture(caret, newNode, oldParent, snapshot, nullptr);
}
std::unique_ptr<CFormulaNode> EquationAtCaret(FormulaCaret* caret, CFormulaNode** newNode,
                                              CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    return InsertEquation(caret, newNode, oldParent, snapshot, false);
}

// The order of the rows is what a caller of NodeKinds() indexes by, so moving a row changes which
// kind a given index picks. Lookup by code does not depend on the order, as the index below is
// derived from it.
constexpr NodeKind kKinds[] = {
    OnlyInItsOwner<CRootFormulaNode>(NODE_TYPE_ROOT),
    NotInserted<CRowFormulaNode>(NODE_TYPE_ROW),
    NotInserted<CSymbolFormulaNode>(NODE_TYPE_SYMBOL),
    Inserted<CPlusFormulaNode>(NODE_TYPE_PLUS, &Operator<NODE_TYPE_PLUS>),
    Inserted<CMinusFormulaNode>(NODE_TYPE_MINUS, &Operator<NODE_TYPE_MINUS>),
    Inserted<CMultiplicationFormulaNode>(NODE_TYPE_MULTIPLICATION,
                                         &Operator<NODE_TYPE_MULTIPLICATION>),
    Inserted<CCommaFormulaNode>(NODE_TYPE_COMMA, &Operator<NODE_TYPE_COMMA>),
    Inserted<COpenBraceFormulaNode>(NODE_TYPE_OPEN_BRACE, &InsertOpenBrace),
    Inserted<CCloseBraceFormulaNode>(NODE_TYPE_CLOSE_BRACE, &InsertCloseBrace),
    NotInserted<CStringFormulaNode>(NODE_TYPE_STRING),
    NotInserted<CEditStringFormulaNode>(NODE_TYPE_EDIT_STRING),
    Inserted<CTextStringFormulaNode>(NODE_TYPE_TEXT_STRING, &EmptyText),
    Inserted<CDivisionFormulaNode>(NODE_TYPE_DIVISION, &InsertDivision),
    Inserted<CPowerToFormulaNode>(NODE_TYPE_POWER_TO, &EmptyPower),
    Inserted<CSubscriptFormulaNode>(NODE_TYPE_SUBSCRIPT, &InsertSubscript),
    Inserted<CSquareRootFormulaNode>(NODE_TYPE_SQUARE_ROOT, &InsertSquareRoot),
    Inserted<CNthRootFormulaNode>(NODE_TYPE_NTH_ROOT, &InsertNthRoot),
    Inserted<CFactorialFormulaNode>(NODE_TYPE_FACTORIAL, &InsertFactorial),
    Inserted<CModulusFormulaNode>(NODE_TYPE_MODULUS, &InsertModulus),
    NotInserted<CCollectionFormulaNode>(NODE_TYPE_COLLECTION),
    NotInserted<CUnificationFormulaNode>(NODE_TYPE_UNIFICATION),
    Inserted<CLogFormulaNode>(NODE_TYPE_LOG, &InsertLog),
    Inserted<CIntegralFormulaNode>(NODE_TYPE_INTEGRAL, &InsertIntegral),
    Inserted<CDifferencialFormulaNode>(NODE_TYPE_DIFFERENCIAL, &InsertDifferential),
    Inserted<CPictureFormulaNode>(NODE_TYPE_PICTURE, &EmptyPicture),
    Inserted<CAssignmentFormulaNode>(NODE_TYPE_ASSIGNMENT, &InsertAssignment),
    Inserted<CMeasureFormulaNode>(NODE_TYPE_MEASURE, &InsertMeasure),
    Inserted<CSumFormulaNode>(NODE_TYPE_SUM, &InsertSum),
    Inserted<CProductFormulaNode>(NODE_TYPE_PRODUCT, &InsertProduct),
    Inserted<CEquationFormulaNode>(NODE_TYPE_EQUATION, &EquationAtCaret),
    // Results live only in an equation's results list, and the list only in
    // its equation.
    OnlyInItsOwner<CResultsUnificationFormulaNode>(NODE_TYPE_RESULTS_UNIFICATION),
    OnlyInItsOwner<CIntegerNumberTypeFormulaNode>(NODE_TYPE_INTEGER_NUMBER_TYPE),
    OnlyInItsOwner<CRealNumberTypeFormulaNode>(NODE_TYPE_REAL_NUMBER_TYPE),
    OnlyInItsOwner<CRationalNumberTypeFormulaNode>(NODE_TYPE_RATIONAL_NUMBER_TYPE),
    OnlyInItsOwner<CComplexNumberTypeFormulaNode>(NODE_TYPE_COMPLEX_NUMBER_TYPE),
    OnlyInItsOwner<CAutoAdvanceFormulaNode>(NODE_TYPE_AUTO_ADVANCE),
};

// The largest code in the table, which sizes the index. With codes 0, 3 and 7 it is 7, and the
// index gets eight entries, 0 to 7.
constexpr FormulaNodeType kLastCode = [] {
    FormulaNodeType last = 0;
    for (const NodeKind& kind : kKinds)
        last = kind.type > last ? kind.type : last;
    return last;
}();
// Compares each pair of rows once. With a code in two rows, the later row would overwrite the
// earlier one in the index, and the earlier kind could no longer be found by its code.
constexpr bool EachCodeOnce() {
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        for (std::size_t j = i + 1; j < std::size(kKinds); ++j)
            if (kKinds[i].type == kKinds[j].type)
                return false;
    return true;
}
static_assert(EachCodeOnce(), "a type code names one kind");
// The index stores row numbers in signed bytes, with -1 kept for gaps. At 127 rows the last number
// is 126, still within the byte's range.
static_assert(std::size(kKinds) <= 127, "indices fit the index table");

// The table's index of each code, -1 for a code no kind has.
constexpr auto kIndexByCode = [] {
    std::array<std::int8_t, kLastCode + 1> index{};
    // The gaps must be filled first: a zero left there would be a valid row number and make an
    // unused code name the first row, the root kind.
    index.fill(-1);
    // A negative code in a row would fall outside the array here, which a constant expression does
    // not allow, so the build stops instead.
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        index[static_cast<std::size_t>(kKinds[i].type)] = static_cast<std::int8_t>(i);
    return index;
}();

}  // namespace

std::span<const NodeKind> NodeKinds() {
    return kKinds;
}

const NodeKind* FindNodeKind(FormulaNodeType type) {
    // Tested before the cast below, which would turn a negative code into a huge subscript. With a
    // last code of 7, both -1 and 8 return null here, while an unused 5 passes and is caught by
    // its -1 entry.
    if (type < 0 || type > kLastCode)
        return nullptr;
    const std::int8_t index = kIndexByCode[static_cast<std::size_t>(type)];
    // The pointer leads into the constant table, so it stays valid for the whole run and callers
    // never free it.
    return index < 0 ? nullptr : &kKinds[index];
}

}  // namespace tq
