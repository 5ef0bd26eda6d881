/*
 * Writes a formula tree as the engine's text by recursion: Visit chooses a form from the node's
 * type code, and VisitRow runs Visit over the rows inside that form. Everything goes to the one
 * ParserString the visitor refers to, so the order of the calls is the order of the text. The
 * running index of a row is shared by pointer between VisitRow and the element being visited,
 * which lets an element write its successors and have the loop skip them. The two free functions
 * at the end wrap a temporary visitor.
 */
#include "formula/nodes/EngineTextVisitor.h"

#include "engine/ParserString.h"
#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeKindCast.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/kinds/CAssignmentFormulaNodes.h"
#include "formula/nodes/kinds/CBraceFormulaNodes.h"
#include "formula/nodes/kinds/CCalculusFormulaNodes.h"
#include "formula/nodes/kinds/CCollectionFormulaNodes.h"
#include "formula/nodes/kinds/CDivisionFormulaNode.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/kinds/CFactorialModulusFormulaNodes.h"
#include "formula/nodes/kinds/CMultiOperationFormulaNodes.h"
#include "formula/nodes/kinds/CRadicalFormulaNodes.h"
#include "formula/nodes/kinds/CScriptFormulaNodes.h"
#include "formula/nodes/kinds/StructureParts.h"

