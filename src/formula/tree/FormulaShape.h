#pragma once
// The shape check of a formula read from outside (a document, the clipboard,
// a text conversion): every kind's rows as the kind relies on them, unique
// ids, consistent parent links and a bounded nesting depth. A formula that
// passes can be laid out, exported, drawn and edited without any operation
// meeting a shape it does not expect.

#include <cstdint>

#include "catalogue/FormulaNodeType.h"
#include "numbers/ErrorCodes.h"

namespace tq {

class CFormulaNode;
class NodeTree;

// Deeper formulas are refused when read and when edited, so that every
// formula a user can make can be saved and read back.
constexpr std::int32_t kMaxFormulaDepth = 256;

// Node ids run from 1; this bound leaves every later edit room to count on
// without overflow.
constexpr std::int32_t kMaxNodeId = 1 << 30;

enum class ShapeFault : std::uint8_t {
    None,
    NoRoot,
    NotARoot,       // the top node is not of the root kind
    TooDeep,        // below kMaxFormulaDepth levels
    SeenTwice,      // a node met twice: a cycle or a node in two rows
    BadId,          // an id outside 1 .. kMaxNodeId
    DuplicateId,    // the id of an earlier node
    WrongTree,      // tree or formula key not the formula's
    WrongParent,    // parent link or parent id not the row's owner
    WrongRowOwner,  // a row that names another node as its owner
    RowCount,       // not the kind's number of rows
    ElementCount,   // a row with too few or too many elements
    ElementKind,    // an element of a kind the row does not take
};

struct ShapeVerdict {
    ShapeFault fault = ShapeFault::None;
    // The first bad node in pre-order, and its id; null and -1 when sound.
    const CFormulaNode* node = nullptr;
    std::int32_t nodeId = -1;

    bool IsSound() const { return fault == ShapeFault::None; }
    // The failure a reader reports; 0 when sound.
    std::int32_t ErrorCode() const { return IsSound() ? 0 : err::kBrokenFormula; }
};

// The kinds that stand only where their own kind puts them (the root, the
// results list and the results), never in a row taking any element.
bool HeldOnlyByItsKind(FormulaNodeType type);
// One node's own faults (RowCount, WrongRowOwner, ElementCount,
// ElementKind): its rows against its kind's shape, then its kind's own
// demands on its parts, which may look into its children.
ShapeFault CheckNodeRows(const CFormulaNode& node);
// Checks the formula below `root`; with a tree, also that every node
// belongs to it. Visits each node once, without recursion.
ShapeVerdict CheckFormulaShape(const CFormulaNode* root, const NodeTree* tree);
// The height of a subtree in levels (1 for a leaf), counted only up to
// `limit` + 1.
std::int32_t SubtreeDepth(const CFormulaNode& node, std::int32_t limit);
// The height the subtree takes once the layout has matched its brackets
// (an open bracket nests what it encloses, an unmatched close bracket what
// precedes it), whatever nesting they have now. With a replacement, the
// node of the replacement's id counts as the replacement. Recurses as deep
// as the subtree is now: callers bound that first.
std::int32_t NestedDepth(const CFormulaNode& node, const CFormulaNode* replacement = nullptr);

}  // namespace tq
