/*
 * Implements the text leaves of a formula: a fixed string, an editable text and a free text
 * derived from the editable one. For the editable kinds, Measure, drawing and caret stops share
 * one cached list of character boxes, which CharBoxes rebuilds when the text, font, metrics, gap
 * or grouping differ. Measure has to run before drawing, since it sets the group gap and the left
 * bearing that the other methods apply to those boxes. Dissolve deletes characters, merges
 * neighbouring texts and turns an emptied text into a placeholder or removes it from its row.
 */
#include "formula/nodes/kinds/CEditStringFormulaNode.h"

#include <algorithm>
#include <cmath>

#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/kinds/CRootFormulaNode.h"
#include "formula/nodes/kinds/CScriptFormulaNodes.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/TextMetrics.h"
#include "settings/CSettings.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

bool IsDecimalDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsDigitOfBase(char16_t c, std::int32_t base) {
    switch (base) {
        case 2:
            return c == u'0' || c == u'1';
        case 8:
            return c >= u'0' && c <= u'7';
        case 16:
            return IsDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        default:
            return IsDecimalDigit(c);
    }
}

// Where the gaps of a number go: groups counted from the point outwards.
std::vector<std::int32_t> GapsOf(std::u16string_view text, std::int32_t base,
                                 std::int32_t groupSize) {
    std::vector<std::int32_t> gaps;
    // A group size of 0 means grouping is off; returning here also keeps the modulo below from
    // dividing by zero.
    if (text.empty() || groupSize <= 0)
        return gaps;
    const std::int32_t length = static_cast<std::int32_t>(text.size());
    // point equal to length means that no decimal point has been met, so a second point fails the
    // digit test and the text gets no gaps.
    std::int32_t point = length;
    for (std::int32_t i = 0; i < length; ++i) {
        if (base == 10 && text[static_cast<std::size_t>(i)] == u'.' && point == length) {
            point = i;
            continue;
        }
        if (!IsDigitOfBase(text[static_cast<std::size_t>(i)], base))
            return gaps;
    }
    // lead is the size of the incomplete first group. For 1234567.89012 in groups of 3, point is 7
    // and lead is 1, giving gaps after indices 0 and 3; the fraction is counted from the point and
    // gives one after index 10: 1 234 567.890 12. The loop limits keep a gap from standing after
    // the last digit on either side.
    const std::int32_t lead = point % groupSize;
    for (std::int32_t p = 0; p <= point - 2; ++p)
        if (((p + 1 - lead) % groupSize + groupSize) % groupSize == 0)
            gaps.push_back(p);
    for (std::int32_t p = point + 1; p <= length - 2; ++p)
        if ((p - point) % groupSize == 0)
            gaps.push_back(p);
    return gaps;
}

CFormulaNode* TopOf(CFormulaNode* node) {
    while (node && node->GetParent())
        node = node->GetParent();
    return node;
}

}  // namespace

// --- CStringFormulaNode ---

CStringFormulaNode::CStringFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_STRING;
}

CStringFormulaNode::CStringFormulaNode() {
    type_ = NODE_TYPE_STRING;
}

void CStringFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    gfx::Argb colour = gfx::kOpaqueBlack;
    GetDrawColor(graphics, &colour);
    graphics.SetSmoothing(gfx::Smoothing::None);
    // Starts left of the box by the bearing that Measure took off the width, so the first
    // character's measured edge falls on the box's left side.
    graphics.DrawString(text_, GetGfxFont(), colour,
                        gfx::PointF((own_.left - leftBearing_).ToPixels(), own_.top.ToPixels()));
}

void CStringFormulaNode::CalcBaseline() {
    baseline_ = own_.Height() / 2;
}

void CStringFormulaNode::Measure(const gfx::TextMetrics& metrics) {
    // From the origin every time: a box kept from the last layout has been
    // moved into place since.
    own_ = {};
    leftBearing_ = {};
    // Trailing blanks are left out of the width; a text of blanks alone keeps the empty box set
    // above.
    const std::size_t last = text_.find_last_not_of(u' ');
    if (last == std::u16string::npos)
        return;
    const std::vector<gfx::RectF> boxes = metrics.CharacterBoxes(GetGfxFont(), text_);
    if (boxes.size() != text_.size())
        return;
    const gfx::RectF& box = boxes[last];
    // The right edge still includes the space before the first character. With a first edge at 2
    // and a last right edge at 30, the final width is 28.
    own_ = LayoutBox::OfSize(box.Right(), box.height);
    leftBearing_ = LayoutUnit::FromPixels(boxes.front().x);
    own_.right -= leftBearing_;
}

void CStringFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    LinkAcross(before, after);
}

void CStringFormulaNode::Arrange(const gfx::TextMetrics&) {
    UpdateBounds();
}

std::unique_ptr<CFormulaNode> CStringFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    // The bearing belongs to this class, so the base Clone cannot carry it over.
    static_cast<CStringFormulaNode&>(*copy).leftBearing_ = leftBearing_;
    return copy;
}

void CStringFormulaNode::SetText(std::u16string_view text) {
    text_ = text.empty() ? std::u16string(u" ") : std::u16string(text);
}

// --- CEditStringFormulaNode ---

CEditStringFormulaNode::CEditStringFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_EDIT_STRING;
    AcquireEngine();
}

CEditStringFormulaNode::CEditStringFormulaNode() {
    type_ = NODE_TYPE_EDIT_STRING;
}

CEditStringFormulaNode::~CEditStringFormulaNode() = default;

// Keeps an engine already held. Without a host engine_ stays unset, and GetDrawColor then leaves
// names in the plain text colour.
void CEditStringFormulaNode::AcquireEngine() {
    if (engine_)
        return;
    if (FormulaHost* host = GetHost())
        engine_ = host->AcquireEngine();
}

void CEditStringFormulaNode::TextChanged() {
    cache_.valid = false;
    if (NodeTree* tree = GetTree())
        tree->SetDirty();
}

// Decides whether the digits are grouped, and how. The default result has size 0, for which GapsOf
// returns no gaps. A base set through SetDigitBase outranks the one a subscript names, and 10 is
// the fallback.
CEditStringFormulaNode::Grouping CEditStringFormulaNode::GetGrouping() const {
    const CSettings* settings = GetSettings();
    if (!GroupsDigits() || placeholder_ || !settings || !settings->NumberSpacesShow)
        return {};
    // A result's digits group by the base its display gave them; a number
    // in a subscript that names its base by that base.
    std::int32_t base = digitBase_ != 0 ? digitBase_ : 10;
    const auto* subscript = dynamic_cast<const CSubscriptFormulaNode*>(GetParent());
    if (digitBase_ == 0 && subscript) {
        constexpr std::int32_t kBases[] = {2, 8, 10, 16};
        const std::int32_t named = subscript->GetNumberBase();
        // GetNumberBase gives an index into kBases, not the base itself: 3 means base 16 and so
        // the hexadecimal group size. A negative index leaves 10.
        if (named >= 0)
            base = kBases[named];
    }
    const std::int32_t size = base == 2    ? settings->BinNumberSpacesCount
                              : base == 8  ? settings->OctNumberSpacesCount
                              : base == 16 ? settings->HexNumberSpacesCount
                                           : settings->DecNumberSpacesCount;
    return {base, size};
}

std::vector<std::int32_t> CEditStringFormulaNode::GetGapPositions() const {
    const Grouping grouping = GetGrouping();
    return GapsOf(text_, grouping.base, grouping.size);
}

const std::vector<LayoutBox>& CEditStringFormulaNode::CharBoxes(
    const gfx::TextMetrics& metrics) const {
    const Grouping grouping = GetGrouping();
    // The gap and grouping are compared as well as the valid flag, so a changed setting or digit
    // base rebuilds the boxes without a call to TextChanged.
    if (cache_.valid && cache_.metrics == &metrics && cache_.font == GetSharedFont() &&
        cache_.gap == groupGap_ && cache_.grouping == grouping)
        return cache_.boxes;
    const std::vector<std::int32_t> gaps = GapsOf(text_, grouping.base, grouping.size);
    const std::vector<gfx::RectF> boxes = metrics.CharacterBoxes(GetGfxFont(), MeasuredText());
    cache_.boxes.clear();
    cache_.boxes.reserve(boxes.size());
    std::size_t gapIndex = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // One gap for every gap position before this character.
        while (gapIndex < gaps.size() && gaps[gapIndex] < static_cast<std::int32_t>(i))
            ++gapIndex;
        LayoutBox box = LayoutBox::FromRectF(boxes[i]);
        box.Offset(groupGap_ * static_cast<std::int64_t>(gapIndex), {});
        cache_.boxes.push_back(box);
    }
    cache_.firstLeft = boxes.empty() ? LayoutUnit{} : LayoutUnit::FromPixels(boxes.front().x);
    cache_.valid = true;
    cache_.metrics = &metrics;
    cache_.font = GetSharedFont();
    cache_.gap = groupGap_;
    cache_.grouping = grouping;
    return cache_.boxes;
}

