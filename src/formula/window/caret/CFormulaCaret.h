#pragma once
// The caret controller of a formula window: where the caret stands, what is
// selected (elements of a row, characters of a text, or whole formulas), the
// frame drawn around the current element and the x that vertical moves keep;
// moves by stop, element, row, formula and page, the selection's growth, the
// mouse, and the caret's drawing. One per window, owned by it; the window's
// formulas count their references. GUI thread, under the window lock.

#include <cstdint>
#include <functional>

#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/window/FormulaWindowMessages.h"
#include "platform/gfx/Geometry.h"

namespace tq {

namespace gfx {
class Graphics;
}

class CFormulaTree;
class CaretWindow;
class NodeRow;

class CFormulaCaret final : public FormulaCaret {
public:
    explicit CFormulaCaret(CaretWindow& window) : window_(window) {}

    // --- FormulaCaret ---
    void AddReference() override { ++references_; }
    void Release() override { --references_; }
    FormulaHost* GetWindow() const override;
    // The element frame from the stop kind, and the selected marks of the
    // caret row and of whole formulas.
    void UpdateSelection() override;
    void UpdateRememberedX() override;
    // Posts WM_CARET_FORMULA_CHANGED when the caret enters another formula.
    void SetCurrentStop(CaretStop* stop) override;
    // Marks the formula for repaint when the count differs from the last
    // one set.
    void SetSelectedCount(std::int32_t count) override { SetSelectedCount(count, false); }
    void SetSelectedCount(std::int32_t count, bool force);
    void SetTextSelection(std::int32_t count) override;
    // Also the character and formula counts, the previous formula count and
    // key, the frame and the remembered x.
    void TakeSnapshot(CaretSnapshot& snapshot) const override;
    // Nothing when the snapshot holds no caret or its formula is not in the
    // document; the formula's last stop, nothing selected, when its node is
    // gone.
    void RestoreSnapshot(CaretSnapshot& snapshot) override;
    // Nothing when no such stop exists.
    void PlaceAtNode(CFormulaNode* node, bool rebuild, std::int32_t kind, std::int32_t charIndex,
                     std::int32_t selectedCount) override;

    // --- Queries ---
    std::int32_t GetReferenceCount() const { return references_; }
    // Kept when the caret goes; -1 before the first stop.
    std::int32_t GetCaretFormulaKey() const { return caretFormulaKey_; }
    // Signed count of whole formulas selected from the caret's: n > 0 the
    // formulas f .. f+n-1, n < 0 the formulas f+n+1 .. f.
    std::int32_t GetFormulaSelectionCount() const { return selectedFormulas_; }
    std::int32_t GetPreviousFormulaCount() const { return previousFormulaCount_; }
    std::int32_t GetPreviousFormulaKey() const { return previousFormulaKey_; }
    // Document indices of the first and last selected formula; -1 without
    // a caret.
    std::int32_t GetFormulaSelectionFirst() const;
    std::int32_t GetFormulaSelectionLast() const;
    bool IsWholeFormulaSelected() const;
    bool IsAtFirstStop() const;
    // The caret node's index in its row and the row; -1 and null without
    // a caret or parent.
    std::int32_t GetCaretRow(NodeRow** row) const;
    const NodeRect& GetElementFrame() const { return elementFrame_; }
    std::int32_t GetRememberedX() const { return rememberedX_; }

    void ClearCurrentStop() { SetCurrentStop(nullptr); }
    void ClearSelection();

    // --- Moves and selections: 1 when done, 0 when not possible ---
    std::int32_t MovePrev();
    std::int32_t MoveNext();
    std::int32_t MoveRowStart();
    std::int32_t MoveRowEnd();
    std::int32_t MoveNextElement();
    std::int32_t MovePrevElement();
    std::int32_t MoveOut();
    std::int32_t MoveFirstFormula();
    std::int32_t MoveLastFormula();
    std::int32_t MoveFormulaStart();
    std::int32_t MoveFormulaEnd();
    std::int32_t GrowSelectionBackward();
    std::int32_t GrowSelectionForward();
    std::int32_t SelectPrevElement();
    std::int32_t SelectNextElement();
    // Shift+Home and Shift+End: from the caret to the start or end of its
    // text, or outside a text of its row.
    std::int32_t SelectToRowStart();
    std::int32_t SelectToRowEnd();
    std::int32_t SelectAll();
    // The formula at that document index as a whole, the caret at its start.
    std::int32_t SelectFormula(std::int32_t index);

