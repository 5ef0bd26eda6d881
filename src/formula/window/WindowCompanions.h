#pragma once
// What the formula window asks of its companions that the application's
// bars and popups provide: the suggestion popup, the result tooltip, the
// main frame's lock and the message boxes. Each does nothing until the window is given the real
// one, so that the window stands alone (tests give fakes).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/NodeSymbol.h"
#include "formula/window/FormulaWindowMessages.h"
#include "platform/gfx/Geometry.h"
#include "suggest/SuggestMessages.h"

namespace tq {

class CFormulaTree;

// The entry chosen in the suggestion popup and the lower-case text through
// which it matched what was typed (the part of the word it replaces).
struct SuggestionChoice {
    NodeSymbol entry;
    std::u16string matched;
};

// The popup offering names while one is typed.
class SuggestionPopup {
public:
    virtual ~SuggestionPopup() = default;
    virtual bool IsShown() const { return false; }
    // The popup tells the window by WM_SUGGEST_CLOSED.
    virtual void Hide() {}
    // Filters the names by `typed` (the word left of the caret) and shows
    // them below the caret line, whose bottom left is `at` (client
    // coordinates of the window) and height `lineHeight`; hidden when
    // nothing matches or a name equals `typed` or the whole `word`. True when
    // shown.
    virtual bool UpdateAndShow(gfx::Point /*at*/, std::int32_t /*lineHeight*/,
                               std::u16string_view /*typed*/, std::u16string_view /*word*/) {
        return false;
    }
    // How many entries the last filter left.
    virtual std::int32_t GetItemCount() const { return 0; }
    // The selection moves by `step` entries, staying inside the list.
    virtual void MoveSelection(std::int32_t /*step*/) {}
    // Nothing when no entry is selected.
    virtual std::optional<SuggestionChoice> GetChoice() const { return std::nullopt; }
};

// The window's input as the result tooltip is told of it: the pointer moved
// to a point of the screen, or a button, key or wheel turn, which hides it.
struct TipInput {
    enum class Kind : std::uint8_t { kMouseMove, kPress };
    Kind kind = Kind::kMouseMove;
    gfx::Point screenPoint{};
    bool operator==(const TipInput&) const = default;
};

// The balloon that shows the value of the part of a formula the pointer
// rests on. Once the pointer has rested, it asks the window whether a node
// is under it and, when one is, sends the window WM_RESULT_TIP_REQUEST; when
// a shown balloon hides, it sends WM_RESULT_TIP_HIDDEN. Both are sent, not
// posted, and never while the window lock is held.
class ResultTip {
public:
    virtual ~ResultTip() = default;
    virtual bool IsShown() const { return false; }
    virtual void Hide() {}
    // Laid out anew around the preview formula and shown at the pointer. The
    // formula belongs to the window and lives as long as it; the balloon
    // paints it.
    virtual void Show(CFormulaTree& /*preview*/) {}
    // Told of every input of the window while the settings want the tooltip.
    virtual void RelayEvent(const TipInput& /*input*/) {}
};

// The main frame's lock, taken after the window lock while the window reads
// include files (the update agent replaces them under it).
class MainFrameLock {
public:
    virtual ~MainFrameLock() = default;
    virtual void Enter() {}
    virtual void Leave() {}
};

// Holds the main frame's lock for its scope.
class MainFrameLockGuard {
public:
    explicit MainFrameLockGuard(MainFrameLock& lock) : lock_(lock) { lock_.Enter(); }
    ~MainFrameLockGuard() { lock_.Leave(); }
    MainFrameLockGuard(const MainFrameLockGuard&) = delete;
    MainFrameLockGuard& operator=(const MainFrameLockGuard&) = delete;

private:
    MainFrameLock& lock_;
};

// A message box the window shows: a text of the resource library, possibly
// followed by a path.
struct WindowMessageBox {
    enum class Icon : std::uint8_t { kNone, kHand };
    std::int32_t stringId = 0;
    std::u16string text;
    Icon icon = Icon::kNone;
    bool operator==(const WindowMessageBox&) const = default;
};

// Shows the window's message boxes, modal; never called under the window
// lock, so that nothing the box lets run waits for it.
class MessageBoxes {
public:
    enum class OverwriteAnswer : std::uint8_t { kSaveAnyway, kSaveAs, kCancel };

    virtual ~MessageBoxes() = default;
    virtual void Show(const WindowMessageBox&) {}
    // Asks whether to save over a file that changed on disk since the
    // document last read or wrote it; with no one to ask, nothing is lost.
    virtual OverwriteAnswer AskOverwrite(const WindowMessageBox&) {
        return OverwriteAnswer::kCancel;
    }
};

}  // namespace tq
