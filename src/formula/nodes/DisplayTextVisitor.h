#pragma once
// The display text of formula nodes: what the clipboard, the document's
// plain text and a formula's text conversion show, and what reads back into
// the same formula. A kind with a catalogue entry that has an output form
// writes that form, its rows' display texts as the arguments; the others
// their own form. One case per kind code, which reads the node as its
// kind's class; a kind whose engine and display texts are one form writes
// it through a TextSink, which both visitors hand it. A node in no case
// writes the plain form: the output form, else its rows' texts.

#include <cstdint>
#include <string>
#include <string_view>

namespace tq {

class CEquationFormulaNode;
class CFormulaNode;
class CMultiOperationFormulaNode;
class CRadicalFormulaNode;
class NodeRow;

class DisplayTextVisitor {
public:
    explicit DisplayTextVisitor(std::u16string& out) : out_(out) {}

    // The node's text. `index` is the node's running index in its row, or
    // null; a kind that takes in the elements after it (a mixed number's
    // fraction, a function power's bracket) advances it past them.
    void Visit(const CFormulaNode& node, std::int32_t* index);
    // The row's elements in order, joined by `separator`.
    void VisitRow(const NodeRow* row, std::u16string_view separator = u"");

private:
    // The catalogue's output form of the node's kind, its rows as the
    // arguments; false when the kind's entry has none.
    bool OutputForm(const CFormulaNode& node);
    void EditText(const CFormulaNode& node, std::int32_t* index);
    void Bracket(const CFormulaNode& node);
    void Fraction(const CFormulaNode& node);
    void Radical(const CRadicalFormulaNode& radical);
    void MultiOperation(const CMultiOperationFormulaNode& operation);
    void Equation(const CEquationFormulaNode& equation);

    std::u16string& out_;
};

// The node's display text appended to `out`; nothing with a null `out`.
void AppendDisplayText(const CFormulaNode& node, std::u16string* out, std::int32_t* index);
// The elements' display texts in order, joined by `separator`.
std::u16string RowToText(const NodeRow* row, std::u16string_view separator = u"");

}  // namespace tq
