#pragma once
// The engine text of formula nodes: each kind's linear form in the engine's
// syntax, every character tagged with the id of the node that made it, so
// that what the engine reports points back at a node. One case per kind
// code, which reads the node as its kind's class; a kind whose engine and
// display texts are one form writes it through a TextSink, which both
// visitors hand it. A node in no case writes its own text.

#include <cstdint>

namespace tq {

class CFormulaNode;
class CMultiOperationFormulaNode;
class CRadicalFormulaNode;
class NodeRow;
class ParserString;

class EngineTextVisitor {
public:
    explicit EngineTextVisitor(ParserString& out) : out_(out) {}

    // The node's text. `index` is the node's running index in its row, or
    // null; a kind that takes in the elements after it (a mixed number's
    // fraction, a function power's bracket) advances it past them.
    void Visit(const CFormulaNode& node, std::int32_t* index);
    // The row's elements in order, each told its index.
    void VisitRow(const NodeRow* row);

private:
    void EditText(const CFormulaNode& node, std::int32_t* index);
    void Bracket(const CFormulaNode& node);
    void Radical(const CRadicalFormulaNode& radical);
    void MultiOperation(const CMultiOperationFormulaNode& operation);
    // "(" row ")", the brackets tagged with the node.
    void Bracketed(const CFormulaNode& node, const NodeRow* row);

    ParserString& out_;
};

// The node's engine text appended to `out`; nothing with a null `out`.
void AppendEngineText(const CFormulaNode& node, ParserString* out, std::int32_t* index);
// The elements' engine texts in order, each told its index so that it can
// consume the elements after it.
void RowToParserString(const NodeRow* row, ParserString* out);

}  // namespace tq
