#pragma once
// Stands for the result tooltip in window tests: keeps what the window told
// it, and plays the end of the rest delay (its clock) when the test says so.

#include <cstdint>
#include <string>
#include <vector>

#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/window/FormulaWindowMessages.h"
#include "formula/window_ui/CFormulaWnd.h"

namespace tq::test {

class FakeResultTip final : public ResultTip {
public:
    explicit FakeResultTip(CFormulaWnd& owner) : owner_(owner) {}

    bool IsShown() const override { return shown; }
    void Hide() override {
        if (!shown)
            return;
        shown = false;
        owner_.SendWindowMessage({WM_RESULT_TIP_HIDDEN, 0, 0});
    }
    void Show(CFormulaTree& preview) override {
        shown = true;
        shownTexts.push_back(Text(preview));
    }
    void RelayEvent(const TipInput& input) override { relayed.push_back(input); }

    // The pointer rested where it last moved: the window is asked about the
    // point and, over a node, for the preview.
    bool Rest() {
        const TipInput* move = nullptr;
        for (const TipInput& input : relayed)
            if (input.kind == TipInput::Kind::kMouseMove)
                move = &input;
        if (!move || !owner_.HitTestNode(move->screenPoint))
            return false;
        owner_.SendWindowMessage({WM_RESULT_TIP_REQUEST, 0, 0});
        return true;
    }

    bool shown = false;
    std::vector<std::u16string> shownTexts;
    std::vector<TipInput> relayed;

private:
    static std::u16string Text(const CFormulaTree& tree) {
        std::u16string text;
        std::int32_t index = 0;
        AppendDisplayText(*tree.GetRoot(), &text, &index);
        return text;
    }

    CFormulaWnd& owner_;
};

}  // namespace tq::test
