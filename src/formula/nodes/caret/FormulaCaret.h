#pragma once
// The caret controller of a formula window as the formula model sees it: the
// current stop and selection, the stop list of each formula, snapshots, and
// the rebuilding of a formula's stops after a layout. The stop lists and the
// rebuilding live here; the window's controller supplies the rest (where the
// caret stands, the selection and its marks). Reference-counted: each tree
// of the window holds one reference.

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
    // Null when there is no caret.
    virtual CaretStop* GetCurrentStop() const = 0;
    // Null leaves the controller without a caret.
    virtual void SetCurrentStop(CaretStop* stop) = 0;
    // The formula of the caret's node; null without a caret.
    virtual NodeTree* GetCurrentTree() const = 0;

    // Signed count of selected sibling elements from the caret node (negative:
    // to the left); 0 when none.
    virtual std::int32_t GetSelectedCount() const = 0;
    // Drops the element selection, marking the formula for repaint if there
    // was one.
    virtual void ClearSelectedCount() = 0;
    virtual std::int32_t GetSelectionFirst() const = 0;
    virtual std::int32_t GetSelectionLast() const = 0;
    virtual std::int32_t GetTextSelectionCount() const = 0;
    virtual std::int32_t GetTextSelectionStart() const = 0;
    virtual std::int32_t GetTextSelectionEnd() const = 0;
    // Recomputes the selection frame and the nodes' selected marks.
    virtual void UpdateSelection() = 0;
    virtual void UpdateRememberedX() = 0;

    // Without a caret only the kind is set, to 0.
    virtual void TakeSnapshot(CaretSnapshot& snapshot) const = 0;
    // Puts caret and selection back; falls back to the formula's last stop
    // (rewriting the snapshot) when its node or parent is gone.
    virtual void RestoreSnapshot(CaretSnapshot& snapshot) = 0;
    // Puts the caret on the node's stop of that kind, rebuilding the node's
    // formula's stops first when asked.
    virtual void PlaceAtNode(CFormulaNode* node, bool rebuild, std::int32_t kind,
                             std::int32_t charIndex, std::int32_t selectedCount) = 0;

    // True when the caret's node is that node or lies below it.
    bool IsInsideNode(const CFormulaNode* node) const;

    CaretStopList& GetStopList(std::int32_t formulaKey);
    CaretStopList* FindStopList(std::int32_t formulaKey) const;
    void RemoveStopList(std::int32_t formulaKey);
    // Searches every list in ascending key order.
    CaretStop* FindStop(const CFormulaNode* node, std::int32_t kind, std::int32_t charIndex) const;

    // Rebuilds the stops of the root's formula and puts the caret where the
    // snapshot says, or before the nearest enclosing node that has a stop.
    void RebuildStops(CFormulaNode& root, CaretSnapshot& snapshot);
    void RebuildStopsAtCaret(CFormulaNode& root);

private:
    std::map<std::int32_t, std::unique_ptr<CaretStopList>> stopLists_;
};

}  // namespace tq
