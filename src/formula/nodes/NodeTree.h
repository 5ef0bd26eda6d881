#pragma once
// What a node needs of the formula it belongs to. The formula tree implements
// it; the nodes see their formula only through it, so that the node classes
// stand below the tree that creates them.

#include <cstdint>
#include <memory>

#include "catalogue/FormulaNodeType.h"
#include "engine/FormulaKeys.h"
#include "resources/CStringTable.h"

namespace tq {

class CFormulaNode;
class CNodeSymbols;
class DefinitionFilings;
class CSettings;
class CriticalSection;
class FormulaCaret;
class FormulaHost;
class NodeFontStore;

class NodeTree {
public:
    virtual ~NodeTree() = default;

    virtual std::int32_t GetKey() const = 0;
    virtual CFormulaNode* GetRoot() const = 0;
    // Each may be null, for a tree outside any window.
    virtual FormulaHost* GetHost() const = 0;
    virtual CSettings* GetSettings() const = 0;
    virtual FormulaCaret* GetCaret() const = 0;
    virtual CriticalSection* GetLock() const = 0;
    virtual CNodeSymbols* GetCatalogue() const = 0;

    // The last node id handed out.
    virtual std::int32_t GetNodeIdCounter() const = 0;
    virtual void SetNodeIdCounter(std::int32_t counter) = 0;
    // Counter + 1, which the counter becomes.
    std::int32_t NextNodeId() {
        SetNodeIdCounter(GetNodeIdCounter() + 1);
        return GetNodeIdCounter();
    }

    // Forces the next paint to redraw the formula's cached picture, which
    // clears it.
    virtual void SetDirty() = 0;
    virtual bool IsDirty() const = 0;
    virtual void ClearDirty() = 0;
    // Marked by the window when styles were re-applied, until it has
    // painted the formula.
    virtual bool IsRestyled() const = 0;
    // True during the relayout that follows a stored result: result
    // displays are built anew instead of taken from their caches.
    virtual bool IsUpdatingResults() const { return false; }

    // A new node of a kind with its default rows, not yet in any row; null
    // for a type code that names no kind.
    virtual std::unique_ptr<CFormulaNode> CreateNode(CFormulaNode* parent, FormulaNodeType type,
                                                     std::int32_t sizeLevel) = 0;
    virtual CFormulaNode* FindNode(std::int32_t nodeId) const = 0;
    virtual void ClearErrorMarks() = 0;

    // Set while a converted line is first restructured, before the
    // normalisation that follows changes it again: a definition keeps no copy
    // of its expression then, which it would only take again and count as
    // changed.
    virtual bool IsConverting() const { return false; }

    // A definition may have changed what a name means: every formula window
    // restyles once the relayout under way ends.
    virtual void RequestRestyle() {}
    // Null where definitions file whatever they hold each time.
    virtual DefinitionFilings* GetDefinitionFilings() { return nullptr; }
    // The fonts the formula's nodes share; null: each node makes its own.
    virtual NodeFontStore* GetFontStore() { return nullptr; }
    // The formula's reference to the texts, which its nodes share without
    // each taking the table's lock; null: each node takes its own.
    virtual const StringTableRef* GetStrings() const { return nullptr; }
};

}  // namespace tq
