#pragma once
// One place where the caret can stand in a formula, and the stops of one
// formula in caret order. The stops are rebuilt after every layout by the
// nodes, which append them and link them to their neighbours; the list owns
// them. A list may put the rebuild off until its stops are first read.
// Kinds: 1 before a node, 2 on a structure's own glyph, 3 inside a text at a
// character index, 4 after the last element of a row.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "formula/nodes/LayoutUnit.h"

namespace tq {

class CFormulaNode;
class FormulaHost;

enum CaretStopKind : std::int32_t {
    CARET_NONE = 0,
    CARET_BEFORE = 1,
    CARET_ON_GLYPH = 2,
    CARET_IN_TEXT = 3,
    CARET_AFTER = 4,
};

class CaretStop {
public:
    CaretStop(CaretStop* prev, CaretStop* next, CFormulaNode* node, std::int32_t kind,
              std::int32_t charIndex = -1)
        : prev_(prev), next_(next), node_(node), kind_(kind), charIndex_(charIndex) {}

    CaretStop* GetPrev() const { return prev_; }
    CaretStop* GetNext() const { return next_; }
    void SetPrev(CaretStop* stop) { prev_ = stop; }
    void SetNext(CaretStop* stop) { next_ = stop; }

    CFormulaNode* GetNode() const { return node_; }
    std::int32_t GetKind() const { return kind_; }
    std::int32_t GetCharIndex() const { return charIndex_; }
    const LayoutBox& GetCaretLine() const { return caretLine_; }

    // The caret line from the node's rectangles; a text stop takes its
    // character's box from the node, measured on the window's context.
    void ComputeCaretLine();
    // A text stop's character box (bearing subtracted) at that text length,
    // measured by its node once for all its stops, where each stop would
    // measure again.
    void SetCharBox(const LayoutBox& box, std::int32_t textLength) {
        charBox_ = box;
        measuredLength_ = textLength;
    }

private:
    CaretStop* prev_;
    CaretStop* next_;
    CFormulaNode* node_;
    std::int32_t kind_;
    std::int32_t charIndex_;
    LayoutBox caretLine_{};
    // The character's box from the text's origin, and the text length it
    // was measured at (-1: not yet).
    LayoutBox charBox_{};
    std::int32_t measuredLength_ = -1;
};

class CaretStopList {
public:
    CaretStopList() = default;
    CaretStopList(const CaretStopList&) = delete;
    CaretStopList& operator=(const CaretStopList&) = delete;

    // Computes the stop's caret line and appends a copy of it, which the list
    // owns; null for no stop.
    CaretStop* Add(const CaretStop& stop);
    CaretStop* Add(std::unique_ptr<CaretStop> stop) { return stop ? Add(*stop) : nullptr; }

    std::int32_t GetCount() const { return static_cast<std::int32_t>(Stops().size()); }
    // Null for an index outside the list.
    CaretStop* GetAt(std::int32_t index) const;
    std::int32_t IndexOf(const CaretStop* stop) const;

    // The first stop in list order that matches all three; null when none.
    CaretStop* FindStop(const CFormulaNode* node, std::int32_t kind, std::int32_t charIndex) const;
    CaretStop* FindStopById(std::int32_t nodeId, std::int32_t kind, std::int32_t charIndex) const;

    // Every stop on one of the nodes goes, in one pass.
    void RemoveNodes(const std::unordered_set<const CFormulaNode*>& nodes);
    void Clear();
    // Empties the list and builds the stops of the formula with that root
    // when they are first read (most formulas are laid out far more often
    // than the caret or the mouse comes to them). The root must be the one
    // the host finds under the key; if it is no longer when the stops are
    // read, the list stays empty.
    void Defer(CFormulaNode& root, FormulaHost& host, std::int32_t formulaKey);
    bool IsDeferred() const { return deferred_.root != nullptr; }
    // Takes the before and after stops of a non-empty edit text out of the
    // chain: its own first and last text stops stand there. They stay in the
    // list for look-ups and the mouse.
    void UnlinkTextEnds() const;
    // Nothing to do while the stops are put off: they take their lines
    // where the nodes stand when they are built.
    void UpdateCaretLines() const;

private:
    // Every read of the stops comes through here: it builds put-off stops.
    const std::vector<CaretStop*>& Stops() const {
        if (deferred_.root)
            BuildDeferred();
        return stops_;
    }
    void BuildDeferred() const;

    struct Deferred {
        CFormulaNode* root = nullptr;
        FormulaHost* host = nullptr;
        std::int32_t formulaKey = 0;
    };
    mutable Deferred deferred_;

    // The stops in caret order. They stand in `storage_`, which makes room
    // for many at once (a layout adds a stop for every place and character)
    // and keeps a removed one until the list is cleared for the next layout.
    std::vector<CaretStop*> stops_;
    std::deque<CaretStop> storage_;
    // The nodes with a stop, in one table of open addressing (a hashed map
    // would cost an allocation a node, and a layout adds every node): a node
    // without any (a result's display rebuilt at every layout) leaves without
    // a pass over the list.
    class NodeSet {
    public:
        void Insert(const CFormulaNode* node);
        // False when the node was not in the set.
        bool Erase(const CFormulaNode* node);
        void Clear();

    private:
        std::size_t Home(const CFormulaNode* node) const;
        std::size_t Find(const CFormulaNode* node) const;
        void Grow();

        std::vector<const CFormulaNode*> slots_;  // null: free
        std::size_t count_ = 0;
    };
    NodeSet nodesWithStops_;
};

}  // namespace tq
