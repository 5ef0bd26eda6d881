#pragma once
// One formula in an archive, both ways: the formula by value, its root and
// every node below it as pointers, each node with its construct data (the
// owning formula and the size level) and its body as the archive's class
// table lays it out. Node ids are not stored: the nodes read take new ids of
// the formula they are read into.

namespace tq {

class ArchiveInput;
class ArchiveOutput;
class CFormulaTree;

// Writes the formula, which must have a root of a kind the archive knows.
void WriteFormula(ArchiveOutput& out, const CFormulaTree& formula);

// Reads a formula into `formula`, made empty by the caller for the key it
// wants. What is read must pass the shape check as laid out
// (CFormulaTree::CheckShapeAsLaidOut, its first half made node by node as
// the nodes are read) before it becomes the root. Throws
// ArchiveError for anything else; `formula` then has no root.
void ReadFormula(ArchiveInput& in, CFormulaTree& formula);

}  // namespace tq