// The index may equal the text length, which yields the last character's box; an empty text has no
// box to give.
bool CEditStringFormulaNode::GetCharBox(const gfx::TextMetrics& metrics, std::int32_t charIndex,
                                        LayoutBox* box, bool subtractBearing) const {
    const std::int32_t length = GetTextLength();
    if (!box || length == 0 || charIndex < 0 || charIndex > length)
        return false;
    return BoxAt(CharBoxes(metrics), charIndex, subtractBearing, box);
}

// Expects a non-empty text and an index from 0 to its length, as both callers make sure; with an
// empty text the index below would become -1.
bool CEditStringFormulaNode::BoxAt(const std::vector<LayoutBox>& boxes, std::int32_t charIndex,
                                   bool subtractBearing, LayoutBox* box) const {
    const std::int32_t length = GetTextLength();
    if (static_cast<std::int32_t>(boxes.size()) != length)
        return false;
    *box = boxes[static_cast<std::size_t>(charIndex == length ? length - 1 : charIndex)];
    if (subtractBearing)
        box->Offset(-leftBearing_, {});
    return true;
}

void CEditStringFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    gfx::Argb colour = gfx::kOpaqueBlack;
    GetDrawColor(graphics, &colour);
    graphics.SetSmoothing(gfx::Smoothing::None);
    // The flag is tested as well as the text because Restructure gives a placeholder a blank,
    // which would otherwise be drawn as text.
    if (placeholder_ || text_.empty()) {
        graphics.DrawRectangle(gfx::Pen{colour}, own_.ToRectF());
        return;
    }
    const gfx::TextMetrics& metrics = graphics.Metrics();
    const std::vector<LayoutBox>& boxes = CharBoxes(metrics);
    if (boxes.size() != text_.size())
        return;
    const gfx::Font& font = GetGfxFont();
    const double originX = (own_.left - leftBearing_).ToPixels();
    const double originY = own_.top.ToPixels();

    // Equal bounds select nothing, so these zeros stand for every case in which the selection is
    // not in this node.
    std::int32_t selectionStart = 0, selectionEnd = 0;
    gfx::Argb highlight = 0, highlightText = colour;
    const FormulaCaret* caret = GetCaret();
    const CaretStop* stop = caret ? caret->GetCurrentStop() : nullptr;
    if (stop && stop->GetNode() == this && caret->GetTextSelectionCount() != 0) {
        const std::int32_t length = GetTextLength();
        selectionStart = std::clamp(caret->GetTextSelectionStart(), 0, length);
        // Clamping to selectionStart keeps the range from running backwards.
        selectionEnd = std::clamp(caret->GetTextSelectionEnd(), selectionStart, length);
        FormulaHost* window = GetTree() ? GetTree()->GetHost() : nullptr;
        highlight = window ? window->GetHighlightColour() : 0xFF0078D7;
        highlightText = window ? window->GetHighlightTextColour() : 0xFFFFFFFF;
    }
    // Each character stands at its own box. A run of unselected
    // characters goes in one call; a selected one is drawn over its own
    // highlight, character by character, as a highlight may cover the
    // overhang of the character before.
    std::vector<double> lefts;
    lefts.reserve(text_.size());
    std::size_t runStart = 0;
    auto isSelected = [&](std::size_t i) {
        const auto at = static_cast<std::int32_t>(i);
        return at >= selectionStart && at < selectionEnd;
    };
    for (std::size_t i = 0; i < text_.size(); ++i) {
        LayoutBox box = boxes[i];
        box.Offset(-leftBearing_, {});
        const bool selected = isSelected(i);
        if (selected) {
            LayoutUnit nextX = box.right;
            if (i + 1 < boxes.size()) {
                // The highlight ends at the next character's left, not at this one's right edge,
                // so a digit-group gap between them is highlighted too.
                nextX = boxes[i + 1].left - leftBearing_;
                if (nextX < LayoutUnit{})
                    nextX += Px(1);
            }
            // Adding the bearing undoes the offset applied to box above.
            const LayoutUnit left =
                box.left + leftBearing_ + (leftBearing_ > LayoutUnit{} ? Px(1) : LayoutUnit{});
            graphics.FillRectangle(
                highlight, gfx::RectF(originX + left.ToPixels(), originY + box.top.ToPixels(),
                                      (nextX - left).ToPixels(), box.Height().ToPixels()));
        }
        if (lefts.empty())
            runStart = i;
        // Positions are relative to the run's first character, whose own entry is 0.
        lefts.push_back((box.left - (boxes[runStart].left - leftBearing_)).ToPixels());
        // The end-of-text test must come before the two that look at character i + 1. With
        // characters 2 and 3 of 12345 selected, the runs are 12, 3, 4 and 5.
        const bool runEnds = selected || i + 1 == text_.size() || isSelected(i + 1) ||
                             boxes[i + 1].top != boxes[runStart].top;
        if (!runEnds)
            continue;
        graphics.DrawCharacters(
            std::u16string_view(text_).substr(runStart, lefts.size()), font,
            selected ? highlightText : colour,
            gfx::PointF(originX + (boxes[runStart].left - leftBearing_).ToPixels(),
                        originY + boxes[runStart].top.ToPixels()),
            lefts);
        lefts.clear();
    }
}

