#pragma once
// A formula window's copy, cut and paste, without a screen: the selection as
// the program's own clipboard body (whole formulas, or one formula holding a
// copied part) with its display text, and a paste of that body, of plain
// text (one formula a line) or of a picture, each one undo step. The system
// clipboard is reached through `Clipboard`. A copy changes nothing in the
// document; a paste that cannot insert everything inserts nothing and says
// why, after the window lock is released.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/window/WindowCompanions.h"
#include "platform/ArgbImage.h"
#include "resources/CStringTable.h"

namespace tq {

class CFormulaTree;
class FormulaPlacement;
class FormulaWindowState;
class WindowInput;

// What a clipboard offers in the forms a formula window takes.
struct ClipboardContent {
    // The program's own body.
    std::optional<std::vector<std::uint8_t>> formulas;
    std::optional<std::u16string> text;
    std::optional<ArgbImage> image;
};

// The system clipboard as a formula window uses it.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Puts the body and the text (left out when empty) on the clipboard in
    // place of all it held, in one step; false when it could not, the
    // clipboard then holding what it held.
    virtual bool Replace(const std::vector<std::uint8_t>& formulas, const std::u16string& text) = 0;
    // The forms it holds; a picture only when `withImage`.
    virtual ClipboardContent Read(bool withImage) const = 0;
    // Whether it holds any of those forms, without reading them.
    virtual bool Offers(bool withImage) const = 0;
};

class WindowClipboard {
public:
    // The texts of the message boxes; a line that does not convert shows the
    // text of the conversion's error code.
    static constexpr std::int32_t kUnreadableText = 35200;
    static constexpr std::int32_t kNoRoomText = 35201;
    static constexpr std::int32_t kTooDeepText = 35202;
    // The largest picture side a picture node takes: its layout's
    // coordinates stay far inside an int.
    static constexpr std::int32_t kMaxPictureSide = 0x7FFF;

    // The main window takes every form and pastes whole formulas as
    // formulas; the single-formula window takes no picture, keeps one formula
    // under its own key and pastes into it.
    enum class Rules : std::uint8_t { kDocument, kSingleFormula };

    // The two forms of a copy.
    struct Copied {
        std::vector<std::uint8_t> formulas;
        std::u16string text;
    };

    // Everything given must outlive the clipboard.
    WindowClipboard(FormulaWindowState& window, FormulaPlacement& placement, WindowInput& input,
                    Rules rules = Rules::kDocument);
    WindowClipboard(const WindowClipboard&) = delete;
    WindowClipboard& operator=(const WindowClipboard&) = delete;

    // Elements or characters are selected and the caret's node lets them be
    // copied.
    bool CanCopy() const;
    // And no result holds the caret.
    bool CanCut() const;
    // The caret's node is editable, the caret is not on a structure's glyph
    // and the clipboard holds a form this window takes.
    bool CanPaste(const Clipboard& clipboard) const;

    // The selection's two forms; nothing when nothing may be copied or the
    // writing failed. The document stays as it is.
    std::optional<Copied> CopySelection();
    // True when the clipboard took the copy.
    bool Copy(Clipboard& clipboard);
    // The copy, then the selection deleted as one undo step; nothing is
    // deleted when the copy failed.
    bool Cut(Clipboard& clipboard);
    // True when something was inserted.
    bool Paste(const Clipboard& clipboard);

    // The lines of a pasted text: LF and CR LF each end a line, a lone CR
    // stays; tab, VT and FF are dropped. Always at least one line.
    static std::vector<std::u16string> SplitLines(std::u16string_view text);

    // For tests: runs while a copy is written; what it throws fails the copy.
    void SetWriteFault(std::function<void()> fault) { writeFault_ = std::move(fault); }

private:
    using Messages = std::vector<WindowMessageBox>;

    bool CanCopyLocked() const;
    bool CanPasteHere() const;
    Copied CopyFormulas();
    Copied CopyPart();
    bool PasteFormulas(const std::vector<std::uint8_t>& body, Messages& messages);
    bool PasteText(std::u16string_view text, Messages& messages);
    bool PastePicture(const ArgbImage& image);
    // Whether the formulas, pasted at the caret, leave its formula within
    // the nesting every reader takes back.
    bool FitsAtCaret(const std::vector<std::unique_ptr<CFormulaTree>>& trees) const;
    // Hands the formulas over to one insert command.
    bool InsertTrees(std::vector<std::unique_ptr<CFormulaTree>>& trees);
    // The keys the pasted formulas take, `count` of them; empty (message
    // given) when there is no room.
    std::vector<std::int32_t> KeysFor(std::int32_t count, Messages& messages);
    // After a paste: placement, scroll bars and the caret in view.
    void RefreshAfterPaste();
    WindowMessageBox Box(std::int32_t stringId) const;

    FormulaWindowState& window_;
    FormulaPlacement& placement_;
    WindowInput& input_;
    Rules rules_;
    std::function<void()> writeFault_;
    StringTableRef strings_;
};

}  // namespace tq