namespace tq {

// A type code alone does not choose the form: the node must also be of the kind's class. Where
// NodeAs gives null, the case breaks out of the switch and the node's own text is written instead.
void EngineTextVisitor::Visit(const CFormulaNode& node, std::int32_t* index) {
    // Carries this node's id into the WriteText of the kinds that write themselves; the forms
    // spelled out here pass the id with each Append.
    TextSink sink(&out_, node.GetNodeId());
    switch (node.GetType()) {
        // A sign, a name, a number's holder and the root: the plain form,
        // their own text.
        case NODE_TYPE_ROOT:
        case NODE_TYPE_ROW:
        case NODE_TYPE_SYMBOL:
        case NODE_TYPE_PLUS:
        case NODE_TYPE_MINUS:
        case NODE_TYPE_MULTIPLICATION:
        case NODE_TYPE_COMMA:
        case NODE_TYPE_STRING:
        case NODE_TYPE_PICTURE:
        case NODE_TYPE_INTEGER_NUMBER_TYPE:
        case NODE_TYPE_REAL_NUMBER_TYPE:
        case NODE_TYPE_RATIONAL_NUMBER_TYPE:
        case NODE_TYPE_COMPLEX_NUMBER_TYPE:
        case NODE_TYPE_AUTO_ADVANCE:
            break;
        case NODE_TYPE_OPEN_BRACE:
        case NODE_TYPE_CLOSE_BRACE:
            if (!NodeAs<CBraceFormulaNode>(node))
                break;
            Bracket(node);
            return;
        case NODE_TYPE_EDIT_STRING:
            if (!NodeAs<CEditStringFormulaNode>(node))
                break;
            EditText(node, index);
            return;
        // Free text is no part of the maths.
        case NODE_TYPE_TEXT_STRING:
            if (!NodeAs<CTextStringFormulaNode>(node))
                break;
            // Returns rather than breaks: a break would reach the last line and append the text
            // after all.
            return;
        case NODE_TYPE_DIVISION:
            if (!NodeAs<CDivisionFormulaNode>(node))
                break;
            // The inner brackets keep each part whole and the outer pair makes the fraction one
            // operand: 1 over 3 gives "(( 1 ) / ( 3 ))", the blanks coming from the edit strings.
            out_.Append(u"((", node.GetNodeId());
            VisitRow(node.GetRows().GetAt(0));
            out_.Append(u") / (", node.GetNodeId());
            VisitRow(node.GetRows().GetAt(1));
            out_.Append(u"))", node.GetNodeId());
            return;
        case NODE_TYPE_POWER_TO:
            if (const auto* power = NodeAs<CPowerToFormulaNode>(node)) {
                // The index goes along so that the power can move it past elements it writes
                // itself; without that VisitRow would write them a second time.
                power->WriteText(sink, index);
                return;
            }
            break;
        case NODE_TYPE_SUBSCRIPT:
            if (const auto* subscript = NodeAs<CSubscriptFormulaNode>(node)) {
                subscript->WriteText(sink, index);
                return;
            }
            break;
        case NODE_TYPE_SQUARE_ROOT:
        case NODE_TYPE_NTH_ROOT:
            if (const auto* radical = NodeAs<CRadicalFormulaNode>(node)) {
                Radical(*radical);
                return;
            }
            break;
        case NODE_TYPE_FACTORIAL:
            if (const auto* factorial = NodeAs<CFactorialFormulaNode>(node)) {
                factorial->WriteText(sink);
                return;
            }
            break;
        case NODE_TYPE_MODULUS:
            if (const auto* modulus = NodeAs<CModulusFormulaNode>(node)) {
                modulus->WriteText(sink);
                return;
            }
            break;
        // The elements alone.
        case NODE_TYPE_COLLECTION:
        case NODE_TYPE_UNIFICATION:
        case NODE_TYPE_LOG:
        case NODE_TYPE_RESULTS_UNIFICATION:
            if (const auto* collection = NodeAs<CCollectionFormulaNode>(node)) {
                // No brackets or separators are added here, so the surrounding text must supply
                // any grouping the elements need.
                VisitRow(collection->GetElementRow());
                return;
            }
            break;
        case NODE_TYPE_INTEGRAL:
            if (const auto* integral = NodeAs<CIntegralFormulaNode>(node)) {
                integral->WriteText(sink);
                return;
            }
            break;
        case NODE_TYPE_DIFFERENCIAL:
            if (const auto* derivative = NodeAs<CDifferencialFormulaNode>(node)) {
                derivative->WriteText(sink);
                return;
            }
            break;
        // Inside another part's text: the value a definition stands for, or
        // an equation's left side, in brackets.
        case NODE_TYPE_ASSIGNMENT:
        case NODE_TYPE_MEASURE:
            if (const auto* definition = NodeAs<CAssignmentFormulaNode>(node)) {
                // Only the value's row is written; the name being defined does not appear in the
                // text.
                Bracketed(node, definition->GetExpressionRow());
                return;
            }
            break;
        case NODE_TYPE_EQUATION:
            if (const auto* equation = NodeAs<CEquationFormulaNode>(node)) {
                Bracketed(node, equation->GetLeftRow());
                return;
            }
            break;
        case NODE_TYPE_SUM:
        case NODE_TYPE_PRODUCT:
            if (const auto* operation = NodeAs<CMultiOperationFormulaNode>(node)) {
                MultiOperation(*operation);
                return;
            }
            break;
        default:
            break;
    }
    // Reached by the plain kinds, by codes without a case and by nodes whose class did not match
    // their code; a case that wrote its form has returned before this.
    out_.Append(node.GetText(), node.GetNodeId());
}

// A null row writes nothing, so callers pass optional rows unchecked.
void EngineTextVisitor::VisitRow(const NodeRow* row) {
    if (!row)
        return;
    // Visit gets the address of the loop's own counter: an element that sets it to the last
    // position it consumed makes the loop go on with the one after.
    for (std::int32_t j = 0; j < row->GetCount(); ++j)
        Visit(*row->GetAt(j), &j);
}

void EngineTextVisitor::EditText(const CFormulaNode& node, std::int32_t* index) {
    const std::int32_t id = node.GetNodeId();
    // An empty placeholder is written as empty brackets, and before any look at its neighbour, so
    // it never joins a following fraction as a mixed number.
    if (node.IsEmptyPlaceholder()) {
        out_.Append(u" () ", id);
        return;
    }
    const NodeRow* row = nullptr;
    const std::int32_t at = IndexInRow(node, index, &row);
    const CFormulaNode* next = row ? row->GetAt(at + 1) : nullptr;
    if (next && next->GetType() == NODE_TYPE_DIVISION) {
        // A whole number before a fraction is a mixed number: their sum.
        out_.Append(u" ( ", id);
        out_.Append(node.GetText(), id);
        // A separate counter for the fraction, starting at its position, so that anything it
        // consumed in turn would be passed on too. With the number at 0 and the fraction at 1, the
        // caller's index becomes 1 and VisitRow's increment goes on to 2. For 2 before 1 over 3
        // the text is " ( 2(( 1 ) / ( 3 )) )".
        std::int32_t following = at + 1;
        Visit(*next, &following);
        out_.Append(u" )", id);
        if (index)
            *index = following;
        return;
    }
    // The blanks keep the text apart from whatever its neighbours append.
    out_.Append(u" ", id);
    out_.Append(node.GetText(), id);
    out_.Append(u" ", id);
}

void EngineTextVisitor::Bracket(const CFormulaNode& node) {
    // An opening bracket writes its content after it, a closing one before.
    const bool close = node.GetType() == NODE_TYPE_CLOSE_BRACE;
    if (!close)
        out_.Append(u"[", node.GetNodeId());
    // Both kinds of bracket keep their content in row 0; only the side on which the sign is
    // written differs.
    VisitRow(node.GetRows().GetAt(0));
    if (close)
        out_.Append(u"]", node.GetNodeId());
}

// The radicand comes first and the index second, though the index is row 0 of a radical that has
// one. With a function name F, radicand 8 and index 3 the text is "(F( 8 , 3 ))".
void EngineTextVisitor::Radical(const CRadicalFormulaNode& radical) {
    const std::int32_t id = radical.GetNodeId();
    out_.Append(u"(" + radical.GetFunctionName() + u"(", id);
    VisitRow(radical.GetRadicandRow());
    if (radical.HasIndex()) {
        out_.Append(u",", id);
        VisitRow(radical.GetRows().GetAt(0));
    }
    out_.Append(u"))", id);
}

void EngineTextVisitor::MultiOperation(const CMultiOperationFormulaNode& operation) {
    const CAssignmentFormulaNode* limit = operation.GetLowerLimit();
    const std::int32_t id = operation.GetNodeId();
    out_.Append(u"(" + operation.GetText() + u"(", id);
    // Without a lower limit the name and the start value stay empty, but the commas and brackets
    // are still written, so the upper limit and the body keep their places as third and fourth
    // arguments.
    VisitRow(limit ? limit->GetNameRow() : nullptr);
    out_.Append(u", (", id);
    VisitRow(limit ? limit->GetExpressionRow() : nullptr);
    out_.Append(u"), (", id);
    VisitRow(operation.GetUpperLimitRow());
    out_.Append(u"), (", id);
    VisitRow(operation.GetBodyRow());
    // Closes, in order, the body's bracket, the argument list and the outer pair.
    out_.Append(u")))", id);
}

void EngineTextVisitor::Bracketed(const CFormulaNode& node, const NodeRow* row) {
    out_.Append(u"(", node.GetNodeId());
    VisitRow(row);
    out_.Append(u")", node.GetNodeId());
}

// Appends after what `out` already holds; the index may be null, and then the caller is not told
// of consumed elements.
void AppendEngineText(const CFormulaNode& node, ParserString* out, std::int32_t* index) {
    if (out)
        EngineTextVisitor(*out).Visit(node, index);
}

void RowToParserString(const NodeRow* row, ParserString* out) {
    if (out)
        EngineTextVisitor(*out).VisitRow(row);
}

}  // namespace tq
