#pragma once
// The caret controller the formula benchmarks hand their windows: the
// controller's base with no screen to mark a selection on.

#include "formula/nodes/caret/FormulaCaret.h"

namespace tq {

class BenchCaret final : public FormulaCaret {
public:
    void AddReference() override {}
    void Release() override {}
    FormulaHost* GetWindow() const override { return window; }
    void UpdateSelection() override {}
    void UpdateRememberedX() override {}

    FormulaHost* window = nullptr;
};

}  // namespace tq
