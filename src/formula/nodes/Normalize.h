#pragma once
// The model's normalising step, the only phase of a layout that changes the
// model: brackets lifted out of their rows and paired anew, then every row
// restructured by its kind; and the bracket work that restructuring does.

namespace tq {

class CFormulaNode;

// Brackets lifted out and paired anew, then every row restructured.
void Normalize(CFormulaNode& subtree);
// Lifts the content of every bracket below the node back into the bracket's
// row; the bracket kinds give it its work.
void FlattenBraces(CFormulaNode& subtree);
// Puts the node into a new bracket pair at its place; false when it stands
// in no row or the bracket kinds are not there to make one.
bool WrapInBraces(CFormulaNode& node);

}  // namespace tq
