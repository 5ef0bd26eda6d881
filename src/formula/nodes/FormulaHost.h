#pragma once
// What the formula model needs of the window that holds its formulas: the
// window lock (every tree's lock), the shared services, the formulas by key,
// the undoable replacement of nodes, and the context on which formulas are
// measured outside any paint. The formula window implements it.

#include <cstdint>
#include <memory>

#include "engine/CalcServiceRef.h"
#include "engine/FormulaWindow.h"
#include "platform/gfx/Colour.h"
#include "resources/CStringTable.h"

namespace tq {

namespace gfx {
class TextMetrics;
}

class CFormulaNode;
class CNodeSymbols;
class CSettings;
class CaretSnapshot;
class CriticalSection;
class FormulaCaret;
class FormulaWindowsMessenger;
class NodeTree;

class FormulaHost {
public:
    virtual ~FormulaHost() = default;

    virtual CriticalSection& GetLock() = 0;
    virtual CSettings* GetSettings() = 0;
    virtual CNodeSymbols* GetCatalogue() = 0;
    // The window's caret controller, with one more reference for the caller.
    virtual FormulaCaret* AcquireCaret() = 0;
    // The window's reference to the string table, for its formulas to share
    // without the table's lock; null where the host holds none.
    virtual const StringTableRef* GetStringTable() { return nullptr; }

    // A new key unique in the window, of the document's range or the include
    // files' (engine/FormulaKeys.h); 0 when none is free.
    virtual std::int32_t NewFormulaKey(bool includeFile) = 0;
    // The document formula with that key, or null.
    virtual NodeTree* FindFormula(std::int32_t formulaKey) = 0;
    // The formula's position in the document; false when the window holds no
    // formula of that key.
    virtual bool GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) = 0;
    // The window as the engine reaches it, handed over when a node takes an
    // engine reference.
    virtual FormulaWindowRef GetEngineWindow() = 0;
    // The engine, with one more reference for the caller: a node holds one
    // for its lifetime. A window that holds the engine shares its own.
    virtual CalcServiceRef AcquireEngine() { return CalcServiceRef(GetEngineWindow()); }
    // Swaps the rebuilt clone in for the live node of its id as one undoable
    // command; false when the command refuses.
    virtual bool ReplaceNodes(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                              const CaretSnapshot& snapshot, bool endGroup) = 0;

    // Relayouts measure here, never in a paint.
    virtual const gfx::TextMetrics& GetTextMetrics() = 0;
    // The desktop's selection colours: background and text.
    virtual gfx::Argb GetHighlightColour() = 0;
    virtual gfx::Argb GetHighlightTextColour() = 0;

    // The formula whose result the result tooltip previews; -1 when none.
    virtual std::int32_t GetPreviewTargetKey() { return -1; }

    // The application's messages to every formula window; null where there
    // is no application (a window on its own).
    virtual FormulaWindowsMessenger* GetApplication() { return nullptr; }

    // A formula of the window was measured and placed at its origin: its
    // extent may have changed.
    virtual void FormulaArranged(const NodeTree&) {}
};

}  // namespace tq
