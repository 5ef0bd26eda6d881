#include "formula/nodes/DisplayTextVisitor.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "catalogue/CNodeSymbols.h"
#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeKindCast.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/NodeTree.h"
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
#include "formula/nodes/kinds/CSymbolFormulaNode.h"
#include "formula/nodes/kinds/StructureParts.h"

namespace tq {

namespace {

// The kind's catalogue entry when it has an output form: an entry without
// one would leave nothing of the node's content, so it counts as none.
const NodeSymbol* OutputFormEntry(const CFormulaNode& node) {
    CNodeSymbols* catalogue = node.GetTree() ? node.GetTree()->GetCatalogue() : nullptr;
    const NodeSymbol* entry = catalogue ? catalogue->FindByKind(node.GetType()) : nullptr;
    return entry && !entry->OutputForm().empty() ? entry : nullptr;
}

// The entry's output form with the arguments put in at their places
// (position, argument); an argument past the texts is left out.
std::u16string FilledForm(const NodeSymbol& entry,
                          std::vector<std::pair<std::int32_t, std::int32_t>> places,
                          const std::vector<std::u16string>& arguments) {
    // From the last position back, so the earlier ones stay valid.
    std::sort(places.begin(), places.end(), std::greater<>());
    std::u16string result = entry.OutputFormCompact();
    for (const auto& [position, argument] : places) {
        if (argument >= static_cast<std::int32_t>(arguments.size()))
            continue;
        const std::size_t at = std::min(static_cast<std::size_t>(position), result.size());
        result.insert(at, arguments[static_cast<std::size_t>(argument)]);
    }
    return result;
}

// Digits alone: what the engine takes for a whole number written out.
bool IsWholeNumeral(std::u16string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The text of a row that holds one editable word; empty otherwise.
std::u16string_view SoleWord(const NodeRow* row) {
    if (!row || row->GetCount() != 1 || row->GetAt(0)->GetType() != NODE_TYPE_EDIT_STRING)
        return {};
    return row->GetAt(0)->GetText();
}

// A part of one element stands alone: a word, or a structure that writes
// itself as one call; a fraction in it or several elements are bracketed.
std::u16string FractionPart(const NodeRow* row) {
    const std::u16string text = RowToText(row);
    const bool single =
        row && row->GetCount() == 1 && row->GetAt(0)->GetType() != NODE_TYPE_DIVISION;
    return single ? text : u"(" + text + u")";
}

// Signs between operands, and what stands for no operand at all (free
// text, whose engine text is empty).
bool IsSign(FormulaNodeType type) {
    switch (type) {
        case NODE_TYPE_PLUS:
        case NODE_TYPE_MINUS:
        case NODE_TYPE_MULTIPLICATION:
        case NODE_TYPE_COMMA:
        case NODE_TYPE_EQUATION:
        case NODE_TYPE_ASSIGNMENT:
        case NODE_TYPE_MEASURE:
        case NODE_TYPE_TEXT_STRING:
            return true;
        default:
            return false;
    }
}

}  // namespace

void DisplayTextVisitor::Visit(const CFormulaNode& node, std::int32_t* index) {
    TextSink sink(&out_);
    switch (node.GetType()) {
        // A sign or an operator: the output form, else its own text.
        case NODE_TYPE_ROW:
        case NODE_TYPE_PLUS:
        case NODE_TYPE_MINUS:
        case NODE_TYPE_MULTIPLICATION:
        case NODE_TYPE_COMMA:
            if (!NodeAs<CRowFormulaNode>(node))
                break;
            if (!OutputForm(node))
                out_ += node.GetText();
            return;
        case NODE_TYPE_STRING:
            if (!NodeAs<CStringFormulaNode>(node))
                break;
            out_ += node.GetText();
            return;
        case NODE_TYPE_EDIT_STRING:
        case NODE_TYPE_TEXT_STRING:
            if (!NodeAs<CEditStringFormulaNode>(node))
                break;
            EditText(node, index);
            return;
        case NODE_TYPE_OPEN_BRACE:
        case NODE_TYPE_CLOSE_BRACE:
            if (!NodeAs<CBraceFormulaNode>(node))
                break;
            Bracket(node);
            return;
        case NODE_TYPE_DIVISION:
            if (!NodeAs<CDivisionFormulaNode>(node))
                break;
            Fraction(node);
            return;
        case NODE_TYPE_POWER_TO:
            if (const auto* power = NodeAs<CPowerToFormulaNode>(node)) {
                if (!OutputForm(node))
                    power->WriteText(sink, index);
                return;
            }
            break;
        case NODE_TYPE_SUBSCRIPT:
            if (const auto* subscript = NodeAs<CSubscriptFormulaNode>(node)) {
                if (!OutputForm(node))
                    subscript->WriteText(sink, index);
                return;
            }
            break;
        case NODE_TYPE_SQUARE_ROOT:
        case NODE_TYPE_NTH_ROOT:
            if (const auto* radical = NodeAs<CRadicalFormulaNode>(node)) {
                if (!OutputForm(node))
                    Radical(*radical);
                return;
            }
            break;
        case NODE_TYPE_FACTORIAL:
            if (const auto* factorial = NodeAs<CFactorialFormulaNode>(node)) {
                if (!OutputForm(node))
                    factorial->WriteText(sink);
                return;
            }
            break;
        case NODE_TYPE_MODULUS:
            if (const auto* modulus = NodeAs<CModulusFormulaNode>(node)) {
                if (!OutputForm(node))
                    modulus->WriteText(sink);
                return;
            }
            break;
        case NODE_TYPE_INTEGRAL:
            if (const auto* integral = NodeAs<CIntegralFormulaNode>(node)) {
                if (!OutputForm(node))
                    integral->WriteText(sink);
                return;
            }
            break;
        case NODE_TYPE_DIFFERENCIAL:
            if (const auto* derivative = NodeAs<CDifferencialFormulaNode>(node)) {
                if (!OutputForm(node))
                    derivative->WriteText(sink);
                return;
            }
            break;
        // The results' texts joined by ";"; a group's rows, each row's
        // elements apart.
        case NODE_TYPE_RESULTS_UNIFICATION:
            if (const auto* results = NodeAs<CResultsUnificationFormulaNode>(node)) {
                VisitRow(results->GetElementRow(), u";");
                return;
            }
            break;
        case NODE_TYPE_COLLECTION:
        case NODE_TYPE_UNIFICATION:
        case NODE_TYPE_LOG:
            if (!NodeAs<CCollectionFormulaNode>(node))
                break;
            for (const auto& row : node.GetRows())
                VisitRow(row.get(), u" ");
            return;
        case NODE_TYPE_SUM:
        case NODE_TYPE_PRODUCT:
            if (const auto* operation = NodeAs<CMultiOperationFormulaNode>(node)) {
                MultiOperation(*operation);
                return;
            }
            break;
        case NODE_TYPE_EQUATION:
            if (const auto* equation = NodeAs<CEquationFormulaNode>(node)) {
                if (!OutputForm(node))
                    Equation(*equation);
                return;
            }
            break;
        // The plain form: the output form, else the rows' texts one after
        // the other.
        case NODE_TYPE_ROOT:
        case NODE_TYPE_SYMBOL:
        case NODE_TYPE_PICTURE:
        case NODE_TYPE_ASSIGNMENT:
        case NODE_TYPE_MEASURE:
        case NODE_TYPE_INTEGER_NUMBER_TYPE:
        case NODE_TYPE_REAL_NUMBER_TYPE:
        case NODE_TYPE_RATIONAL_NUMBER_TYPE:
        case NODE_TYPE_COMPLEX_NUMBER_TYPE:
        case NODE_TYPE_AUTO_ADVANCE:
        default:
            break;
    }
    if (OutputForm(node))
        return;
    for (const auto& row : node.GetRows())
        VisitRow(row.get());
}

void DisplayTextVisitor::VisitRow(const NodeRow* row, std::u16string_view separator) {
    out_ += RowToText(row, separator);
}

bool DisplayTextVisitor::OutputForm(const CFormulaNode& node) {
    const NodeSymbol* entry = OutputFormEntry(node);
    if (!entry)
        return false;
    std::vector<std::u16string> rowTexts;
    for (const auto& row : node.GetRows())
        rowTexts.push_back(RowToText(row.get()));
    std::vector<std::pair<std::int32_t, std::int32_t>> places;  // position, argument
    for (std::int32_t argument = 0;; ++argument) {
        const std::int32_t position = entry->GetOutputArgumentPos(argument);
        if (position < 0)
            break;
        places.emplace_back(position, argument);
    }
    out_ += FilledForm(*entry, std::move(places), rowTexts);
    return true;
}

void DisplayTextVisitor::EditText(const CFormulaNode& node, std::int32_t* index) {
    const NodeRow* row = nullptr;
    const std::int32_t at = IndexInRow(node, index, &row);
    const CFormulaNode* next = row ? row->GetAt(at + 1) : nullptr;
    // A mixed number to the engine (whole numbers written out, the
    // fraction's too) is a sum to anyone else; any other word before a
    // fraction multiplies it, which the row writes.
    if (next && next->GetType() == NODE_TYPE_DIVISION && IsWholeNumeral(node.GetText()) &&
        IsWholeNumeral(SoleWord(next->GetRows().GetAt(0))) &&
        IsWholeNumeral(SoleWord(next->GetRows().GetAt(1)))) {
        std::u16string fraction;
        std::int32_t following = at + 1;
        DisplayTextVisitor(fraction).Visit(*next, &following);
        out_ += u"(" + node.GetText() + u"+" + fraction + u")";
        if (index)
            *index = following;
        return;
    }
    out_ += node.GetText();
}

void DisplayTextVisitor::Bracket(const CFormulaNode& node) {
    // An opening bracket writes its content after it, a closing one before.
    const bool close = node.GetType() == NODE_TYPE_CLOSE_BRACE;
    if (!close)
        out_ += node.GetText();
    VisitRow(node.GetRows().GetAt(0));
    if (close)
        out_ += node.GetText();
}

void DisplayTextVisitor::Fraction(const CFormulaNode& node) {
    out_ += FractionPart(node.GetRows().GetAt(0)) + u"/" + FractionPart(node.GetRows().GetAt(1));
}

void DisplayTextVisitor::Radical(const CRadicalFormulaNode& radical) {
    std::u16string arguments = RowToText(radical.GetRadicandRow());
    if (radical.HasIndex())
        arguments += u"," + RowToText(radical.GetRows().GetAt(0));
    out_ += radical.GetFunctionName() + u"(" + arguments + u")";
}

void DisplayTextVisitor::MultiOperation(const CMultiOperationFormulaNode& operation) {
    const CAssignmentFormulaNode* limit = operation.GetLowerLimit();
    const NodeSymbol* entry = OutputFormEntry(operation);
    if (!entry || !limit) {
        for (const auto& row : operation.GetRows())
            VisitRow(row.get());
        return;
    }
    // The limit's name and start, the end and the body are the form's
    // arguments, each where the form has a place for it.
    const std::vector<std::u16string> arguments = {
        RowToText(limit->GetNameRow()), RowToText(limit->GetExpressionRow()),
        RowToText(operation.GetUpperLimitRow()), RowToText(operation.GetBodyRow())};
    std::vector<std::pair<std::int32_t, std::int32_t>> places;  // position, argument
    for (std::int32_t argument = 0; argument < 4; ++argument) {
        const std::int32_t position = entry->GetOutputArgumentPos(argument);
        if (position >= 0)
            places.emplace_back(position, argument);
    }
    out_ += FilledForm(*entry, std::move(places), arguments);
}

void DisplayTextVisitor::Equation(const CEquationFormulaNode& equation) {
    // The left side, " = " and the results as shown, as a person writes a
    // calculation down.
    out_ += RowToText(equation.GetLeftRow()) + u" = " + RowToText(equation.GetResultsRow());
}

void AppendDisplayText(const CFormulaNode& node, std::u16string* out, std::int32_t* index) {
    if (out)
        DisplayTextVisitor(*out).Visit(node, index);
}

std::u16string RowToText(const NodeRow* row, std::u16string_view separator) {
    std::u16string text;
    if (!row)
        return text;
    DisplayTextVisitor visitor(text);
    // Two operands side by side are a product to the engine: the text says
    // so, or the words would run together ("3/4h" reads as 3 over 4h). A
    // fraction after a factor keeps its grouping in brackets (a*(b/c)),
    // which the engine's left-to-right products and quotients would change.
    // Parts joined by a separator (a result's) are shown, not read back.
    const CFormulaNode* previous = nullptr;
    for (std::int32_t j = 0; j < row->GetCount(); ++j) {
        const CFormulaNode& element = *row->GetAt(j);
        if (j > 0)
            text += separator;
        const bool operands = separator.empty() && previous && !IsSign(previous->GetType()) &&
                              !IsSign(element.GetType()) &&
                              element.GetType() != NODE_TYPE_CLOSE_BRACE;
        // Only where the text would read otherwise: a fraction's ends, and
        // two words, which would run together. Other neighbours (2(x+1),
        // (y!)x) read back as they stand.
        const bool joined =
            operands &&
            (previous->GetType() == NODE_TYPE_DIVISION || element.GetType() == NODE_TYPE_DIVISION ||
             (IsEditText(previous->GetType()) && IsEditText(element.GetType())));
        if (joined) {
            // A word's trailing blank is no part of the maths.
            while (!text.empty() && text.back() == u' ')
                text.pop_back();
            text += u"*";
        }
        const bool grouped = separator.empty() && previous &&
                             element.GetType() == NODE_TYPE_DIVISION &&
                             (joined || previous->GetType() == NODE_TYPE_MULTIPLICATION);
        if (grouped)
            text += u"(";
        visitor.Visit(element, &j);
        if (grouped)
            text += u")";
        previous = row->GetAt(j);
    }
    return text;
}

}  // namespace tq
