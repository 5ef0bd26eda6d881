#pragma once
// The one table of formula node kinds by type code: what makes a node of the
// kind, how the window's insert-by-type command puts one at the caret, and
// where the kind may stand. The tree's factory and insert command, the shape
// check and the fuzz targets all read it: a new kind is one row of it.

#include <cstdint>
#include <memory>
#include <span>

#include "catalogue/FormulaNodeType.h"

namespace tq {

class CaretSnapshot;
class CFormulaNode;
class FormulaCaret;
class NodeTree;

// Where a kind may stand.
enum class KindPlacement : std::uint8_t {
    AnyRow,        // in any row that names no kinds
    OnlyItsOwner,  // only where its own kind puts it (the root, results)
};

// An insert operation at the caret, as the insert-by-type command calls it:
// the rebuilt parent to swap in, or null when nothing can be inserted there.
using InsertByTypeOperation = std::unique_ptr<CFormulaNode> (*)(FormulaCaret* caret,
                                                                CFormulaNode** newNode,
                                                                CFormulaNode** oldParent,
                                                                CaretSnapshot* snapshot);

struct NodeKind {
    FormulaNodeType type;
    // A node outside any tree (an archive's reader fills it).
    std::unique_ptr<CFormulaNode> (*make)();
    // A node of a tree at a size level.
    std::unique_ptr<CFormulaNode> (*makeIn)(NodeTree* tree, std::int32_t sizeLevel);
    // Null when the kind is not inserted by its type code.
    InsertByTypeOperation insert;
    KindPlacement placement;
};

// Every kind, in a fixed order (the fuzz targets pick kinds by index).
std::span<const NodeKind> NodeKinds();
// The kind of that code; null for a code no kind has.
const NodeKind* FindNodeKind(FormulaNodeType type);

}  // namespace tq
