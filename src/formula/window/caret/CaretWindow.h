#pragma once
// What a formula window's caret reads of its window: the document's
// formulas, laid out on demand, the host its nodes know and the handle its
// notices go to. The window implements it, so that the caret needs none of
// the window's other parts.

#include <cstdint>

#include "platform/WindowMessages.h"

namespace tq {

class CFormulaTree;
class FormulaHost;

class CaretWindow {
public:
    virtual FormulaHost& GetHost() = 0;
    virtual WindowHandle GetMessageHandle() const = 0;
    virtual std::int32_t GetFormulaCount() const = 0;
    // Null outside the document.
    virtual CFormulaTree* GetFormula(std::int32_t index) const = 0;
    // -1 for a key no document formula has.
    virtual std::int32_t DocumentIndexOf(std::int32_t formulaKey) const = 0;
    // The formula at the index, laid out first when it waits for its layout.
    virtual CFormulaTree* EnsureLaidOut(std::int32_t index) = 0;

protected:
    ~CaretWindow() = default;
};

}  // namespace tq
