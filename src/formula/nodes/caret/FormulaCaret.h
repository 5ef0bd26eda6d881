#pragma once
// The caret controller of a formula window as the formula model sees it: the
// current stop and selection counts, the stop list of each formula,
// snapshots, and the rebuilding of a formula's stops after a layout. The
// window's controller adds the rest (the selection's frame and marks, the
// remembered x, the window it belongs to). Reference-counted: each tree of
// the window holds one reference.

#include <cstdint>
#include <map>
#include <memory>

#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"

namespace tq {

class CFormulaNode;
class FormulaHost;
class NodeTree;

class FormulaCaret {
public:
    FormulaCaret() = default;
    virtual ~FormulaCaret() = default;
    FormulaCaret(const FormulaCaret&) = delete;
    FormulaCaret& operator=(const FormulaCaret&) = delete;

    virtual void AddReference() = 0;
    virtual void Release() = 0;

    virtual FormulaHost* GetWindow() const = 0;
    // Recomputes the selection frame and the nodes' selected marks.
    virtual void UpdateSelection() = 0;
    virtual void UpdateRememberedX() = 0;

    // Null when there is no caret.
    CaretStop* GetCurrentStop() const { return current_; }
    // Null leaves the controller without a caret.
    virtual void SetCurrentStop(CaretStop* stop) { current_ = stop; }
    // The formula of the caret's node; null without a caret.
    NodeTree* GetCurrentTree() const;

    // Signed count of selected sibling elements from the caret node (negative:
    // to the left); 0 when none.
    std::int32_t GetSelectedCount() const { return selected_; }
    virtual void SetSelectedCount(std::int32_t count) { selected_ = count; }
    void ClearSelectedCount() { selected_ = 0; }
    // The caret row's indices of the first and last selected elements (the
    // caret node's alone when nothing is selected); -1 without a caret node
    // in a row.
    std::int32_t GetSelectionFirst() const;
    std::int32_t GetSelectionLast() const;
    // Signed count of selected characters of the caret's text from the stop
    // (negative: to the left).
    std::int32_t GetTextSelectionCount() const { return textSelected_; }
    virtual void SetTextSelection(std::int32_t count) { textSelected_ = count; }
    // The selected characters run from start up to, not including, end;
    // -1 without a caret.
    std::int32_t GetTextSelectionStart() const;
    std::int32_t GetTextSelectionEnd() const;

    // Window, formula key, node and parent ids, element count, stop kind
    // and index; without a caret only the kind is set, to 0.
    virtual void TakeSnapshot(CaretSnapshot& snapshot) const;
    // Puts caret and selection back; falls back to the formula's last stop
    // (rewriting the snapshot) when its node or parent is gone.
    virtual void RestoreSnapshot(CaretSnapshot& snapshot);
    // Puts the caret on the node's stop of that kind, rebuilding the node's
    // formula's stops first when asked.
    virtual void PlaceAtNode(CFormulaNode* node, bool rebuild, std::int32_t kind,
                             std::int32_t charIndex, std::int32_t selectedCount);

    // True when the caret's node is that node or lies below it.
    bool IsInsideNode(const CFormulaNode* node) const;

    CaretStopList& GetStopList(std::int32_t formulaKey);
    CaretStopList* FindStopList(std::int32_t formulaKey) const;
    // The caret goes with the list when it stands on one of its stops.
    void RemoveStopList(std::int32_t formulaKey);
    // Searches every list in ascending key order.
    CaretStop* FindStop(const CFormulaNode* node, std::int32_t kind, std::int32_t charIndex) const;

    // Rebuilds the stops of the root's formula and puts the caret where the
    // snapshot says, or before the nearest enclosing node that has a stop. A
    // window's formula that the caret neither stands in nor goes to gets its
    // stops when they are first read.
    void RebuildStops(CFormulaNode& root, CaretSnapshot& snapshot);
    void RebuildStopsAtCaret(CFormulaNode& root);

protected:
    // The caret node's index in its row; -1 without a caret or a row.
    std::int32_t CaretIndex() const;

private:
    CaretStop* current_ = nullptr;
    std::int32_t selected_ = 0;
    std::int32_t textSelected_ = 0;
    std::map<std::int32_t, std::unique_ptr<CaretStopList>> stopLists_;
};

}  // namespace tq
