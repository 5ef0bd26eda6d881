/*
 * Turns the caret's selection into a clipboard body with its display text, and clipboard content
 * back into formulas. Copying goes through CopySelection, which picks whole formulas or a part and
 * turns a failure into an empty result. Paste takes the first form present, in the order body,
 * text, picture, and either hands new trees to the history or replaces nodes in the formula at the
 * caret. Document and caret are used under the window lock, while the clipboard is called and
 * message boxes are shown outside it; messages are therefore collected during the paste.
 */
#include "formula/window/WindowClipboard.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "formula/document/ArchiveFormat.h"
#include "formula/document/ArchiveInput.h"
#include "formula/document/DocumentArchive.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/edit/TextTyping.h"
#include "formula/nodes/kinds/CPictureFormulaNode.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/tree/FormulaShape.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/WindowInput.h"

namespace tq {

namespace {

std::u16string TextOf(const CFormulaTree& formula) {
    std::u16string text;
    std::int32_t index = 0;
    if (const CFormulaNode* root = formula.GetRoot())
        AppendDisplayText(*root, &text, &index);
    return text;
}

// Made for a paste and never shown: hidden before they go, so that they
// withdraw nothing of the formulas that share their keys and ids.
struct HiddenFormulas {
    std::vector<std::unique_ptr<CFormulaTree>> trees;
    HiddenFormulas() = default;
    HiddenFormulas(const HiddenFormulas&) = delete;
    HiddenFormulas& operator=(const HiddenFormulas&) = delete;
    // Runs on every way out of a paste or copy, early returns and exceptions included. After
    // InsertTrees the list is empty, so inserted formulas are not hidden here.
    ~HiddenFormulas() {
        for (auto& tree : trees)
            if (tree && tree->GetRoot())
                tree->SetVisible(0);
    }
};

}  // namespace

WindowClipboard::WindowClipboard(FormulaWindowState& window, FormulaPlacement& placement,
                                 WindowInput& input, Rules rules)
    : window_(window), placement_(placement), input_(input), rules_(rules) {}

std::vector<std::u16string> WindowClipboard::SplitLines(std::u16string_view text) {
    // Starts with one empty line, so back() is valid and empty input still gives a line.
    // "a\r\nb\n" gives "a", "b" and an empty third line.
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // For CR LF the index also skips the LF; otherwise the pair would end two lines.
        if (c == u'\n' || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
            if (c == u'\r')
                ++i;
            lines.emplace_back();
        } else if (c != u'\t' && c != u'\v' && c != u'\f') {
            lines.back().push_back(c);
        }
    }
    return lines;
}

// The caller holds the window lock. Kept apart from CanCopy so that CanCut and CopySelection can
// go on with the same caret under the guard they already have.
bool WindowClipboard::CanCopyLocked() const {
    const CFormulaCaret& caret = window_.GetCaret();
    const CaretStop* stop = caret.GetCurrentStop();
    const CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    if (!node || !node->IsCopyable())
        return false;
    // A character selection counts only while the caret is in text. CopyPart relies on this: when
    // no element is selected, it takes the selection to be one of characters.
    return caret.GetFormulaSelectionCount() != 0 || caret.GetSelectedCount() != 0 ||
           (stop->GetKind() == CARET_IN_TEXT && caret.GetTextSelectionCount() != 0);
}

bool WindowClipboard::CanCopy() const {
    CriticalSectionGuard guard(window_.GetLock());
    return CanCopyLocked();
}

bool WindowClipboard::CanCut() const {
    CriticalSectionGuard guard(window_.GetLock());
    if (!CanCopyLocked())
        return false;
    // Looks from the caret's node up to the root, since a result at any level above rules out the
    // cut. The stop is not null here, as CanCopyLocked has passed.
    for (const CFormulaNode* node = window_.GetCaret().GetCurrentStop()->GetNode(); node;
         node = node->GetParent())
        if (IsResultNode(*node))
            return false;
    return true;
}

// The caller holds the window lock. The formula must also be found in the document by its key,
// because the paste changes it there.
bool WindowClipboard::CanPasteHere() const {
    const CaretStop* stop = window_.GetCaret().GetCurrentStop();
    const CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    return node && node->IsEditable() && stop->GetKind() != CARET_ON_GLYPH &&
           window_.FindDocumentFormula(node->GetFormulaKey()) != nullptr;
}