    // --- The mouse and vertical moves, in client coordinates ---

    // The stop whose caret line lies nearest; the first of equal ones; null
    // for a formula without stops.
    CaretStop* FindNearestStop(const CFormulaTree& tree, gfx::Point point) const;
    // Over the document from `first` to `last`; ties go to the earlier
    // formula, then the earlier stop.
    CaretStop* FindNearestStopInRange(gfx::Point point, const CFormulaTree* first,
                                      const CFormulaTree* last) const;
    // A press: the caret to the nearest stop, nothing selected.
    void PlaceAtPoint(const CFormulaTree& tree, gfx::Point point);
    // A drag from the press: characters, elements or formulas selected.
    std::int32_t ExtendSelectionToPoint(gfx::Point point, const CFormulaTree* first,
                                        const CFormulaTree* last);
    CaretStop* FindStopAbove(gfx::Point point) const;
    CaretStop* FindStopBelow(gfx::Point point) const;
    // At the remembered x; without a stop that way, 1 without a move.
    std::int32_t MoveUp();
    std::int32_t MoveDown();
    // A client height up or down among `first` to `last`.
    std::int32_t PageUp(const CFormulaTree* first, const CFormulaTree* last,
                        std::int32_t clientHeight);
    std::int32_t PageDown(const CFormulaTree* first, const CFormulaTree* last,
                          std::int32_t clientHeight);
    // A bar at the caret and a line under the current element in the
    // cursor colour: dotted with nothing selected, solid over a selection.
    void DrawCaret(gfx::Graphics& graphics) const;

private:
    // A text the caret moves through by character: its own before and after
    // stops are out of the chain.
    static bool IsFilledText(const CFormulaNode* node);
    CaretStop* Stop(const CFormulaNode* node, std::int32_t kind,
                    std::int32_t charIndex = -1) const {
        return FindStop(node, kind, charIndex);
    }
    // A filled text's own before and after stops stand where its first and
    // last text stops do, out of the chain: the mouse and vertical moves
    // take those.
    CaretStop* IntoText(CaretStop* stop) const;
    // The caret formula's document index; -1 when none.
    std::int32_t CaretFormulaIndex() const;
    // The first stop of the document formula at that index; null when none.
    CaretStop* FirstStopOf(std::int32_t formulaIndex);
    // Sets the caret formula dirty, so that the next paint redraws it.
    void MarkForRepaint() const;
    void ResetCounts();
    // UpdateSelection, then UpdateRememberedX; 1.
    std::int32_t Finish();
    // Each root of the formulas a formula count covers from `index`.
    void ForCoveredFormulas(std::int32_t index, std::int32_t count,
                            const std::function<void(CFormulaTree&)>& action) const;
    // The stop nearest to the point among those of the caret formula and
    // of its neighbour above or below whose caret line lies beyond it.
    CaretStop* FindStopVertically(gfx::Point point, bool above) const;
    std::int32_t MoveVertically(bool up);
    std::int32_t Page(const CFormulaTree* first, const CFormulaTree* last,
                      std::int32_t clientHeight, bool down);
    std::int32_t GrowSelection(bool forward);
    std::int32_t SelectToward(bool end);

    CaretWindow& window_;
    std::int32_t references_ = 0;
    std::int32_t lastSetSelected_ = 0;
    std::int32_t selectedFormulas_ = 0;
    std::int32_t previousFormulaCount_ = 0;
    std::int32_t previousFormulaKey_ = -1;
    std::int32_t caretFormulaKey_ = -1;
    std::int32_t previousTextSelected_ = 0;
    NodeRect elementFrame_{};
    std::int32_t rememberedX_ = 0;
};

}  // namespace tq