// Deletes the selection if there is one, otherwise the character before or after the caret. At the
// end of the text a forward delete pulls in the next text instead. False means that nothing was
// changed.
bool CEditStringFormulaNode::Dissolve(CaretSnapshot* snapshot, bool backward) {
    FormulaCaret* caret = GetCaret();
    const CaretStop* stop = caret ? caret->GetCurrentStop() : nullptr;
    if (!stop)
        return false;
    const std::int32_t length = GetTextLength();
    std::int32_t at = stop->GetKind() == CARET_AFTER ? length : stop->GetCharIndex();
    // A stop without a character index may carry -1, which becomes the start of the text.
    at = std::clamp(at, 0, length);
    NodeTree* tree = GetTree();
    CFormulaNode* parent = GetParent();
    NodeRow* row = parent ? parent->GetRows().FindRowOf(this) : nullptr;
    const std::int32_t index = row ? row->IndexOf(this) : -1;
    auto place = [&](const CFormulaNode* node, std::int32_t kind, std::int32_t charIndex) {
        // An emptied text is a placeholder before the caret is placed on
        // it: the caret stands before a placeholder, in a text's characters.
        if (node == this)
            placeholder_ = text_.empty();
        if (snapshot)
            snapshot->Set(tree, node, 0, 0, kind, charIndex, 0);
    };
    // The root is found before this node may leave its row.
    CFormulaNode* root = TopOf(this);
    // Holds this node once it has left its row, until its last use below.
    std::unique_ptr<CFormulaNode> removed;

    // A selection is deleted the same way in both directions, and the caret goes to where it
    // began.
    if (caret->GetTextSelectionCount() != 0) {
        const std::int32_t start = std::clamp(caret->GetTextSelectionStart(), 0, length);
        const std::int32_t end = std::clamp(caret->GetTextSelectionEnd(), start, length);
        text_.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        if (text_.empty())
            place(this, CARET_BEFORE, -1);
        else
            place(this, CARET_IN_TEXT, start);
    } else if (backward) {
        if (at == 0)
            return false;
        text_.erase(static_cast<std::size_t>(at - 1), 1);
        if (!text_.empty()) {
            // The text is empty from here on. Alone in its row, the node stays as the slot's
            // placeholder; otherwise it leaves, and the caret goes after the element before it if
            // it was last, or else before the one that follows.
            place(this, CARET_IN_TEXT, at - 1);
        } else if (!row || row->GetCount() == 1) {
            place(this, CARET_BEFORE, -1);
        } else if (index == row->GetCount() - 1) {
            place(row->GetAt(index - 1), CARET_AFTER, -1);
            removed = row->RemoveAt(index);
        } else {
            place(row->GetAt(index + 1), CARET_BEFORE, -1);
            removed = row->RemoveAt(index);
        }
    } else if (at >= length) {
        CFormulaNode* next = row ? row->GetAt(index + 1) : nullptr;
        // Only the two editable text kinds can be merged; any other neighbour is left for the
        // caller to deal with.
        if (!next || !IsEditText(next->GetType()))
            return false;
        // A placeholder may hold the blank that Restructure gives it, and that blank must not be
        // added to the text.
        if (!next->IsEmptyPlaceholder())
            text_ += next->GetText();
        row->RemoveAt(index + 1);
        // The caret stays at the seam: 12 joined with 34 gives 1234 with the caret at index 2.
        place(this, CARET_IN_TEXT, at);
    } else {
        text_.erase(static_cast<std::size_t>(at), 1);
        if (text_.empty())
            place(this, CARET_BEFORE, -1);
        else
            place(this, CARET_IN_TEXT, at);
    }
    // Also covers the paths where place was given another node and so did not update the flag.
    placeholder_ = text_.empty();
    TextChanged();
    if (auto* top = dynamic_cast<CRootFormulaNode*>(root); top && placeholder_)
        top->SetRepaintRequest(1);
    return true;
}