bool WindowClipboard::CanPaste(const Clipboard& clipboard) const {
    {
        // The guard ends with this block, so the clipboard is asked without the lock.
        CriticalSectionGuard guard(window_.GetLock());
        if (!CanPasteHere())
            return false;
    }
    return clipboard.Offers(rules_ == Rules::kDocument);
}

WindowClipboard::Copied WindowClipboard::CopyFormulas() {
    const CFormulaCaret& caret = window_.GetCaret();
    const std::int32_t first = caret.GetFormulaSelectionFirst();
    const std::int32_t last = caret.GetFormulaSelectionLast();
    std::vector<const CFormulaTree*> formulas;
    Copied copied;
    for (std::int32_t i = first; i <= last; ++i) {
        const CFormulaTree* formula = window_.GetFormula(i);
        // A gap in the selection fails the whole copy: CopySelection catches the exception, and
        // the clipboard is not touched.
        if (!formula || !formula->GetRoot())
            throw std::runtime_error("a selected formula is missing");
        formulas.push_back(formula);
        // The line break goes between formulas only, so three formulas have two, and SplitLines
        // gives three lines back if their own texts hold no breaks.
        if (i != first)
            copied.text += u'\n';
        copied.text += TextOf(*formula);
    }
    if (writeFault_)
        writeFault_();
    copied.formulas = WriteClipboardBody(formulas, false);
    return copied;
}

