#include "formula/window/WindowSuggestions.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "formula/nodes/NodeRow.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "formula/nodes/edit/TextTyping.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

// Names (built-in and the users' own) are typed as text; every other entry
// stands for a structure its command inserts.
bool IsTextSymbol(const NodeSymbol& entry) {
    return entry.Group() >= 7 && entry.Group() <= 10;
}

// What a name entry types: its name, or its description when it is marked
// to type that and has no name.
std::u16string TypedName(const NodeSymbol& entry) {
    return entry.Name().empty() && entry.Flag() != 0 ? entry.Description() : entry.Name();
}

const CaretStop* EditStringStop(CFormulaCaret& caret) {
    const CaretStop* stop = caret.GetCurrentStop();
    const CFormulaNode* node = stop ? stop->GetNode() : nullptr;
    return node && node->GetType() == NODE_TYPE_EDIT_STRING ? stop : nullptr;
}

}  // namespace

bool WindowSuggestions::Show() {
    CriticalSectionGuard guard(window_.GetLock());
    // The option turns the offers off.
    if (const CSettings* settings = window_.GetSettings(); settings && !settings->UseSuggestWnd)
        return false;
    const CaretStop* stop = EditStringStop(window_.GetCaret());
    if (!stop)
        return false;
    const CFormulaNode& node = *stop->GetNode();
    std::u16string typed;
    if (!node.IsEmptyPlaceholder() && stop->GetKind() == CARET_IN_TEXT)
        typed =
            LeftString(node.GetText(), static_cast<std::size_t>(std::max(stop->GetCharIndex(), 0)));
    const NodeRect line = stop->GetCaretLine().RoundedPixels();
    return window_.GetSuggestionPopup().UpdateAndShow({line.left, line.bottom}, line.Height(),
                                                      typed, node.GetText());
}

bool WindowSuggestions::ReplaceMatchedText(const SuggestionChoice& choice, bool name) {
    CFormulaCaret& caret = window_.GetCaret();
    const CaretStop* stop = EditStringStop(caret);
    if (!stop)
        return true;
    const CFormulaNode& node = *stop->GetNode();
    const std::u16string& text = node.GetText();
    // The popup matched in lower case.
    const std::size_t at = ToLowerCase(text).find(choice.matched);
    if (choice.matched.empty() || at == std::u16string::npos)
        return true;
    const std::u16string inserted = name ? TypedName(choice.entry) : std::u16string();
    std::u16string changed = text;
    changed.replace(at, choice.matched.size(), inserted);

    // The caret keeps its distance to the end of the text when it stood at
    // or after the end of what matched; before it, its place; inside it, it
    // goes after what was put there.
    const auto d = static_cast<std::int32_t>(at);
    const auto matched = static_cast<std::int32_t>(choice.matched.size());
    const auto length = static_cast<std::int32_t>(inserted.size());
    std::int32_t index = stop->GetKind() == CARET_IN_TEXT ? stop->GetCharIndex()
                         : stop->GetKind() == CARET_AFTER ? static_cast<std::int32_t>(text.size())
                                                          : 0;
    if (index >= d + matched)
        index += length - matched;
    else if (index > d)
        index = d + length;

    const std::optional<InsertPlace> place = FindInsertPlace(&caret);
    std::optional<ScopeClone> scope = place && place->tree ? CloneScope(*place) : std::nullopt;
    if (!scope)
        return true;
    std::unique_ptr<CFormulaNode> made =
        place->tree->CreateNode(scope->clone.get(), NODE_TYPE_EDIT_STRING, node.GetSizeLevel());
    if (!made)
        return true;
    made->SetText(changed);
    CaretSnapshot snapshot;
    if (changed.empty())
        PlaceCaret(&snapshot, *place, made.get(), CARET_BEFORE);
    else
        PlaceCaret(&snapshot, *place, made.get(), CARET_IN_TEXT,
                   std::clamp(index, 0, static_cast<std::int32_t>(changed.size())));
    scope->row->ReplaceAt(scope->index, std::move(made));
    CFormulaTree* tree = window_.FindDocumentFormula(place->tree->GetKey());
    // A name ends the action here; a structure's command ends it.
    return tree && tree->ReplaceNodes(place->scope, std::move(scope->clone), snapshot, name);
}

void WindowSuggestions::Accept() {
    CriticalSectionGuard guard(window_.GetLock());
    SuggestionPopup& popup = window_.GetSuggestionPopup();
    const std::optional<SuggestionChoice> choice = popup.GetChoice();
    if (!choice)
        return;
    CFormulaCaret& caret = window_.GetCaret();
    const CaretStop* stop = EditStringStop(caret);
    const bool name = IsTextSymbol(choice->entry);
    if (name && stop && stop->GetNode()->IsEmptyPlaceholder()) {
        CFormulaNode* made = nullptr;
        CFormulaNode* oldParent = nullptr;
        CaretSnapshot snapshot;
        std::unique_ptr<CFormulaNode> clone =
            InsertEditStringText(&caret, &made, &oldParent, &snapshot, TypedName(choice->entry));
        CFormulaTree* tree = window_.FindDocumentFormula(caret.GetCaretFormulaKey());
        if (!clone || !tree || !tree->ReplaceNodes(oldParent, std::move(clone), snapshot, true))
            return;
    } else {
        if (!ReplaceMatchedText(*choice, name))
            return;
        if (!name) {
            runCommand_(static_cast<WindowCommand>(choice->entry.CommandId()));
            // The word's removal waited for the structure in its undo group;
            // a structure that was not inserted must not leave the group
            // open for the next keystroke.
            window_.GetHistory().EndGroup();
        }
    }
    caret.ClearSelection();
    window_.RelayoutCurrentFormula();
    placement_.RefreshPlacement();
    placement_.UpdateScrollBars();
    placement_.ScrollToCaret(false);
    popup.Hide();
}

void WindowSuggestions::AcceptOrInsertFormula() {
    CriticalSectionGuard guard(window_.GetLock());
    if (window_.GetSuggestionPopup().IsShown()) {
        Accept();
        return;
    }
    // The small window holds one formula and no other.
    if (window_.GetKind() == FormulaWindowKind::kSingleFormula)
        return;
    const std::int32_t index = window_.GetCurrentFormulaIndex();
    window_.GetCaret().ClearSelection();
    if (!window_.GetHistory().InsertFormula(true))
        return;
    window_.RelayoutFormulas(index, index, RelayoutReason::Layout);
    placement_.PlaceAll();
    placement_.RefreshPlacement();
    placement_.UpdateScrollBars();
    placement_.ScrollToCaret(false);
    placement_.PlaceFormulasAtScroll(0);
    placement_.RefreshPlacement();
}

}  // namespace tq