void CEditStringFormulaNode::CalcBaseline() {
    baseline_ = own_.Height() / 2;
}

void CEditStringFormulaNode::Measure(const gfx::TextMetrics& metrics) {
    const CSettings* settings = GetSettings();
    // Must be settled before any box is read: CharBoxes shifts the characters by this gap and
    // compares it with the cached one.
    groupGap_ = {};
    if (GroupsDigits() && settings && settings->NumberSpacesShow)
        groupGap_ = LayoutUnit::FromPixels(DotBox(metrics).width);
    if (placeholder_ || text_.empty()) {
        const gfx::RectF dot = DotBox(metrics);
        own_ = LayoutBox::OfSize(dot.width, dot.height);
        return;
    }
    // The width ends at the last character that is not a blank, so 12 followed by two blanks is as
    // wide as 12 alone.
    const std::size_t last = text_.find_last_not_of(u' ');
    if (last == std::u16string::npos) {
        // Blanks alone have no width but keep the height of a line.
        own_ = LayoutBox::OfSize(0, MeasureShortText(metrics, u" ").height);
        return;
    }
    LayoutBox box;
    // The bearing is not subtracted here because leftBearing_ may still belong to the previous
    // text; it is renewed just below and then taken off the width.
    if (!GetCharBox(metrics, static_cast<std::int32_t>(last), &box, false))
        return;
    own_ = {{}, {}, box.right, box.Height()};
    // The boxes just read measured this very text.
    leftBearing_ = cache_.firstLeft;
    own_.right -= leftBearing_;
}

// Gives a placeholder one blank as its text. From then on the text is not empty although the slot
// is, so the flag, not the text, tells whether a slot is empty. Only the cache is reset; the tree
// is not marked as changed.
void CEditStringFormulaNode::Restructure(std::int32_t*) {
    if (placeholder_ && text_ != u" ") {
        text_ = u" ";
        cache_.valid = false;
    }
}

// Makes one stop more than there are characters: abc gets stops 0 to 3, with stop 3 behind the c.
// A placeholder gets none of its own and is passed over by LinkAcross.
void CEditStringFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    FormulaCaret* caret = GetCaret();
    if (placeholder_ || text_.empty() || !caret) {
        LinkAcross(before, after);
        return;
    }
    CaretStopList& stops = caret->GetStopList(GetFormulaKey());
    const std::int32_t length = GetTextLength();
    const NodeTree* tree = GetTree();
    FormulaHost* window = tree ? tree->GetHost() : nullptr;
    // The boxes are fetched once for the whole loop. Without a host the stops are still made and
    // linked, but carry no character box.
    const std::vector<LayoutBox>* boxes = window ? &CharBoxes(window->GetTextMetrics()) : nullptr;
    CaretStop* previous = before;
    for (std::int32_t i = 0; i <= length; ++i) {
        CaretStop made(previous, nullptr, this, CARET_IN_TEXT, i);
        if (LayoutBox box; boxes && BoxAt(*boxes, i, true, &box))
            made.SetCharBox(box, length);
        // The chain is built from the pointers Add returns, not from the local stop, which is gone
        // after each round.
        CaretStop* stop = stops.Add(made);
        if (previous)
            previous->SetNext(stop);
        previous = stop;
    }
    LinkAcross(previous, after);
}

