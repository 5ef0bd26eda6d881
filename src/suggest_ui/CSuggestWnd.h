#pragma once
// The suggestion popup of one formula window: a frameless top-level window
// with a 1-pixel border below the caret line that offers the names and
// structures the typed text matches, taken from the list all windows share
// (filled with the catalogue's entries when the popup is made). It never
// takes the focus, so typing stays in the formula window; a click on a row
// posts WM_SUGGEST_ACCEPT to the window, hiding posts WM_SUGGEST_CLOSED. It
// drops a row whose entry leaves the shared list, and hides when the
// window's top-level window hides, minimises or is deactivated, or moves
// away from where the popup was placed.

#include <QWidget>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/CNodeSymbols.h"
#include "formula/window/WindowCompanions.h"
#include "platform/InstanceRef.h"
#include "platform/WindowMessages.h"
#include "suggest/CSuggestionList.h"
#include "suggest/SuggestMessages.h"
#include "suggest_ui/CSuggestSymbolsList.h"

namespace tq {

class CSuggestWnd final : public QWidget, public SuggestionPopup, private SuggestionListObserver {
public:
    // `owner` is the formula window, whose messages go to `ownerHandle`; it
    // must outlive the popup.
    CSuggestWnd(QWidget& owner, WindowHandle ownerHandle);
    ~CSuggestWnd() override;
    CSuggestWnd(const CSuggestWnd&) = delete;
    CSuggestWnd& operator=(const CSuggestWnd&) = delete;

    bool IsShown() const override { return isVisible(); }
    void Hide() override;
    bool UpdateAndShow(gfx::Point at, std::int32_t lineHeight, std::u16string_view typed,
                       std::u16string_view word) override;
    std::int32_t GetItemCount() const override { return list_.GetCount(); }
    void MoveSelection(std::int32_t step) override;
    std::optional<SuggestionChoice> GetChoice() const override;

    std::int32_t GetCurSel() const { return list_.GetCurSel(); }
    void SetCurSel(std::int32_t index) { list_.SetCurSel(index); }
    // By row: the lower-case text through which the row's entry matched.
    const std::map<std::int32_t, std::u16string>& Fragments() const { return fragments_; }
    CSuggestSymbolsList& List() { return list_; }
    const CSuggestSymbolsList& List() const { return list_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnRemoving(const NodeSymbol& entry) override;
    // The list's rows for the lower-case text, with their fragments.
    void Filter(std::u16string_view lowerText);
    void Accept();

    QWidget& owner_;
    WindowHandle ownerHandle_;
    InstanceRef<CSuggestionList> suggestions_;
    NodeSymbolsRef catalogue_;
    CSuggestSymbolsList list_{this};
    std::map<std::int32_t, std::u16string> fragments_;
    // The caret line's corner in the window, and where it was on the screen
    // when the popup was placed there.
    QPoint at_;
    QPoint placedAt_;
};

}  // namespace tq