// Gathers the selected characters or elements in a temporary formula, so that a part is written by
// the same body writer as whole formulas. The document's own nodes are only read or cloned.
WindowClipboard::Copied WindowClipboard::CopyPart() {
    CFormulaCaret& caret = window_.GetCaret();
    const CaretStop* stop = caret.GetCurrentStop();
    const CFormulaNode* node = stop->GetNode();
    // Key 0: a formula that never reaches the engine.
    HiddenFormulas part;
    part.trees.push_back(std::make_unique<CFormulaTree>(&window_, std::int32_t{0}));
    CFormulaTree& formula = *part.trees.back();
    CFormulaNode* root = formula.CreateRoot(NODE_TYPE_ROOT);
    NodeRow& row = *root->GetRows().GetAt(0);
    // The row must hold the copied part alone, whatever the new root came with.
    row.DeleteAll();
    if (caret.GetSelectedCount() == 0) {
        const std::int32_t start = caret.GetTextSelectionStart();
        const std::int32_t end = caret.GetTextSelectionEnd();
        const std::u16string& text = node->GetText();
        // The end is exclusive: 1 to 3 in "abcde" copies "bc". The checks come before the casts,
        // so a negative position cannot turn into a huge one.
        if (start < 0 || end < start || static_cast<std::size_t>(end) > text.size())
            throw std::runtime_error("a text selection outside its text");
        auto copy = formula.CreateNode(root, NODE_TYPE_EDIT_STRING, node->GetSizeLevel());
        copy->SetText(
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
        row.Append(std::move(copy));
    } else {
        NodeRow* from = nullptr;
        caret.GetCaretRow(&from);
        const std::int32_t first = caret.GetSelectionFirst();
        const std::int32_t last = caret.GetSelectionLast();
        // Unlike the text range, this one includes its last index, so last must stay below the
        // count.
        if (!from || first < 0 || last >= from->GetCount())
            throw std::runtime_error("a selection outside its row");
        for (std::int32_t i = first; i <= last; ++i) {
            std::unique_ptr<CFormulaNode> copy = from->GetAt(i)->Clone(nullptr);
            copy->SetSizeLevel(0);
            // The pointer is taken before the move empties the unique_ptr; SetTree then ties the
            // clone to the temporary formula instead of the one it was cloned from.
            CFormulaNode* appended = copy.get();
            row.Append(std::move(copy));
            appended->SetTree(&formula);
        }
        // The clones were not made by this formula's CreateNode, so its id counter has to be
        // brought in line with them.
        formula.SyncNodeIdCounter();
        formula.SetSizeLevel(0);
    }
    // Checked before writing, so that an unsound part fails the copy instead of reaching the
    // clipboard.
    if (!formula.CheckShape().IsSound())
        throw std::runtime_error("a copied part that no reader takes");
    Copied copied{{}, TextOf(formula)};
    if (writeFault_)
        writeFault_();
    const CFormulaTree* written[] = {&formula};
    copied.formulas = WriteClipboardBody(written, true);
    return copied;
}

std::optional<WindowClipboard::Copied> WindowClipboard::CopySelection() {
    CriticalSectionGuard guard(window_.GetLock());
    if (!CanCopyLocked())
        return std::nullopt;
    try {
        // Whole formulas take precedence over elements or characters selected at the caret.
        return window_.GetCaret().GetFormulaSelectionCount() != 0 ? CopyFormulas() : CopyPart();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool WindowClipboard::Copy(Clipboard& clipboard) {
    // The lock is released when CopySelection returns, so a slow clipboard does not hold up the
    // window.
    const std::optional<Copied> copied = CopySelection();
    return copied && clipboard.Replace(copied->formulas, copied->text);
}

bool WindowClipboard::Cut(Clipboard& clipboard) {
    // The order protects the selection: it is deleted only once the clipboard has taken the copy.
    // If the delete itself fails, the result is false although the copy stays on the clipboard.
    if (!CanCut() || !Copy(clipboard))
        return false;
    return input_.RunCommand(WindowCommand::DeleteForward);
}

std::vector<std::int32_t> WindowClipboard::KeysFor(std::int32_t count, Messages& messages) {
    // The single formula has one key, so each tree read gets the same one; for a count of 3 it is
    // repeated three times.
    if (rules_ == Rules::kSingleFormula)
        return std::vector<std::int32_t>(static_cast<std::size_t>(count), kSingleFormulaKey);
    std::vector<std::int32_t> keys = window_.NewFormulaKeys(count);
    if (keys.empty() && count > 0)
        messages.push_back(Box(kNoRoomText));
    return keys;
}

bool WindowClipboard::FitsAtCaret(const std::vector<std::unique_ptr<CFormulaTree>>& trees) const {
    const CaretStop* stop = window_.GetCaret().GetCurrentStop();
    // Only a single tree pasted inside a structure can deepen the caret's formula; the other cases
    // pass without counting.
    const CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    // Whole formulas are as deep where they go as where they were read.
    if (trees.size() != 1 || !node || !node->GetParent() ||
        window_.GetCaret().GetFormulaSelectionCount() != 0 || !trees.front()->GetRoot())
        return true;
    // Counts the ancestors of the caret's node and stops one past the limit, which is enough to
    // decide. With 3 ancestors and a pasted depth of 4, the sum compared is 3 + 4 - 1 = 6.
    std::int32_t above = 0;
    for (const CFormulaNode* a = node->GetParent(); a && above <= kMaxFormulaDepth;
         a = a->GetParent())
        ++above;
    // The pasted root's elements take the caret node's level.
    return above + NestedDepth(*trees.front()->GetRoot()) - 1 <= kMaxFormulaDepth;
}

bool WindowClipboard::InsertTrees(std::vector<std::unique_ptr<CFormulaTree>>& trees) {
    // The exchange empties the caller's list whether or not the insert succeeds, so the trees must
    // not be used after this call.
    return !trees.empty() && window_.GetHistory().InsertMadeTrees(std::exchange(trees, {}), true);
}

bool WindowClipboard::PasteFormulas(const std::vector<std::uint8_t>& body, Messages& messages) {
    HiddenFormulas read;
    try {
        // The count is read ahead of the body so that all keys are there before the first tree is
        // made. A count of zero still asks for one key.
        const std::int32_t whole = ReadClipboardCount(body);
        const std::int32_t count = whole == 0 ? 1 : whole;
        const std::vector<std::int32_t> keys = KeysFor(count, messages);
        // KeysFor has already left its message, so none is added here.
        if (static_cast<std::int32_t>(keys.size()) != count)
            return false;
        std::size_t next = 0;
        ClipboardFormulas formulas = ReadClipboardBody(body, [&] {
            // Keeps a body with more formulas than its count from reading past the keys.
            if (next >= keys.size())
                ArchiveInput::Fail("more formulas than counted");
            return std::make_unique<CFormulaTree>(&window_, keys[next++]);
        });
        read.trees = std::move(formulas.formulas);
    } catch (const ArchiveError&) {
        messages.push_back(Box(kUnreadableText));
        return false;
    }
    for (const auto& tree : read.trees) {
        tree->SetVisible(0);
        // What was locked where it was copied is free where it is pasted.
        tree->GetRoot()->ResetEditFlags();
    }
    // The single formula takes the content of the first formula alone.
    if (rules_ == Rules::kSingleFormula && read.trees.size() > 1)
        read.trees.resize(1);
    // Has to follow the trimming above: FitsAtCaret lets a list of several trees through
    // unchecked, and only the one that remains is measured.
    if (!FitsAtCaret(read.trees)) {
        messages.push_back(Box(kTooDeepText));
        return false;
    }
    return InsertTrees(read.trees);
}

bool WindowClipboard::PasteText(std::u16string_view text, Messages& messages) {
    std::vector<std::u16string> lines = SplitLines(text);
    if (rules_ == Rules::kSingleFormula)
        lines.resize(1);
    CFormulaCaret& caret = window_.GetCaret();
    const CaretStop* stop = caret.GetCurrentStop();
    CFormulaNode* node = stop->GetNode();
    // A single line typed into a text string extends that string; in other places even one line
    // becomes a formula of its own.
    if (lines.size() == 1 && stop->GetKind() == CARET_IN_TEXT &&
        node->GetType() == NODE_TYPE_TEXT_STRING) {
        CFormulaTree* tree = window_.FindDocumentFormula(node->GetFormulaKey());
        CFormulaNode* made = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        std::unique_ptr<CFormulaNode> clone =
            InsertTextStringText(&caret, &made, &oldParent, &snapshot, lines.front());
        // ReplaceNodes takes over the changed clone in place of the old node; without a formula or
        // a clone nothing is changed and no message is given.
        return tree && clone && tree->ReplaceNodes(oldParent, std::move(clone), snapshot, true);
    }
    const std::vector<std::int32_t> keys =
        KeysFor(static_cast<std::int32_t>(lines.size()), messages);
    if (keys.size() != lines.size())
        return false;
    HiddenFormulas made;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        made.trees.push_back(std::make_unique<CFormulaTree>(&window_, keys[i]));
        // A nonzero code doubles as the string id of its message. If the third of five lines
        // fails, the two already made are dropped as well, so nothing is inserted.
        if (const std::int32_t code = made.trees.back()->SetFromText(lines[i]); code != 0) {
            messages.push_back(Box(code));
            return false;
        }
        made.trees.back()->SetVisible(0);
    }
    if (!FitsAtCaret(made.trees)) {
        messages.push_back(Box(kTooDeepText));
        return false;
    }
    return InsertTrees(made.trees);
}

bool WindowClipboard::PastePicture(const ArgbImage& image) {
    // Sides must be 1 to kMaxPictureSide and the pixels must fill them exactly, so 4 by 3 needs
    // 12. The sides are tested first, which keeps negative values out of the casts.
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxPictureSide ||
        image.height > kMaxPictureSide ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
        return false;
    CFormulaCaret& caret = window_.GetCaret();
    // The stop is used without a null check because Paste has called CanPasteHere under the same
    // lock.
    CFormulaTree* tree =
        window_.FindDocumentFormula(caret.GetCurrentStop()->GetNode()->GetFormulaKey());
    CFormulaNode* made = nullptr;
    CFormulaNode* oldParent = nullptr;
    CaretSnapshot snapshot;
    std::unique_ptr<CFormulaNode> clone =
        InsertPicture(&caret, &made, &oldParent, &snapshot, &image);
    return tree && clone && tree->ReplaceNodes(oldParent, std::move(clone), snapshot, true);
}

// Paste calls this even when nothing was inserted, as long as the caret allowed a paste.
void WindowClipboard::RefreshAfterPaste() {
    window_.RelayoutCurrentFormula();
    placement_.PlaceAllShowingCaret();
}

bool WindowClipboard::Paste(const Clipboard& clipboard) {
    const bool withImage = rules_ == Rules::kDocument;
    // Read before the lock: another program may be slow to hand its data.
    const ClipboardContent content = clipboard.Read(withImage);
    Messages messages;
    bool pasted = false;
    {
        // The caret is checked after the read, under the lock that the insertion also runs in, so
        // it cannot move in between.
        CriticalSectionGuard guard(window_.GetLock());
        if (!CanPasteHere())
            return false;
        window_.HideSuggestions();
        // The first form present decides: a body that cannot be read is reported, and the text
        // beside it is not tried.
        if (content.formulas)
            pasted = PasteFormulas(*content.formulas, messages);
        else if (content.text)
            pasted = PasteText(*content.text, messages);
        else if (withImage && content.image)
            pasted = PastePicture(*content.image);
        if (pasted)
            window_.GetCaret().UpdateRememberedX();
        RefreshAfterPaste();
    }
    // The guard's block has ended, so the modal boxes do not keep the window locked.
    for (const WindowMessageBox& box : messages)
        window_.GetMessageBoxes().Show(box);
    return pasted;
}

WindowMessageBox WindowClipboard::Box(std::int32_t stringId) const {
    return {stringId, strings_->GetString(stringId), WindowMessageBox::Icon::kHand};
}

}  // namespace tq