void CEditStringFormulaNode::Arrange(const gfx::TextMetrics&) {
    UpdateBounds();
}

std::unique_ptr<CFormulaNode> CEditStringFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    auto& edit = static_cast<CEditStringFormulaNode&>(*copy);
    // The flag is copied, not derived from the text, as a placeholder may hold a blank. The box
    // cache is not handed over here.
    edit.placeholder_ = placeholder_;
    edit.leftBearing_ = leftBearing_;
    edit.groupGap_ = groupGap_;
    edit.digitBase_ = digitBase_;
    edit.AcquireEngine();
    return copy;
}

void CEditStringFormulaNode::SetText(std::u16string_view text) {
    // digitBase_ is left as it is, so a caller that writes another kind of number has to set the
    // base as well.
    text_.assign(text);
    placeholder_ = text_.empty();
    TextChanged();
}

void CEditStringFormulaNode::GetDrawColor(gfx::Graphics& graphics, gfx::Argb* out) {
    if (!out)
        return;
    if (IsSelected()) {
        CFormulaNode::GetDrawColor(graphics, out);
        return;
    }
    *out = gfx::ArgbFromColorRef(GetTextColor());
    // A text that starts with a decimal digit is taken as a number, and the engine is not asked
    // about it.
    if (placeholder_ || text_.empty() || IsDecimalDigit(text_.front()) || !engine_)
        return;
    FormulaHost* window = GetTree() ? GetTree()->GetHost() : nullptr;
    const CSettings* settings = GetSettings();
    std::int32_t position = 0;
    if (!window || !settings || !window->GetFormulaIndex(GetFormulaKey(), position))
        return;
    // The order decides when a name fits several kinds: a variable wins over a function, and a
    // function over a unit.
    if (engine_->IsVariableName(text_, position))
        *out = gfx::ArgbFromColorRef(settings->VariablesColor);
    else if (engine_->IsFunctionName(text_, position))
        *out = gfx::ArgbFromColorRef(settings->FunctionsColor);
    else if (engine_->IsUnitName(text_, position))
        *out = gfx::ArgbFromColorRef(settings->MeasuresColor);
}

// --- CTextStringFormulaNode ---

CTextStringFormulaNode::CTextStringFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_TEXT_STRING;
}

CTextStringFormulaNode::CTextStringFormulaNode() {
    type_ = NODE_TYPE_TEXT_STRING;
}

std::u16string CTextStringFormulaNode::MeasuredText() const {
    std::u16string measured = text_;
    // One character replaces one, so the measured text keeps the length of text_; BoxAt rejects
    // boxes whose number differs. The stored text keeps its blanks.
    std::replace(measured.begin(), measured.end(), u' ', u'.');
    return measured;
}

void CTextStringFormulaNode::Measure(const gfx::TextMetrics& metrics) {
    const gfx::Font& font = GetGfxFont();
    if (IsEmptyPlaceholder() || text_.empty()) {
        const gfx::RectF dot = DotBox(metrics);
        own_ = LayoutBox::OfSize(dot.width, dot.height);
        return;
    }
    LayoutBox box;
    // Asking for the index after the text yields the last character's box, blank or not, so
    // trailing blanks widen this text, unlike in the editable one.
    if (!GetCharBox(metrics, GetTextLength(), &box, false))
        return;
    own_ = {{}, {}, box.right, box.Height()};
    // Measured on the real text, not the dotted one, so a leading blank counts with its own edge
    // and not that of a dot.
    const LayoutUnit bearing = LayoutUnit::FromPixels(metrics.CharacterBox(font, text_, 0).x);
    SetLeftBearing(bearing);
    own_.right -= bearing;
}

// Never consults the engine: free text has a single colour of its own, whatever names it contains,
// and a selected one takes the base class's colour.
void CTextStringFormulaNode::GetDrawColor(gfx::Graphics& graphics, gfx::Argb* out) {
    if (!out)
        return;
    if (IsSelected()) {
        CFormulaNode::GetDrawColor(graphics, out);
        return;
    }
    const CSettings* settings = GetSettings();
    *out = gfx::ArgbFromColorRef(settings ? settings->TextNodeColor : GetTextColor());
}

}  // namespace tq
