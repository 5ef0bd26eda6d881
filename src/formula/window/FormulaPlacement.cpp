/*
 * Places a window's formulas on its client area and keeps the scroll positions, with document
 * coordinates turned into window ones by subtracting the scroll. Heights come from the extents,
 * which SyncExtents brings up to date from the window's arranged formulas before they are read.
 * Scrolling, resizing and late layouts first settle the scroll positions and then run
 * PlaceFormulas, which moves trees near the view, prunes the visible list and announces its keys.
 * Many of these methods take the window's lock and call others that take it again, so that lock
 * has to be re-entrant.
 */
#include "formula/window/FormulaPlacement.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "formula/window/FormulaWindowState.h"

namespace tq {

std::int32_t ScrollRange::Limit() const {
    // The last page stays in view: range 500 and page 201 give 300, and a page larger than the
    // range gives 0.
    return std::max(0, range - std::max(page - 1, 0));
}

void FormulaPlacement::SetClientSize(std::int32_t width, std::int32_t height) {
    clientWidth_ = std::max(width, 0);
    clientHeight_ = std::max(height, 0);
}

void FormulaPlacement::Resize(std::int32_t width, std::int32_t height) {
    SetClientSize(width, height);
    UpdateScrollBars();
    RefreshPlacement();
    // RefreshPlacement returns early for an empty document; this pass still prunes the visible
    // list and announces the preview there.
    PlaceAll();
}

void FormulaPlacement::Move(CFormulaTree& tree, std::int32_t x, std::int32_t y) {
    ++moves_;
    // The shift is measured from the old origin, so it comes before the new one is stored. The
    // caret lines follow last, when the tree has moved.
    tree.Offset(x - tree.originX, y - tree.originY);
    tree.originX = x;
    tree.originY = y;
    if (const CaretStopList* stops = window_.GetCaret().FindStopList(tree.GetKey()))
        stops->UpdateCaretLines();
}

bool FormulaPlacement::ShowsVertically(const CFormulaTree& tree) const {
    const NodeRect rect = tree.GetRect();
    return rect.bottom >= 0 && rect.top <= clientHeight_;
}

void FormulaPlacement::AddVisibleIfShown(CFormulaTree& tree) {
    if (!ShowsVertically(tree))
        return;
    std::vector<CFormulaTree*> visible = window_.GetVisibleFormulas();
    if (std::find(visible.begin(), visible.end(), &tree) != visible.end())
        return;
    visible.push_back(&tree);
    window_.SetVisibleFormulas(std::move(visible));
}

void FormulaPlacement::SyncExtents() const {
    bool all = false;
    const std::vector<std::int32_t> arranged = window_.TakeArranged(all);
    const std::int32_t count = window_.GetFormulaCount();
    const auto extentOf = [&](const CFormulaTree& tree, std::int32_t& height, std::int32_t& width) {
        // Pending formulas count with an estimated height, so everything below them has a
        // position, and with width 0, so they do not widen the document.
        if (tree.IsLayoutPending()) {
            height = kEstimatedHeight + kGap;
            width = 0;
            return;
        }
        const NodeRect rect = tree.GetRect();
        height = rect.Height() + kGap;
        width = rect.Width();
    };
    std::int32_t height = 0;
    std::int32_t width = 0;
    // Indexes held by the extents are valid only for the list they were built from, so a changed
    // version or count forces a full rebuild instead of single updates.
    if (all || extentsVersion_ != window_.GetListVersion() || extents_.GetCount() != count) {
        std::vector<std::int32_t> heights(static_cast<std::size_t>(count));
        std::vector<std::int32_t> widths(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            extentOf(*window_.GetFormula(i), height, width);
            heights[static_cast<std::size_t>(i)] = height;
            widths[static_cast<std::size_t>(i)] = width;
        }
        extents_.Reset(std::move(heights), std::move(widths));
        extentsVersion_ = window_.GetListVersion();
        return;
    }
    for (const std::int32_t key : arranged) {
        const std::int32_t index = window_.DocumentIndexOf(key);
        if (index < 0)
            continue;
        extentOf(*window_.GetFormula(index), height, width);
        extents_.Set(index, height, width);
    }
}

std::int32_t FormulaPlacement::DocumentTop(std::int32_t index) const {
    CriticalSectionGuard guard(window_.GetLock());
    SyncExtents();
    return kMargin + static_cast<std::int32_t>(extents_.Top(index));
}

void FormulaPlacement::PlaceAt(std::int32_t index, std::int32_t x) {
    CFormulaTree* tree = window_.EnsureLaidOut(index);
    if (!tree)
        return;
    // Laying the formula out may have replaced its estimated height, so the extents are synced
    // before its top is read.
    SyncExtents();
    Move(*tree, x, kMargin + static_cast<std::int32_t>(extents_.Top(index)) - vertical_.position);
    AddVisibleIfShown(*tree);
}

void FormulaPlacement::PlaceFormulas(std::int32_t first, std::int32_t last) {
    CriticalSectionGuard guard(window_.GetLock());
    SyncExtents();
    // Moving a formula offsets every node and caret stop it holds, so only
    // the formulas that end up near the view, were near it, or hold the
    // caret are moved (all that are laid out while there is no client
    // area); the others keep their place until a scroll brings them near,
    // and their heights come from the extents, so a long document is
    // placed at the cost of the view.
    const std::int32_t count = window_.GetFormulaCount();
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    const std::int32_t x = kMargin - horizontal_.position;
    const std::int32_t v = vertical_.position;
    std::int32_t nearFirst = first;
    std::int32_t nearLast = last;
    if (clientHeight_ == 0) {
        for (std::int32_t i = first; i <= last; ++i)
            if (!window_.GetFormula(i)->IsLayoutPending())
                PlaceAt(i, x);
    } else {
        // Two client heights are kept placed on either side: with a client height of 300, formulas
        // from 600 above the window's top to 900 below it are moved.
        const std::int32_t band = 2 * clientHeight_;
        nearFirst = std::max(first, extents_.IndexAt(std::int64_t{v} - band - kMargin));
        nearLast = nearFirst - 1;
        // Each top is read afresh, because PlaceAt may lay a formula out and so shift those after
        // it.
        for (std::int32_t i = nearFirst; i <= last; ++i) {
            if (kMargin + extents_.Top(i) - v > clientHeight_ + band)
                break;
            // Past the document's end the search gives its last formula.
            if (kMargin + extents_.Top(i + 1) - v < -band) {
                nearFirst = i + 1;
                continue;
            }
            PlaceAt(i, x);
            nearLast = i;
        }
        const auto outsideNear = [&](std::int32_t i) {
            return i >= first && i <= last && (i < nearFirst || i > nearLast);
        };
        // What stood near the view before, and the caret's formula, go
        // where the heights put them now.
        std::vector<std::int32_t> stale;
        for (std::int32_t i = std::max(placedFirst_, first); i <= std::min(placedLast_, last); ++i)
            if (outsideNear(i))
                stale.push_back(i);
        // Indexes are collected first and moved afterwards, because PlaceAt can set a new visible
        // list while this one would be walked. An index collected twice is only moved onto its own
        // place.
        for (const CFormulaTree* tree : window_.GetVisibleFormulas())
            if (const std::int32_t i = window_.DocumentIndexOf(tree->GetKey()); outsideNear(i))
                stale.push_back(i);
        if (const std::int32_t caret = window_.GetCurrentFormulaIndex(); outsideNear(caret))
            stale.push_back(caret);
        for (const std::int32_t i : stale)
            if (!window_.GetFormula(i)->IsLayoutPending())
                PlaceAt(i, x);
    }
    placedFirst_ = nearFirst;
    placedLast_ = nearLast;
    // Pruning comes before announcing, so the keys passed on are those of formulas still shown.
    PruneVisibleList();
    Announce();
}

std::int32_t FormulaPlacement::LayOutPending(std::int32_t limit) {
    CriticalSectionGuard guard(window_.GetLock());
    if (!window_.HasPendingLayouts())
        return 0;
    const auto& visible = window_.GetVisibleFormulas();
    // The first visible formula is held still while formulas above it take their real heights: if
    // its top goes from 400 to 520, the scroll grows by 120.
    const std::int32_t anchor =
        visible.empty() ? -1 : window_.DocumentIndexOf(visible.front()->GetKey());
    const std::int32_t before = anchor >= 0 ? DocumentTop(anchor) : 0;
    const std::int32_t laid = window_.LayOutPending(limit);
    if (laid == 0)
        return 0;
    if (anchor >= 0)
        vertical_.position += DocumentTop(anchor) - before;
    UpdateScrollBars();
    PlaceAll();
    return laid;
}

void FormulaPlacement::PlaceAll() {
    PlaceFormulas(0, window_.GetFormulaCount() - 1);
}

// The scrolled distance is unused, as places are worked out from the extents and the current
// scroll position, not from the previous place.
void FormulaPlacement::PlaceFormulasAtScroll(std::int32_t) {
    CriticalSectionGuard guard(window_.GetLock());
    if (window_.GetFormulaCount() == 0)
        return;
    PlaceAll();
}

void FormulaPlacement::RefreshPlacement() {
    CriticalSectionGuard guard(window_.GetLock());
    if (window_.GetFormulaCount() == 0)
        return;
    PlaceFormulasAtScroll(0);
    window_.GetCaret().UpdateSelection();
}

void FormulaPlacement::PruneVisibleList() {
    CriticalSectionGuard guard(window_.GetLock());
    std::vector<std::pair<std::int32_t, CFormulaTree*>> kept;
    for (CFormulaTree* tree : window_.GetVisibleFormulas()) {
        const std::int32_t index = window_.DocumentIndexOf(tree->GetKey());
        // The tree must still be the one its key leads to, not merely share its key with another.
        if (index >= 0 && window_.GetFormula(index) == tree && ShowsVertically(*tree))
            kept.emplace_back(index, tree);
    }
    std::sort(kept.begin(), kept.end());
    std::vector<CFormulaTree*> visible;
    visible.reserve(kept.size());
    for (const auto& [index, tree] : kept)
        visible.push_back(tree);
    window_.SetVisibleFormulas(std::move(visible));
}

CFormulaTree* FormulaPlacement::FormulaFromPoint(gfx::Point point, bool exact) const {
    CriticalSectionGuard guard(window_.GetLock());
    SyncExtents();
    // The formula the heights put at the point's height, or a neighbour
    // whose measured extent reaches over the gap.
    const std::int32_t at = extents_.IndexAt(std::int64_t{point.y} + vertical_.position - kMargin);
    // Starts one above the found formula, so the upper of two that touch the point wins. With no
    // formulas at is -1 and the loop is skipped; at + 1 may pass the last formula, which the null
    // test covers.
    for (std::int32_t i = std::max(at - 1, 0); at >= 0 && i <= at + 1; ++i) {
        CFormulaTree* tree = window_.GetFormula(i);
        if (!tree || tree->IsLayoutPending())
            continue;
        const NodeRect rect = tree->GetRect();
        const bool inExtent = point.y >= rect.top && point.y <= rect.bottom;
        const bool inRect = point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
                            point.y < rect.bottom;
        // An exact hit needs the point inside the rectangle with right and bottom edges excluded;
        // otherwise only the height counts, both edges included, so a point beside a formula finds
        // it.
        if (exact ? inRect : inExtent)
            return tree;
    }
    return nullptr;
}

bool FormulaPlacement::IsFormulaVisible(std::int32_t formulaKey) const {
    const auto& visible = window_.GetVisibleFormulas();
    return std::any_of(visible.begin(), visible.end(),
                       [&](const CFormulaTree* tree) { return tree->GetKey() == formulaKey; });
}

void FormulaPlacement::Announce() {
    std::vector<std::int32_t> keys;
    for (const CFormulaTree* tree : window_.GetVisibleFormulas())
        keys.push_back(tree->GetKey());
    keys.push_back(kPreviewKey);
    window_.GetEngine().AnnounceFormulas(keys);
    window_.GetCaret().UpdateSelection();
}

NodeRect FormulaPlacement::GetDocumentRect() const {
    CriticalSectionGuard guard(window_.GetLock());
    SyncExtents();
    NodeRect rect;
    if (extents_.GetCount() == 0)
        return rect;
    rect.right = extents_.Widest();
    // Each height includes the gap below, so the last formula's gap is taken off.
    rect.bottom = static_cast<std::int32_t>(extents_.Total()) - kGap;
    return rect;
}

void FormulaPlacement::UpdateScrollBars() {
    const NodeRect document = GetDocumentRect();
    vertical_.range = document.bottom + kExtraRange;
    vertical_.page = clientHeight_;
    vertical_.position = std::clamp(vertical_.position, 0, vertical_.Limit());
    horizontal_.range = document.right + kExtraRange;
    horizontal_.page = clientWidth_;
    horizontal_.position = std::clamp(horizontal_.position, 0, horizontal_.Limit());
}

bool FormulaPlacement::Step(ScrollRange& bar, ScrollAction action, std::int32_t track) {
    const std::int32_t old = bar.position;
    switch (action) {
        case ScrollAction::LineBack:
        case ScrollAction::PageBack:
            bar.position -= std::min(bar.position, kScrollStep);
            break;
        case ScrollAction::LineForward:
        case ScrollAction::PageForward:
            // Only what is left to the limit is added: 30 short of it moves 30 even if the step is
            // larger.
            bar.position += std::clamp(bar.Limit() - bar.position, 0, kScrollStep);
            break;
        case ScrollAction::Track:
            bar.position = track;
            break;
    }
    bar.position = std::clamp(bar.position, 0, bar.Limit());
    return bar.position != old;
}

bool FormulaPlacement::ScrollVertically(ScrollAction action, std::int32_t track) {
    const std::int32_t old = vertical_.position;
    if (!Step(vertical_, action, track))
        return false;
    PlaceFormulasAtScroll(vertical_.position - old);
    return true;
}

bool FormulaPlacement::ScrollHorizontally(ScrollAction action, std::int32_t track) {
    if (!Step(horizontal_, action, track))
        return false;
    RefreshPlacement();
    return true;
}

bool FormulaPlacement::Wheel(std::int32_t angleDelta) {
    // Fractions of a notch are kept for later events: two deltas of two thirds make one step and
    // leave a third.
    wheelRest_ += angleDelta;
    bool moved = false;
    for (; wheelRest_ >= kWheelNotch; wheelRest_ -= kWheelNotch)
        moved = ScrollVertically(ScrollAction::LineBack) || moved;
    for (; wheelRest_ <= -kWheelNotch; wheelRest_ += kWheelNotch)
        moved = ScrollVertically(ScrollAction::LineForward) || moved;
    return moved;
}

CFormulaTree* FormulaPlacement::PlaceFromFormula(std::int32_t formulaKey, std::int32_t distance) {
    CriticalSectionGuard guard(window_.GetLock());
    const std::int32_t index = window_.DocumentIndexOf(formulaKey);
    if (index < 0)
        return nullptr;
    const std::int32_t x = kMargin - horizontal_.position;
    const auto arrange = [&](CFormulaTree& tree, std::int32_t y) {
        tree.originX = x;
        tree.originY = y;
        // Its first layout, calculated, where it will stand.
        tree.Relayout(tree.IsLayoutPending() ? RelayoutReason::Calculate : RelayoutReason::Place);
    };
    // Above the formula below it, the gap between.
    const auto stackAbove = [&](CFormulaTree& tree, const CFormulaTree& below) {
        // Stacking upwards needs the formula's own height to find its top, so a pending one is
        // calculated before it is arranged.
        if (tree.IsLayoutPending())
            tree.Relayout(RelayoutReason::Calculate);
        arrange(tree, below.GetRect().top - kGap - tree.GetRect().Height());
    };
    CFormulaTree* last = window_.GetFormula(index);
    std::int32_t i = index;
    if (distance < 0) {
        std::int32_t budget = -distance - last->GetRect().Height();
        budget -= last->GetRect().Height() + kGap;
        while (budget > 0 && i > 0) {
            CFormulaTree& tree = *window_.GetFormula(--i);
            stackAbove(tree, *last);
            budget -= tree.GetRect().Height() + kGap;
            last = &tree;
        }
        if (i - 1 > 0)
            stackAbove(*window_.GetFormula(i - 1), *last);
    } else {
        // With a client height of 300 and a distance of 100, formulas are added until one ends at
        // 400 or below it, or the document ends.
        while (last->GetRect().bottom < clientHeight_ + distance &&
               i + 1 < window_.GetFormulaCount()) {
            CFormulaTree& tree = *window_.GetFormula(++i);
            arrange(tree, last->GetRect().bottom + kGap);
            last = &tree;
        }
    }
    window_.GetCaret().UpdateSelection();
    return last;
}

bool FormulaPlacement::ScrollToCaret(bool force) {
    CriticalSectionGuard guard(window_.GetLock());
    if (!window_.GetCaret().GetCurrentStop())
        return false;
    const std::int32_t v = vertical_.position;
    // Only the positions change here; the formulas follow in the placement. With force they are
    // placed even when nothing scrolled, but the result still tells only of a scroll.
    const bool changed = ScrollPositionsForCaret();
    if (changed || force)
        PlaceFormulasAtScroll(vertical_.position - v);
    return changed;
}

void FormulaPlacement::PlaceAllShowingCaret() {
    CriticalSectionGuard guard(window_.GetLock());
    // The scroll is judged from the caret's line where placing every formula
    // at the present scroll puts it: only the caret's formula goes there.
    const CaretStop* stop = window_.GetCaret().GetCurrentStop();
    const std::int32_t caretIndex =
        stop ? window_.DocumentIndexOf(stop->GetNode()->GetFormulaKey()) : -1;
    if (caretIndex >= 0)
        Move(*window_.GetFormula(caretIndex), kMargin - horizontal_.position,
             DocumentTop(caretIndex) - vertical_.position);
    // The limits must be current before the caret's scroll is clamped to them.
    UpdateScrollBars();
    if (stop)
        ScrollPositionsForCaret();
    PlaceAll();
}

// Expects a current caret stop, which it uses without a null test, and its formula already placed,
// as it works in window coordinates. ScrollToCaret and PlaceAllShowingCaret test for the stop
// first.
bool FormulaPlacement::ScrollPositionsForCaret() {
    const CaretStop* stop = window_.GetCaret().GetCurrentStop();
    const NodeRect line = stop->GetCaretLine().RoundedPixels();
    const CFormulaNode* node = stop->GetNode();
    // What has to come into view: the whole subtree beside the caret, a glyph's own box, or just
    // the caret line for other kinds.
    NodeRect box = line;
    switch (stop->GetKind()) {
        case CARET_BEFORE:
        case CARET_AFTER:
            box = node->GetSubtreeRect().RoundedPixels();
            break;
        case CARET_ON_GLYPH:
            box = node->GetOwnRect().RoundedPixels();
            break;
        default:
            break;
    }
    const std::int32_t x = line.left;
    const std::int32_t t = line.top;
    const std::int32_t w = box.Width();
    const std::int32_t h = box.Height();
    const std::int32_t c = clientHeight_;
    const std::int32_t W = clientWidth_;
    const std::int32_t v = vertical_.position;
    const std::int32_t hPos = horizontal_.position;

    std::int32_t newV = v;
    // Leaves two pixels at the edge: a line at -30 scrolls to stand at 2; with height 300, a box
    // from 290 to 310 moves up 12 to end at 298.
    if (t < 0)
        newV = v + t - 2;
    else if (t > 0 && t + h > c - 2)
        newV = v + t + h - c + 2;

    std::int32_t newH = hPos;
    // The box is taken to start at the caret. At x = -25 with width 40 the scroll drops by 35 and
    // puts x at 10; at 380 with width 50 in a window of 400 it rises by 40, ending the box at 390.
    if (stop->GetKind() != CARET_AFTER) {
        if (x <= 0 && x + w <= W)
            newH = w < W + 10 ? hPos + x - 10 : hPos + x - 2;
        else if (x < 0 && x + w > W)
            newH = hPos + x - 2;
        else if (x > 0 && x + w > W)
            newH = w < W - 10 ? hPos + x + w - W + 10 : hPos + box.left - 2;
    } else {
        // The caret stands after the box, whose left edge is therefore taken as x - w: with x = 30
        // and width 50 that is -20, and a scroll of -30 brings it to 10.
        const std::int32_t from = x - w;
        if (from < 0 && w < W)
            newH = hPos + x - w - 10;
        else if (x + w >= W && (from == 0 || (from < 0 && w >= W)))
            newH = hPos + x - W + 2;
        else if (from > 0 && line.right > W)
            newH = w < W - 10 ? hPos + x - W + 10 : hPos + x - W + 2;
    }

    vertical_.position = std::clamp(newV, 0, vertical_.Limit());
    horizontal_.position = std::clamp(newH, 0, horizontal_.Limit());
    // Compared after clamping, so a wish beyond the limits that changes nothing reports false.
    return vertical_.position != v || horizontal_.position != hPos;
}

}  // namespace tq
