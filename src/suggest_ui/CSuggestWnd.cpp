/*
 * Turns the typed text into list rows, places the popup on the screen and reports to the formula
 * window through posted messages. UpdateAndShow drives this: it hides, filters, may refuse to
 * show, then selects the first row, sizes and places. The fragments are keyed by row number and
 * must stay in step with the list, so Filter builds both together and OnRemoving renumbers them
 * after a row goes. GetChoice joins the two again for the selected row.
 */
#include "suggest_ui/CSuggestWnd.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "controls/ScreenFit.h"
#include "resources/CStringTable.h"
#include "suggest/SuggestMessages.h"
#include "suggest/SuggestionCatalogue.h"
#include "suggest/SuggestionFilter.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

// The border, and the list's distance from it.
constexpr int kBorder = 1;
constexpr int kInset = 2;

}  // namespace

// With a null parent the popup is a window of its own, so its geometry is in screen coordinates.
// The event filter sits on the owner's top-level window, because that is the one that is moved,
// minimised or deactivated.
CSuggestWnd::CSuggestWnd(QWidget& owner, WindowHandle ownerHandle)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      owner_(owner),
      ownerHandle_(ownerHandle) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    FillSuggestionList(*suggestions_, *catalogue_, *StringTableRef());
    suggestions_->AddObserver(*this);
    list_.SetAccept([this] { Accept(); });
    owner_.window()->installEventFilter(this);
}

CSuggestWnd::~CSuggestWnd() {
    // The shared list can outlive this popup and would otherwise go on notifying a destroyed
    // observer.
    suggestions_->RemoveObserver(*this);
}

void CSuggestWnd::Hide() {
    hide();
    PostWindowMessage(ownerHandle_, WM_SUGGEST_CLOSED, 0, 0);
}

void CSuggestWnd::Filter(std::u16string_view lowerText) {
    list_.Clear();
    fragments_.clear();
    for (SuggestionMatch& match : FilterSuggestions(suggestions_->Entries(), lowerText)) {
        // AddItem may hand back an entry listed earlier, so the row is looked up from its result.
        // If that row already has a fragment, emplace keeps the earlier one.
        const std::int32_t index = list_.IndexOf(list_.AddItem(match.entry));
        fragments_.emplace(index, std::move(match.fragment));
    }
}

bool CSuggestWnd::UpdateAndShow(gfx::Point at, std::int32_t lineHeight, std::u16string_view typed,
                                std::u16string_view word) {
    // This is QWidget's hide, not Hide, so refilling posts no WM_SUGGEST_CLOSED. When nothing is
    // shown afterwards, the caller learns it from the false result.
    hide();
    Filter(ToLowerCase(typed));
    if (list_.GetCount() == 0)
        return false;
    // One exact match anywhere in the list keeps the popup away, even if longer names match too.
    // The comparison uses the text as typed, so a name differing only in case does not count.
    for (std::int32_t i = 0; i < list_.GetCount(); ++i) {
        const std::u16string& name = list_.GetItem(i)->Name();
        if (name == typed || name == word)
            return false;
    }
    list_.SetCurSel(0);
    const PopupSize size = SizeSuggestPopup(list_.GetMaxItemWidth(), list_.GetTotalHeight(),
                                            style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    at_ = QPoint(at.x, at.y);
    const QPoint global = owner_.mapToGlobal(at_);
    placedAt_ = global;
    // A point outside every screen falls back to the owner's screen, and without one to a single
    // pixel at that point.
    const QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = owner_.screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(global, QSize(1, 1));
    const gfx::Rect placed = PlaceSuggestPopup({global.x(), global.y()}, size, lineHeight,
                                               {area.x(), area.y(), area.width(), area.height()});
    setGeometry(placed.x, placed.y, placed.width, placed.height);
    show();
    raise();
    return true;
}

// Stops at the ends instead of wrapping: with five rows and row 3 selected, a step of 10 gives 4
// and a step of -10 gives 0.
void CSuggestWnd::MoveSelection(std::int32_t step) {
    const std::int32_t count = list_.GetCount();
    if (count == 0)
        return;
    list_.SetCurSel(std::clamp(list_.GetCurSel() + step, 0, count - 1));
}

std::optional<SuggestionChoice> CSuggestWnd::GetChoice() const {
    const std::int32_t selection = list_.GetCurSel();
    const NodeSymbol* entry = list_.GetItem(selection);
    const auto fragment = fragments_.find(selection);
    if (!entry || fragment == fragments_.end())
        return std::nullopt;
    return SuggestionChoice{*entry, fragment->second};
}

// The message carries no choice, so it has to be read through GetChoice while the row is still
// selected.
void CSuggestWnd::Accept() {
    if (list_.GetItem(list_.GetCurSel()))
        PostWindowMessage(ownerHandle_, WM_SUGGEST_ACCEPT, 0, 0);
}

void CSuggestWnd::OnRemoving(const NodeSymbol& entry) {
    const std::int32_t removed = list_.RemoveEntry(entry);
    if (removed < 0)
        return;
    std::map<std::int32_t, std::u16string> kept;
    // Rows after the removed one move up by one: with fragments for 0, 1 and 2, removing row 1
    // keeps 0 and turns 2 into 1.
    for (auto& [index, fragment] : fragments_) {
        if (index != removed)
            kept.emplace(index > removed ? index - 1 : index, std::move(fragment));
    }
    fragments_ = std::move(kept);
    if (list_.GetCount() == 0 && IsShown())
        Hide();
}

void CSuggestWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CSuggestWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // 3 pixels on each side, so a popup 100 wide gives the list 94; the max keeps a tiny popup
    // from producing a negative size.
    const int edge = kBorder + kInset;
    list_.setGeometry(edge, edge, std::max(width() - 2 * edge, 0),
                      std::max(height() - 2 * edge, 0));
}

bool CSuggestWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_.window() && IsShown()) {
        // A move hides it unless it was placed again after the move.
        if (event->type() == QEvent::Move ? owner_.mapToGlobal(at_) != placedAt_
                                          : TakesPopupAway(*event, *owner_.window()))
            Hide();
    }
    // The event is only observed and still reaches the owner's window.
    return QWidget::eventFilter(watched, event);
}

}  // namespace tq
