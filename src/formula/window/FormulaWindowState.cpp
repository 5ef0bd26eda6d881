/*
 * Keeps a formula window's document and include formulas, their keys, and the look-ups from a key
 * to an index or an engine position. The lists change under the window lock; copies of their keys
 * lie under the leaf lock, and GetFormulaIndex answers the engine from these alone, on any thread.
 * Each change of a list updates the copies and forgets the positions; one of the document also
 * raises the list version and corrects the key index and the cursor of waiting layouts. Where both
 * locks are held, the window lock comes first. FormulaArranged gathers keys until TakeArranged
 * hands them on.
 */
#include "formula/window/FormulaWindowState.h"

#include <algorithm>
#include <utility>

#include "engine/FormulaKeys.h"
#include "formula/document/ArchivedFormula.h"

namespace tq {

// The registration and the engine reference are declared last in the class, so the locks, keys and
// position tables that a look-up reads exist before the engine can learn of the window.
FormulaWindowState::FormulaWindowState(WindowHandle messages, const gfx::TextMetrics& metrics,
                                       CalcServiceRef::Worker worker, FormulaWindowKind kind)
    : messages_(messages),
      metrics_(metrics),
      kind_(kind),
      registration_(*this, messages),
      engine_(registration_.Ref(), worker) {}

FormulaWindowState::~FormulaWindowState() {
    // A look-up under way ends before anything it reads goes.
    registration_.Close();
    // Held to the end of the body. ClearDocument and ClearIncludeFormulas take it again on this
    // thread, so the lock has to allow nesting.
    CriticalSectionGuard guard(windowLock_);
    // One pass over the engine's lists: the formulas then withdraw nothing
    // one by one, nor ask for their dependants, which go with them.
    engine_->ForgetWindow(registration_.Ref());
    // The history goes before the document: formulas kept for undo hold references to the caret,
    // and must let go of them while it still stands.
    history_.Clear();
    ClearDocument();
    ClearIncludeFormulas();
    // The formulas have withdrawn their work; the last holder of the engine
    // stops its worker.
    engine_.reset();
}

CFormulaTree* FormulaWindowState::GetFormula(std::int32_t index) const {
    if (index < 0 || index >= GetFormulaCount())
        return nullptr;
    return document_[static_cast<std::size_t>(index)].get();
}

// Document keys go through a table indexed by key, any other key through a walk of the list. Both
// give the first formula when two share a key.
std::int32_t FormulaWindowState::DocumentIndexOf(std::int32_t formulaKey) const {
    if (!IsDocumentFormulaKey(formulaKey)) {
        const auto found = std::find_if(document_.begin(), document_.end(), [&](const auto& tree) {
            return tree->GetKey() == formulaKey;
        });
        return found == document_.end() ? -1 : static_cast<std::int32_t>(found - document_.begin());
    }
    if (!indexOfKeyValid_) {
        std::int32_t largest = -1;
        for (const auto& tree : document_)
            if (IsDocumentFormulaKey(tree->GetKey()))
                largest = std::max(largest, tree->GetKey());
        // Keys 3, 1, 3 give a table of four entries: -1, 1, -1, 0. The fill runs from the end, so
        // index 0 overwrites index 2 for key 3. Without any document key `largest` stays -1 and
        // the table is empty.
        indexOfKey_.assign(static_cast<std::size_t>(largest + 1), -1);
        // The first of equal keys, as a walk from the top finds it.
        for (std::size_t i = document_.size(); i-- > 0;)
            if (const std::int32_t key = document_[i]->GetKey(); IsDocumentFormulaKey(key))
                indexOfKey_[static_cast<std::size_t>(key)] = static_cast<std::int32_t>(i);
        indexOfKeyValid_ = true;
    }
    const auto at = static_cast<std::size_t>(formulaKey);
    return at < indexOfKey_.size() ? indexOfKey_[at] : -1;
}

CFormulaTree* FormulaWindowState::FindDocumentFormula(std::int32_t formulaKey) const {
    // A key not found gives -1, which GetFormula turns into null.
    return GetFormula(DocumentIndexOf(formulaKey));
}

std::int32_t FormulaWindowState::GetCurrentFormulaIndex() const {
    const NodeTree* tree = caret_.GetCurrentTree();
    return tree ? DocumentIndexOf(tree->GetKey()) : -1;
}

std::int32_t FormulaWindowState::IndexOfFormula(const CFormulaTree* tree) {
    if (!tree)
        return -1;
    // The preview is not an entry of the document, so its answer is an engine position: its
    // target's place, or kSinglePosition in the single-formula window. That need not be a valid
    // argument for GetFormula.
    if (tree->GetKey() == kPreviewKey) {
        std::int32_t position = -1;
        return GetFormulaIndex(kPreviewKey, position) ? position : -1;
    }
    // The key only suggests an index; the pointer decides. A second formula with the same key, or
    // a tree outside the document that shares a key with one inside, fails the comparison and
    // falls to the walk below, which gives -1 for the outsider.
    if (const std::int32_t index = DocumentIndexOf(tree->GetKey());
        index >= 0 && GetFormula(index) == tree)
        return index;
    for (std::size_t i = 0; i < document_.size(); ++i)
        if (document_[i].get() == tree)
            return static_cast<std::int32_t>(i);
    return -1;
}

void FormulaWindowState::InsertFormulaAt(std::int32_t index, std::unique_ptr<CFormulaTree> tree) {
    if (!tree)
        return;
    CriticalSectionGuard guard(windowLock_);
    // An index out of range is moved to the nearest end, never refused: -1 inserts at the top.
    index = std::clamp(index, 0, GetFormulaCount());
    const std::int32_t key = tree->GetKey();
    {
        // Keys and positions change within one hold of the leaf lock, so a look-up on another
        // thread sees the order before or after the insertion, never a mix.
        CriticalSectionGuard leaf(leafLock_);
        documentKeys_.insert(documentKeys_.begin() + index, key);
        ForgetPositions();
    }
    document_.insert(document_.begin() + index, std::move(tree));
    ++listVersion_;
    // A formula inserted at the cursor counts as passed. With the cursor at 3, an insertion at 3
    // moves it to 4, where the formula that was next now stands. When nothing waits, the cursor
    // equals the count, and an append keeps the two equal.
    if (index <= pendingCursor_)
        ++pendingCursor_;
    // An append leaves every index but the new one as it was.
    if (index + 1 != GetFormulaCount()) {
        indexOfKeyValid_ = false;
    } else if (indexOfKeyValid_ && IsDocumentFormulaKey(key)) {
        const auto at = static_cast<std::size_t>(key);
        if (at >= indexOfKey_.size())
            indexOfKey_.resize(at + 1, -1);
        // An earlier formula with the same key keeps its entry, as the full rebuild would have it.
        if (indexOfKey_[at] < 0)
            indexOfKey_[at] = index;
    }
}

void FormulaWindowState::AppendFormula(std::unique_ptr<CFormulaTree> tree) {
    InsertFormulaAt(GetFormulaCount(), std::move(tree));
}

void FormulaWindowState::AppendFormulas(std::vector<std::unique_ptr<CFormulaTree>> trees) {
    std::erase(trees, nullptr);
    if (trees.empty())
        return;
    CriticalSectionGuard guard(windowLock_);
    {
        CriticalSectionGuard leaf(leafLock_);
        documentKeys_.reserve(documentKeys_.size() + trees.size());
        // The keys are read here, before the loop below moves the trees out of the vector.
        for (const auto& tree : trees)
            documentKeys_.push_back(tree->GetKey());
        ForgetPositions();
    }
    // Formulas appended after the last one waiting do not wait either.
    if (pendingCursor_ == GetFormulaCount())
        pendingCursor_ += static_cast<std::int32_t>(trees.size());
    document_.reserve(document_.size() + trees.size());
    for (auto& tree : trees)
        document_.push_back(std::move(tree));
    ++listVersion_;
    // Built again, at once, when next asked.
    indexOfKeyValid_ = false;
}

std::unique_ptr<CFormulaTree> FormulaWindowState::RemoveFormulaAt(std::int32_t index) {
    CriticalSectionGuard guard(windowLock_);
    if (index < 0 || index >= GetFormulaCount())
        return nullptr;
    {
        CriticalSectionGuard leaf(leafLock_);
        documentKeys_.erase(documentKeys_.begin() + index);
        ForgetPositions();
    }
    // Ownership passes to the caller, so the tree outlives its removal and can be inserted again.
    std::unique_ptr<CFormulaTree> tree = std::move(document_[static_cast<std::size_t>(index)]);
    document_.erase(document_.begin() + index);
    indexOfKeyValid_ = false;
    ++listVersion_;
    // With the cursor at 3, removing index 1 makes it 2. Removing index 3 leaves it, since the
    // next formula slides into that place.
    if (index < pendingCursor_)
        --pendingCursor_;
    // The visible list holds plain pointers; one left here would dangle as soon as the caller
    // destroys the tree.
    std::erase(visible_, tree.get());
    // A formula out of the document cannot hold the caret; its stops come
    // back with its next layout.
    caret_.RemoveStopList(tree->GetKey());
    return tree;
}

void FormulaWindowState::ClearDocument() {
    CriticalSectionGuard guard(windowLock_);
    {
        CriticalSectionGuard leaf(leafLock_);
        documentKeys_.clear();
        ForgetPositions();
    }
    visible_.clear();
    // The trees move to a local list first, so whatever their destruction calls back into finds an
    // empty document instead of one half destroyed.
    std::vector<std::unique_ptr<CFormulaTree>> gone = std::move(document_);
    document_.clear();
    indexOfKeyValid_ = false;
    ++listVersion_;
    pendingCursor_ = 0;
    // The noted keys belong to formulas now gone. The raised list version already tells a reader
    // to start anew.
    arranged_.clear();
    allArranged_ = false;
    for (auto& tree : gone) {
        caret_.RemoveStopList(tree->GetKey());
        tree.reset();
    }
    // NewFormulaKey counts up before it answers, so the first key after this is 2.
    documentKeyCounter_ = 1;
}

void FormulaWindowState::ContinueKeysAfter(std::int32_t key) {
    // The next key is the one after `key`; 0 or less counts as 1. At kLastDocumentKey the counter
    // is spent, and new keys come from the search for free ones.
    documentKeyCounter_ = std::clamp(key, 1, kLastDocumentKey);
}

// The pointers are borrowed and must belong to document formulas. RemoveFormulaAt and
// ClearDocument take theirs out; other changes leave the list as it is until the next call.
void FormulaWindowState::SetVisibleFormulas(std::vector<CFormulaTree*> visible) {
    CriticalSectionGuard guard(windowLock_);
    visible_ = std::move(visible);
}

void FormulaWindowState::AppendIncludeFormula(std::unique_ptr<CFormulaTree> tree) {
    if (!tree)
        return;
    CriticalSectionGuard guard(windowLock_);
    {
        CriticalSectionGuard leaf(leafLock_);
        includeKeys_.push_back(tree->GetKey());
        ForgetPositions();
    }
    include_.push_back(std::move(tree));
}

// The include key counter is not restarted, so keys of dropped include formulas are not given out
// again.
void FormulaWindowState::ClearIncludeFormulas() {
    CriticalSectionGuard guard(windowLock_);
    {
        CriticalSectionGuard leaf(leafLock_);
        includeKeys_.clear();
        ForgetPositions();
    }
    std::vector<std::unique_ptr<CFormulaTree>> gone = std::move(include_);
    include_.clear();
    for (auto& tree : gone) {
        caret_.RemoveStopList(tree->GetKey());
        tree.reset();
    }
}

void FormulaWindowState::RelayoutFormulas(std::int32_t first, std::int32_t last,
                                          RelayoutReason reason) {
    CriticalSectionGuard guard(windowLock_);
    // A formula still waiting is laid out and calculated when its turn
    // comes (LayOutPending), whatever asks now.
    for (std::int32_t i = std::max(first, 0); i <= last && i < GetFormulaCount(); ++i)
        if (CFormulaTree& tree = *document_[static_cast<std::size_t>(i)]; !tree.IsLayoutPending())
            tree.Relayout(reason);
}

void FormulaWindowState::RelayoutFrom(std::int32_t first, RelayoutReason reason) {
    RelayoutFormulas(first, GetFormulaCount() - 1, reason);
}

void FormulaWindowState::RelayoutCurrentFormula() {
    const std::int32_t current = GetCurrentFormulaIndex();
    if (current >= 0)
        RelayoutFormulas(current, current, RelayoutReason::Layout);
}

void FormulaWindowState::MarkLayoutsPending(std::int32_t first) {
    CriticalSectionGuard guard(windowLock_);
    // Two things record the waiting: the mark on each tree says whether it waits, the cursor only
    // how far the loading has come.
    pendingCursor_ = std::clamp(first, 0, GetFormulaCount());
    for (std::int32_t i = pendingCursor_; i < GetFormulaCount(); ++i)
        document_[static_cast<std::size_t>(i)]->MarkLayoutPending();
}

std::int32_t FormulaWindowState::LayOutPending(std::int32_t limit) {
    CriticalSectionGuard guard(windowLock_);
    const CalcService::FilingScope filing(GetEngine());
    std::int32_t laid = 0;
    // Formulas laid out earlier by EnsureLaidOut are passed without counting towards `limit`. With
    // limit 2 and the cursor at 5, where 5 is already done, this lays out 6 and 7, returns 2 and
    // leaves the cursor at 8.
    while (laid < limit && pendingCursor_ < GetFormulaCount()) {
        CFormulaTree& tree = *document_[static_cast<std::size_t>(pendingCursor_++)];
        if (!tree.IsLayoutPending())
            continue;
        tree.Relayout(RelayoutReason::Calculate);
        PrepareSavedForm(tree);
        ++laid;
    }
    return laid;
}

CFormulaTree* FormulaWindowState::EnsureLaidOut(std::int32_t index) {
    CFormulaTree* tree = GetFormula(index);
    // The cursor stays where it is, as the formula may lie far beyond it; LayOutPending skips the
    // formula when it gets there.
    if (tree && tree->IsLayoutPending()) {
        CriticalSectionGuard guard(windowLock_);
        tree->Relayout(RelayoutReason::Calculate);
    }
    return tree;
}

void FormulaWindowState::FormulaArranged(const NodeTree& tree) {
    ++arranges_;
    // Include formulas are never arranged; the preview's key is no
    // document formula's.
    if (allArranged_ || tree.GetKey() == kPreviewKey)
        return;
    // A list longer than the document says no more than "all of them".
    if (arranged_.size() >= document_.size() + 16) {
        // Repeats of a key are kept, so relayouts alone can fill the list. A document of 3
        // formulas notes up to 19 keys; the twentieth empties the list and sets the flag, which
        // then covers them all.
        arranged_.clear();
        allArranged_ = true;
        return;
    }
    arranged_.push_back(tree.GetKey());
}

// Taking also resets, so there can be only one reader: a second would miss what the first took.
// When `all` is set, the returned list is empty.
std::vector<std::int32_t> FormulaWindowState::TakeArranged(bool& all) {
    all = allArranged_;
    allArranged_ = false;
    std::vector<std::int32_t> keys;
    keys.swap(arranged_);
    return keys;
}

void FormulaWindowState::SetSuggestionPopup(std::unique_ptr<SuggestionPopup> popup) {
    // Null brings back the companion that does nothing, so the getter can dereference without a
    // test. References obtained from it earlier end with the replaced object.
    suggestionPopup_ = popup ? std::move(popup) : std::make_unique<SuggestionPopup>();
}

void FormulaWindowState::SetResultTip(std::unique_ptr<ResultTip> tip) {
    resultTip_ = tip ? std::move(tip) : std::make_unique<ResultTip>();
}

void FormulaWindowState::SetMessageBoxes(std::unique_ptr<MessageBoxes> boxes) {
    messageBoxes_ = boxes ? std::move(boxes) : std::make_unique<MessageBoxes>();
}

void FormulaWindowState::RemoveUserSuggestions() {
    CriticalSectionGuard guard(windowLock_);
    for (const CalcService::UserSymbol& symbol : engine_->ListUserSymbols())
        suggestions_->RemoveSymbol(symbol.name, symbol.group);
}

void FormulaWindowState::HideSuggestions() {
    if (suggestionPopup_->IsShown())
        suggestionPopup_->Hide();
}

void FormulaWindowState::SetPreviewTarget(std::int32_t formulaKey) {
    CriticalSectionGuard leaf(leafLock_);
    previewTargetKey_ = formulaKey;
    // Only the preview's remembered position depends on the target; left in place, it would go on
    // answering for the old one.
    positions_.erase(kPreviewKey);
}

std::int32_t FormulaWindowState::GetPreviewTargetKey() {
    CriticalSectionGuard leaf(leafLock_);
    return previewTargetKey_;
}

FormulaCaret* FormulaWindowState::AcquireCaret() {
    // The caret is a member of this state, so the count does not prolong its life: every holder
    // must be gone before the state is.
    caret_.AddReference();
    return &caret_;
}

std::int32_t FormulaWindowState::NewFormulaKey(bool includeFile) {
    if (includeFile) {
        // The counter starts one below kFirstIncludeKey, so that key is the first given. Include
        // keys are not searched for gaps once the counter ends.
        if (includeKeyCounter_ >= kLastIncludeKey)
            return 0;
        return ++includeKeyCounter_;
    }
    if (GetFormulaCount() >= kLastDocumentKey)
        return 0;
    if (documentKeyCounter_ < kLastDocumentKey)
        return ++documentKeyCounter_;
    // The counter is spent, so the smallest key free in the document is taken: with 1, 2 and 4
    // held, 3. Nothing reserves it; a second call before that formula joins the document gives 3
    // again.
    std::vector<bool> held(kLastDocumentKey, false);
    for (const auto& tree : document_)
        if (tree->GetKey() > 0 && tree->GetKey() < kLastDocumentKey)
            held[static_cast<std::size_t>(tree->GetKey())] = true;
    for (std::int32_t key = 1; key < kLastDocumentKey; ++key)
        if (!held[static_cast<std::size_t>(key)])
            return key;
    return 0;
}

std::vector<std::int32_t> FormulaWindowState::NewFormulaKeys(std::int32_t count) {
    std::vector<std::int32_t> keys;
    if (count < 0 || count > kLastDocumentKey - GetFormulaCount())
        return keys;
    keys.reserve(static_cast<std::size_t>(count));
    while (static_cast<std::int32_t>(keys.size()) < count && documentKeyCounter_ < kLastDocumentKey)
        keys.push_back(++documentKeyCounter_);
    if (static_cast<std::int32_t>(keys.size()) == count)
        return keys;
    // The counter ran out: the smallest keys that neither the document nor
    // this call holds, as one at a time would give them.
    std::vector<bool> held(kLastDocumentKey + 1, false);
    for (const auto& tree : document_)
        if (tree->GetKey() > 0 && tree->GetKey() <= kLastDocumentKey)
            held[static_cast<std::size_t>(tree->GetKey())] = true;
    // The counter may just have given keys up to kLastDocumentKey itself, hence the table's one
    // extra entry. Without these marks the search could give a key twice.
    for (const std::int32_t key : keys)
        held[static_cast<std::size_t>(key)] = true;
    for (std::int32_t key = 1;
         key < kLastDocumentKey && static_cast<std::int32_t>(keys.size()) < count; ++key)
        if (!held[static_cast<std::size_t>(key)])
            keys.push_back(key);
    // All or nothing: a shorter list would leave some of the caller's formulas without a key.
    if (static_cast<std::int32_t>(keys.size()) < count)
        keys.clear();
    return keys;
}

bool FormulaWindowState::ReplaceNodes(CFormulaNode* oldParent,
                                      std::unique_ptr<CFormulaNode> newParent,
                                      const CaretSnapshot& snapshot, bool endGroup) {
    return history_.ReplaceNodes(oldParent, std::move(newParent), snapshot, endGroup);
}

void FormulaWindowState::SetHighlightColours(gfx::Argb background, gfx::Argb text) {
    highlight_ = background;
    highlightText_ = text;
}

// `position` is written only when the answer is true. The order is: a remembered answer, then one
// fill of the tables from the key copies, then the cases of the preview and the single formula.
bool FormulaWindowState::GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) {
    if (kind_ == FormulaWindowKind::kSingleFormula) {
        if (formulaKey != kSingleFormulaKey && formulaKey != kPreviewKey)
            return false;
        position = kSinglePosition;
        return true;
    }
    CriticalSectionGuard leaf(leafLock_);
    if (const std::optional<std::int32_t> known = KnownPosition(formulaKey)) {
        position = *known;
        return true;
    }
    if (!positionsFilled_) {
        // Every key at once: the engine asks for each formula's position,
        // and a walk of the lists for each would grow with their square.
        // The first of equal keys wins, as a walk from the top finds it.
        std::int32_t largest = -1;
        for (const std::int32_t key : documentKeys_)
            if (key >= 0 && key <= kLastDocumentKey)
                largest = std::max(largest, key);
        documentPositions_.assign(static_cast<std::size_t>(largest + 1), -1);
        for (std::size_t i = 0; i < documentKeys_.size(); ++i) {
            const std::int32_t key = documentKeys_[i];
            if (key >= 0 && key <= kLastDocumentKey) {
                std::int32_t& at = documentPositions_[static_cast<std::size_t>(key)];
                if (at < 0)
                    at = static_cast<std::int32_t>(i);
            } else if (key < 0) {
                positions_.emplace(key, static_cast<std::int32_t>(i));
            }
        }
        // Include formulas sit above the document, the last just before it.
        for (std::size_t i = 0; i < includeKeys_.size(); ++i)
            if (includeKeys_[i] > kLastDocumentKey)
                positions_.emplace(
                    includeKeys_[i],
                    static_cast<std::int32_t>(i) - static_cast<std::int32_t>(includeKeys_.size()));
        // From here a key in neither table is known to be absent, so repeated misses cost no
        // further walk until ForgetPositions.
        positionsFilled_ = true;
    }
    std::optional<std::int32_t> answer;
    if (formulaKey == kPreviewKey) {
        // The preview takes its target's place. A target of -1, as at the start, or one not in the
        // document leaves it without a position.
        if (previewTargetKey_ >= 0 && previewTargetKey_ <= kLastDocumentKey)
            answer = KnownPosition(previewTargetKey_);
    } else if (formulaKey == kSingleFormulaKey) {
        answer = 0;
    } else {
        answer = KnownPosition(formulaKey);
    }
    if (!answer)
        return false;
    // A document key's answer is the one filled.
    if (formulaKey < 0 || formulaKey > kLastDocumentKey)
        positions_[formulaKey] = *answer;
    position = *answer;
    return true;
}

