// The caret controller's work with screen positions: the stop nearest to a
// point, the mouse's press and drag, vertical and page moves, and drawing.

#include <algorithm>
#include <limits>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/kinds/CRootFormulaNode.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/caret/CFormulaCaret.h"
#include "formula/window/caret/CaretDistance.h"
#include "formula/window/caret/CaretWindow.h"
#include "platform/gfx/Graphics.h"
#include "settings/CSettings.h"

namespace tq {

namespace {

// The lowest common ancestor of two nodes of one formula, with its children
// on the way to each; null when they share none.
const CFormulaNode* CommonAncestor(const CFormulaNode* q, const CFormulaNode* s,
                                   const CFormulaNode** towardQ, const CFormulaNode** towardS) {
    // Candidates rise from q and each is sought on the way up from s, so the first match is the
    // lowest shared node. A node counts as its own ancestor here: when q lies above s, q itself is
    // returned.
    for (const CFormulaNode* a = q; a; a = a->GetParent()) {
        const CFormulaNode* childS = nullptr;
        // childS trails b by one step, so at the match it is the child of the ancestor that leads
        // to s, or null when s itself is the ancestor.
        for (const CFormulaNode* b = s; b; childS = b, b = b->GetParent())
            if (b == a) {
                // The same trail for q, null when q is the ancestor.
                const CFormulaNode* childQ = nullptr;
                for (const CFormulaNode* c = q; c != a; c = c->GetParent())
                    childQ = c;
                *towardQ = childQ;
                *towardS = childS;
                return a;
            }
    }
    // The two out parameters are left unwritten on this path, so the caller has to set them
    // beforehand.
    return nullptr;
}

// True when the point lies so far outside the rectangle, across or along,
// that its edge distance cannot come to `best` (a pixel to spare for the
// rounding), so the search need not compute it.
bool FartherThan(gfx::Point p, const NodeRect& r, std::int32_t best) {
    // The subtraction is done in 64 bits so that far-off coordinates cannot overflow. Within the
    // rectangle's span the result is 0.
    const std::int64_t across =
        std::max<std::int64_t>({std::int64_t{r.left} - p.x, std::int64_t{p.x} - r.right, 0});
    const std::int64_t along =
        std::max<std::int64_t>({std::int64_t{r.top} - p.y, std::int64_t{p.y} - r.bottom, 0});
    // The larger of the two gaps is never more than the true distance, so skipping on it loses no
    // candidate. With best at 10, a gap of 12 is skipped, while one of 11 is still computed.
    return std::max(across, along) > std::int64_t{best} + 1;
}

// The stop of the list nearest to the point, when nearer than `best`,
// which it lowers.
CaretStop* NearestIn(const CaretStopList& stops, gfx::Point point, std::int32_t& best) {
    CaretStop* nearest = nullptr;
    for (std::int32_t i = 0; i < stops.GetCount(); ++i) {
        CaretStop* stop = stops.GetAt(i);
        const NodeRect line = stop->GetCaretLine().RoundedPixels();
        if (FartherThan(point, line, best))
            continue;
        const std::int32_t distance = DistanceToRectEdge(point, line);
        // Strictly nearer, so the first of equally distant stops stays. Because best is shared
        // with the caller, null means that nothing here beats it, not that the list is empty.
        if (distance < best) {
            best = distance;
            nearest = stop;
        }
    }
    return nearest;
}

// The stop in the empty slot under the point, when the point lies in one's
// box (or a pixel beside it): the nearest stop may be outside it, after the
// slot's structure, where typing would not reach the slot.
CaretStop* EmptySlotAt(const CaretStopList& stops, gfx::Point point) {
    constexpr std::int32_t kSlack = 1;
    for (std::int32_t i = 0; i < stops.GetCount(); ++i) {
        CaretStop* stop = stops.GetAt(i);
        const CFormulaNode* node = stop->GetNode();
        // An empty slot is represented by its before stop alone; its other stops would only repeat
        // the same box.
        if (stop->GetKind() != CARET_BEFORE || !node || !node->IsEmptyPlaceholder())
            continue;
        // Both bounds are inclusive: a box from 10 to 20 takes points from 9 to 21. Where the
        // widened boxes of two slots meet, the earlier stop in the list wins.
        const NodeRect box = node->GetSubtreeRect().RoundedPixels();
        if (point.x >= box.left - kSlack && point.x <= box.right + kSlack &&
            point.y >= box.top - kSlack && point.y <= box.bottom + kSlack)
            return stop;
    }
    return nullptr;
}

}  // namespace

CaretStop* CFormulaCaret::IntoText(CaretStop* stop) const {
    const CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    if (!IsFilledText(node) || stop->GetKind() == CARET_IN_TEXT)
        return stop;
    // For a text of three characters the after stop maps to index 3, behind the last character,
    // and the before stop to index 0.
    const std::int32_t index = stop->GetKind() == CARET_AFTER ? node->GetTextLength() : 0;
    CaretStop* inText = Stop(node, CARET_IN_TEXT, index);
    // Without such a text stop the caret keeps the stop it was given, so a stop that is not null
    // never turns into null here.
    return inText ? inText : stop;
}

CaretStop* CFormulaCaret::FindNearestStop(const CFormulaTree& tree, gfx::Point point) const {
    const CaretStopList* stops = FindStopList(tree.GetKey());
    std::int32_t best = std::numeric_limits<std::int32_t>::max() - 1;
    return stops ? NearestIn(*stops, point, best) : nullptr;
}

CaretStop* CFormulaCaret::FindNearestStopInRange(gfx::Point point, const CFormulaTree* first,
                                                 const CFormulaTree* last) const {
    // A missing end, or one that is not in the document, gives -1, and the loop below then does
    // not run at all.
    const std::int32_t from = first ? window_.DocumentIndexOf(first->GetKey()) : -1;
    const std::int32_t to = last ? window_.DocumentIndexOf(last->GetKey()) : -1;
    CaretStop* nearest = nullptr;
    std::int32_t best = std::numeric_limits<std::int32_t>::max() - 1;
    // best carries over from formula to formula, so a later one must be strictly nearer to take
    // over. That is what gives ties to the earlier formula.
    for (std::int32_t i = from; from >= 0 && i <= to; ++i)
        if (const CaretStopList* stops = FindStopList(window_.GetFormula(i)->GetKey()))
            if (CaretStop* stop = NearestIn(*stops, point, best))
                nearest = stop;
    return nearest;
}

void CFormulaCaret::PlaceAtPoint(const CFormulaTree& tree, gfx::Point point) {
    ClearSelection();
    const CaretStopList* stops = FindStopList(tree.GetKey());
    // The slot under the point goes before the nearest stop, even if another stop's caret line is
    // closer.
    CaretStop* slot = stops ? EmptySlotAt(*stops, point) : nullptr;
    CaretStop* stop = slot ? slot : IntoText(FindNearestStop(tree, point));
    SetCurrentStop(stop);
    // In a formula without stops the caret becomes null, and the remembered x keeps its earlier
    // value.
    if (stop)
        UpdateRememberedX();
    SetSelectedCount(0);
    SetTextSelection(0);
    UpdateSelection();
}

std::int32_t CFormulaCaret::ExtendSelectionToPoint(gfx::Point point, const CFormulaTree* first,
                                                   const CFormulaTree* last) {
    // The cases below are tried in order: same text, same node, another formula, one node inside
    // the other, and last two branches under a common ancestor. Each relies on the earlier ones
    // having returned.
    CaretStop* current = GetCurrentStop();
    if (!current)
        return 0;
    CFormulaNode* q = current->GetNode();
    const CaretStop* r = IntoText(FindNearestStopInRange(point, first, last));
    const CFormulaNode* s = r ? r->GetNode() : nullptr;
    if (!s)
        return Finish();
    // Within one text the caret stays put and only the signed count changes: from index 2, a point
    // at 5 gives 3 and a point at 0 gives -2. Once the point leaves the text, the text is selected
    // as one element and the cases below go on from its before stop.
    if (current->GetKind() == CARET_IN_TEXT) {
        ClearSelection();
        if (r->GetKind() == CARET_IN_TEXT && s == q) {
            SetTextSelection(r->GetCharIndex() - current->GetCharIndex());
            return Finish();
        }
        if (CaretStop* before = Stop(q, CARET_BEFORE))
            SetCurrentStop(before);
        SetSelectedCount(1);
    }
    if (s == q) {
        if (GetSelectedCount() == 0) {
            ClearSelection();
            if (CaretStop* before = Stop(q, CARET_BEFORE))
                SetCurrentStop(before);
            SetSelectedCount(1);
        }
        return Finish();
    }
    if (s->GetFormulaKey() != caretFormulaKey_) {
        // Both indices, and the previous key and count, are taken before SetCurrentStop, which can
        // change the caret formula.
        const std::int32_t b = window_.DocumentIndexOf(caretFormulaKey_);
        const std::int32_t c = window_.DocumentIndexOf(s->GetFormulaKey());
        previousFormulaKey_ = caretFormulaKey_;
        previousFormulaCount_ = selectedFormulas_;
        if (CaretStop* start = FirstStopOf(c))
            SetCurrentStop(start);
        if (selectedFormulas_ == 0) {
            // The caret now stands in formula c, so the count has to reach back to b. From b = 5
            // to c = 3 it is 3, covering 3 to 5; from b = 3 to c = 5 it is -3, covering the same
            // formulas.
            selectedFormulas_ = c < b ? b - c + 1 : b - c - 1;
        } else {
            // With the caret at 3 and a count of 3, moving to 4 gives 2, covering 4 to 5. A lone
            // formula is written as 1, not -1: caret 5, count -3, moving to 3. A result of 0
            // becomes -2: caret 5, count 1, moving to 6 covers 5 to 6.
            const std::int32_t n = b + previousFormulaCount_ - c;
            selectedFormulas_ = n == -1 ? 1 : n == 0 ? -2 : n;
        }
        return Finish();
    }
    // The stop is read again because the text case may have moved the caret. Element counts start
    // from a before stop, so from any other kind only the refresh is done.
    if (GetCurrentStop()->GetKind() != CARET_BEFORE)
        return Finish();
    // The point is inside the caret's own element, which is then selected whole; a larger count
    // already set is kept.
    if (q->HasDescendant(s)) {
        if (GetSelectedCount() == 0)
            SetSelectedCount(1);
        return Finish();
    }
    // The point's element encloses the caret's, so the caret moves out to it and the selection
    // becomes that one element.
    if (s->HasDescendant(q)) {
        if (CaretStop* before = Stop(s, CARET_BEFORE))
            SetCurrentStop(before);
        SetSelectedCount(1);
        return Finish();
    }
    const CFormulaNode* towardQ = nullptr;
    const CFormulaNode* towardS = nullptr;
    const CFormulaNode* a = CommonAncestor(q, s, &towardQ, &towardS);
    if (!a || !towardQ || !towardS)
        return Finish();
    const NodeRow* row = a->GetRows().FindRowOf(towardQ);
    const std::int32_t iq = row ? row->IndexOf(towardQ) : -1;
    const std::int32_t is = row ? row->IndexOf(towardS) : -1;
    // The branches lie in different rows of the ancestor, which no run of elements can span, so
    // the ancestor is selected as a whole.
    if (iq < 0 || is < 0) {
        SetSelectedCount(1);
        if (CaretStop* before = Stop(a, CARET_BEFORE))
            SetCurrentStop(before);
    } else {
        // The selection so far counts where the caret stands in that row;
        // from deeper down, it is the caret's ancestor there.
        const bool inRow = towardQ == q;
        const std::int32_t first = inRow ? GetSelectionFirst() : iq;
        const std::int32_t last = inRow ? GetSelectionLast() : iq;
        if (iq < is) {
            // With elements 2 to 3 selected and the point in 5, the count is 5 - 2 + 1 = 4 from
            // element 2.
            SetSelectedCount(is - first + 1);
            if (CaretStop* before = Stop(row->GetAt(first), CARET_BEFORE))
                SetCurrentStop(before);
        } else {
            // Backwards the last element stays: with 2 to 3 selected and the point in 1, the count
            // is 3 - 1 + 1 = 3 and the caret moves to element 1.
            SetSelectedCount(last - is + 1);
            if (CaretStop* before = Stop(towardS, CARET_BEFORE))
                SetCurrentStop(before);
        }
    }
    return Finish();
}

CaretStop* CFormulaCaret::FindStopVertically(gfx::Point point, bool above) const {
    const std::int32_t f = window_.DocumentIndexOf(caretFormulaKey_);
    const std::int32_t neighbour = above ? f - 1 : f + 1;
    const CaretStopList* lists[2] = {FindStopList(caretFormulaKey_), nullptr};
    // The neighbour must be laid out before its caret lines are compared. Only this one formula is
    // looked at, never one further on.
    if (f >= 0 && neighbour >= 0 && neighbour < window_.GetFormulaCount())
        lists[1] = FindStopList(window_.EnsureLaidOut(neighbour)->GetKey());
    CaretStop* nearest = nullptr;
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    for (const CaretStopList* stops : lists)
        for (std::int32_t i = 0; stops && i < stops->GetCount(); ++i) {
            CaretStop* stop = stops->GetAt(i);
            const NodeRect line = stop->GetCaretLine().RoundedPixels();
            // Strictly beyond, which leaves out stops level with the caret: going up from a line
            // top at 40, a line ending at 39 counts and one ending at 40 does not.
            const bool beyond = above ? line.bottom < point.y : point.y < line.top;
            if (!beyond)
                continue;
            // Distance is measured to the edge facing the caret, so the height of the target line
            // plays no part.
            const std::int32_t edge = above ? line.bottom : line.top;
            const std::int32_t distance =
                DistanceToSegment(point, {line.left, edge}, {line.right, edge});
            if (distance < best) {
                best = distance;
                nearest = stop;
            }
        }
    return nearest;
}

CaretStop* CFormulaCaret::FindStopAbove(gfx::Point point) const {
    return FindStopVertically(point, true);
}

CaretStop* CFormulaCaret::FindStopBelow(gfx::Point point) const {
    return FindStopVertically(point, false);
}

std::int32_t CFormulaCaret::MoveVertically(bool up) {
    const CaretStop* current = GetCurrentStop();
    if (!current)
        return 0;
    // The selection is dropped before the search, so it goes even when there is no stop that way.
    ClearSelection();
    const NodeRect line = current->GetCaretLine().RoundedPixels();
    CaretStop* target = FindStopVertically({rememberedX_, up ? line.top : line.bottom}, up);
    if (!target)
        return 1;
    target = IntoText(target);
    SetCurrentStop(target);
    // The remembered x stays, so that a run of vertical moves keeps its
    // column.
    UpdateSelection();
    return 1;
}

std::int32_t CFormulaCaret::MoveUp() {
    return MoveVertically(true);
}

std::int32_t CFormulaCaret::MoveDown() {
    return MoveVertically(false);
}

std::int32_t CFormulaCaret::Page(const CFormulaTree* first, const CFormulaTree* last,
                                 std::int32_t clientHeight, bool down) {
    if (!GetCurrentStop())
        return 0;
    ClearSelection();
    const std::int32_t c = CaretFormulaIndex();
    const std::int32_t end = down ? window_.GetFormulaCount() - 1 : 0;
    std::int32_t target = c;
    // In the first or last formula, target stays at c and the caret goes to that formula's own
    // first stop.
    if (c >= 0 && c != end) {
        const NodeRect rect = window_.GetFormula(c)->GetRect();
        // The probe lies one client height from the formula's top: with a top of 100 and a height
        // of 600, at 700 going down and at -500 going up.
        const gfx::Point probe{rect.left, down ? rect.top + clientHeight : rect.top - clientHeight};
        const CaretStop* nearest = FindNearestStopInRange(probe, first, last);
        target = nearest ? window_.DocumentIndexOf(nearest->GetNode()->GetFormulaKey()) : c;
        // When the probe finds nothing new, as in a formula taller than the client area, the page
        // move still advances by one formula. The step stays inside the document because c is not
        // the end.
        if (target == c || target < 0)
            target = down ? c + 1 : c - 1;
    }
    if (CaretStop* start = FirstStopOf(target))
        SetCurrentStop(start);
    // Unlike a move by line, a page move also renews the remembered x.
    return Finish();
}

std::int32_t CFormulaCaret::PageUp(const CFormulaTree* first, const CFormulaTree* last,
                                   std::int32_t clientHeight) {
    return Page(first, last, clientHeight, false);
}

std::int32_t CFormulaCaret::PageDown(const CFormulaTree* first, const CFormulaTree* last,
                                     std::int32_t clientHeight) {
    return Page(first, last, clientHeight, true);
}

void CFormulaCaret::DrawCaret(gfx::Graphics& graphics) const {
    const CaretStop* stop = GetCurrentStop();
    CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    const CSettings* settings = window_.GetHost().GetSettings();
    if (!node || !settings)
        return;
    gfx::Pen pen{gfx::ArgbFromColorRef(settings->CursorColor)};
    // The frame is the one last stored by UpdateSelection, so that has to run after every caret
    // change and before drawing.
    const NodeRect& frame = elementFrame_;
    const auto line = [&](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
        graphics.DrawLine(pen, {static_cast<double>(x1), static_cast<double>(y1)},
                          {static_cast<double>(x2), static_cast<double>(y2)});
    };
    if (stop->GetKind() == CARET_IN_TEXT) {
        // Inside a text the bar takes its x from the stop but its height from the element frame,
        // and the line beneath stays solid whatever is selected.
        const std::int32_t x = stop->GetCaretLine().left.RoundPixels();
        line(x, frame.top, x, frame.bottom);
        line(frame.left, frame.bottom, frame.right, frame.bottom);
        // The formula's picture is drawn anew at the next paint, so the
        // caret goes with the next blink.
        if (NodeTree* tree = node->GetTree(); tree)
            if (auto* root = dynamic_cast<CRootFormulaNode*>(tree->GetRoot()))
                root->SetRepaintRequest(1);
        return;
    }
    // The bar is drawn before the pen style changes, so it is solid and only the line beneath can
    // be dotted.
    line(frame.left, frame.top, frame.left, frame.bottom);
    if (GetSelectedCount() == 0)
        pen.style = gfx::PenStyle::Dotted;
    line(frame.left, frame.bottom, frame.right, frame.bottom);
}

}  // namespace tq
