#pragma once
// Where a formula window's formulas stand on its client area: stacked from
// the top, moved by the scroll positions, the visible list kept in document
// order and announced to the engine, the scroll bars' ranges and the scroll
// that brings the caret into view. No screen: the widget hands in its client
// size and scroll requests and shows the bars it reads back. GUI thread; the
// operations take the window lock themselves.

#include <cstdint>

#include "formula/nodes/NodeRect.h"
#include "formula/window/FormulaExtents.h"
#include "platform/gfx/Geometry.h"

namespace tq {

class CFormulaTree;
class FormulaWindowState;

// A scroll bar as the window keeps it: the document from 0 to `range`, of
// which `page` pixels show.
struct ScrollRange {
    std::int32_t range = 0;
    std::int32_t page = 0;
    std::int32_t position = 0;

    // The furthest position: the page's last pixel on the range's end.
    std::int32_t Limit() const;
};

// A request of a scroll bar.
enum class ScrollAction { LineBack, LineForward, PageBack, PageForward, Track };

class FormulaPlacement {
public:
    // Every formula starts this far from the left; the first this far from
    // the top; each the gap below the one before.
    static constexpr std::int32_t kMargin = 5;
    static constexpr std::int32_t kGap = 5;
    // The scroll ranges reach this far beyond the document.
    static constexpr std::int32_t kExtraRange = 10;
    // A line, a page and a wheel step all scroll this far.
    static constexpr std::int32_t kScrollStep = 50;
    // The angle a wheel turns for one step (eighths of a degree).
    static constexpr std::int32_t kWheelNotch = 120;

    explicit FormulaPlacement(FormulaWindowState& window) : window_(window) {}
    FormulaPlacement(const FormulaPlacement&) = delete;
    FormulaPlacement& operator=(const FormulaPlacement&) = delete;

    std::int32_t GetClientWidth() const { return clientWidth_; }
    std::int32_t GetClientHeight() const { return clientHeight_; }
    // Only the size; nothing moves.
    void SetClientSize(std::int32_t width, std::int32_t height);
    // A new client size: the bars, then every formula placed again.
    void Resize(std::int32_t width, std::int32_t height);

    const ScrollRange& Vertical() const { return vertical_; }
    const ScrollRange& Horizontal() const { return horizontal_; }

    // Formulas `first` to `last` stacked from the document's top; the
    // visible list refreshed and announced. Only those within two client
    // heights of the view move (with the caret's and those placed there
    // before); a formula still waiting for its layout is laid out as it
    // comes there, the others stand at their estimated heights.
    void PlaceFormulas(std::int32_t first, std::int32_t last);
    void PlaceAll();
    // After the vertical position moved by `delta`: the formulas near the
    // view placed where the document's heights put them.
    void PlaceFormulasAtScroll(std::int32_t delta);
    void RefreshPlacement();
    // Drops what left the document or the client area; document order.
    void PruneVisibleList();
    bool IsFormulaVisible(std::int32_t formulaKey) const;
    // The first document formula whose rectangle holds the point, or, not
    // exact, whose top to bottom holds its y; null when none.
    CFormulaTree* FormulaFromPoint(gfx::Point point, bool exact) const;

    // From (0, 0): the widest formula and the heights with their gaps (a
    // formula not yet laid out counts at the estimate).
    NodeRect GetDocumentRect() const;
    // Where the formula at `index` starts, from the document's top.
    std::int32_t DocumentTop(std::int32_t index) const;
    // Ranges from the document, pages from the client size, positions kept
    // within the new limits.
    void UpdateScrollBars();

    // Lays out the formulas a page from the one of key `formulaKey` where
    // they will stand: `distance` above it (negative: its budget counts the
    // formula's own height, and one more formula is placed beyond, short of
    // the document's first) or below the client height plus `distance`.
    // The last formula of the run; null for a key outside the document.
    CFormulaTree* PlaceFromFormula(std::int32_t formulaKey, std::int32_t distance);

    // So that the caret's box shows; places around the new band when a
    // position changed or `force` is set. True when a position changed.
    bool ScrollToCaret(bool force);
    // Every formula placed once, scrolled so that the caret's box shows: where
    // PlaceAll, the scroll bars, ScrollToCaret and PlaceAll again leave them,
    // without moving each formula up to three times (a paste of many).
    void PlaceAllShowingCaret();
    // True when the position changed.
    bool ScrollVertically(ScrollAction action, std::int32_t track = 0);
    bool ScrollHorizontally(ScrollAction action, std::int32_t track = 0);
    // `angleDelta` adds to what the wheel turned; each whole notch is one
    // step, up for a positive turn. True when a position changed.
    bool Wheel(std::int32_t angleDelta);

    // Up to `limit` formulas still waiting for their first layout laid out
    // and calculated, from the top; the view keeps showing the formula it
    // showed first, and the bars follow the heights. How many were.
    std::int32_t LayOutPending(std::int32_t limit);

    // How many times a formula was moved (its nodes and caret lines offset)
    // since the placement was made: the work a placement costs.
    std::int64_t GetMoveCount() const { return moves_; }

    // The height a formula not yet laid out counts at.
    static constexpr std::int32_t kEstimatedHeight = 20;

private:
    // The extents brought up to the document: built anew after the list
    // changed, else the formulas arranged since are updated.
    void SyncExtents() const;
    // Laid out first when it still waits; then its place.
    void PlaceAt(std::int32_t index, std::int32_t x);
    // The formula's origin to (x, y), its caret lines with it.
    void Move(CFormulaTree& tree, std::int32_t x, std::int32_t y);
    // ScrollToCaret's new positions, set without placing anything; true when
    // one changed. There must be a caret.
    bool ScrollPositionsForCaret();
    bool ShowsVertically(const CFormulaTree& tree) const;
    void AddVisibleIfShown(CFormulaTree& tree);
    // The visible keys and the preview's, then the selection marks anew.
    void Announce();
    // The new position within the bar's limits; true when it changed.
    static bool Step(ScrollRange& bar, ScrollAction action, std::int32_t track);

    FormulaWindowState& window_;
    std::int32_t clientWidth_ = 0;
    std::int32_t clientHeight_ = 0;
    ScrollRange vertical_;
    ScrollRange horizontal_;
    // What the wheel turned short of a whole notch.
    std::int32_t wheelRest_ = 0;
    std::int64_t moves_ = 0;
    mutable FormulaExtents extents_;
    mutable std::uint64_t extentsVersion_ = ~std::uint64_t{0};
    // The formulas the last placement moved near the view.
    std::int32_t placedFirst_ = 0;
    std::int32_t placedLast_ = -1;
};

}  // namespace tq