// Absence needs its own value here: -1 marks an empty entry in the table by key, but in the map it
// is the real position of the last include formula.
std::optional<std::int32_t> FormulaWindowState::KnownPosition(std::int32_t formulaKey) const {
    if (formulaKey >= 0 && formulaKey <= kLastDocumentKey) {
        const auto at = static_cast<std::size_t>(formulaKey);
        if (at < documentPositions_.size() && documentPositions_[at] >= 0)
            return documentPositions_[at];
        return std::nullopt;
    }
    if (const auto found = positions_.find(formulaKey); found != positions_.end())
        return found->second;
    return std::nullopt;
}

void FormulaWindowState::AddSuggestion(const NodeSymbol& symbol) {
    // Taking the window lock here could deadlock with a thread that holds it while calling the
    // engine, as RemoveUserSuggestions does.
    suggestions_->AddSymbol(symbol);
}

void FormulaWindowState::RemoveSuggestion(std::u16string_view name, std::int32_t group) {
    suggestions_->RemoveSymbol(name, group);
}

// Everything goes, since one insertion or removal shifts the positions after it. Call it in the
// same hold of the leaf lock as the key change, or a look-up in between could fill the tables from
// the old order.
void FormulaWindowState::ForgetPositions() {
    documentPositions_.clear();
    positions_.clear();
    positionsFilled_ = false;
}

}  // namespace tq
