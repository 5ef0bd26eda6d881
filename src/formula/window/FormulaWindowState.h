#pragma once
// What a formula window holds, without a screen: the document, the include
// formulas and the visible list, the formula keys and the positions the
// engine asks for, the window lock and the leaf lock, the engine's
// registration and reference, the caret controller and the command history.
// The widget shows it; tests drive it directly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/CNodeSymbols.h"
#include "engine/CalcServiceRef.h"
#include "engine/FormulaWindow.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/WindowCompanions.h"
#include "formula/window/caret/CFormulaCaret.h"
#include "formula/window/caret/CaretWindow.h"
#include "formula/window/commands/CCommandHistory.h"
#include "platform/CriticalSection.h"
#include "platform/InstanceRef.h"
#include "resources/CStringTable.h"
#include "settings/CSettings.h"
#include "suggest/CSuggestionList.h"

namespace tq {

// The main window's document of formulas, or the one formula of the small
// always-on-top window, which the engine places after every document formula.
enum class FormulaWindowKind : std::uint8_t { kDocument, kSingleFormula };

class FormulaWindowState final : public FormulaHost, public FormulaWindow, public CaretWindow {
public:
    // Where the single-formula window's formulas stand for the engine: after
    // every document formula.
    static constexpr std::int32_t kSinglePosition = 10000;

    // Posted messages go to `messages`; formulas are measured on `metrics`.
    // Both must outlive the state. `worker` says whether an engine made here
    // starts its worker.
    FormulaWindowState(WindowHandle messages, const gfx::TextMetrics& metrics,
                       CalcServiceRef::Worker worker = CalcServiceRef::Worker::kStarted,
                       FormulaWindowKind kind = FormulaWindowKind::kDocument);
    // The engine's handles find the window closed first; then every formula
    // goes, then the services.
    ~FormulaWindowState() override;
    FormulaWindowState(const FormulaWindowState&) = delete;
    FormulaWindowState& operator=(const FormulaWindowState&) = delete;

    WindowHandle GetMessageHandle() const override { return messages_; }
    FormulaWindowKind GetKind() const { return kind_; }
    CFormulaCaret& GetCaret() { return caret_; }
    FormulaHost& GetHost() override { return *this; }
    CCommandHistory& GetHistory() { return history_; }
    // The document differs from the one last saved, opened or made new.
    bool IsModified() const { return history_.IsModified(); }
    CalcService& GetEngine() const { return *engine_; }

    // --- The document (GUI thread, under the window lock) ---

    std::int32_t GetFormulaCount() const override {
        return static_cast<std::int32_t>(document_.size());
    }
    // Null for an index outside the document.
    CFormulaTree* GetFormula(std::int32_t index) const override;
    // Null when no document formula has the key.
    CFormulaTree* FindDocumentFormula(std::int32_t formulaKey) const;
    // -1 when the key is not in the document.
    std::int32_t DocumentIndexOf(std::int32_t formulaKey) const override;
    // The caret formula's index; -1 without a caret or outside the document.
    std::int32_t GetCurrentFormulaIndex() const;
    // A document formula's index by identity; for the preview formula, its
    // engine position; else -1.
    std::int32_t IndexOfFormula(const CFormulaTree* tree);

    // Before `index`; index = count appends.
    void InsertFormulaAt(std::int32_t index, std::unique_ptr<CFormulaTree> tree);
    void AppendFormula(std::unique_ptr<CFormulaTree> tree);
    // Appends them all at once, as a document read whole comes.
    void AppendFormulas(std::vector<std::unique_ptr<CFormulaTree>> trees);
    // Out of the document and the visible list, its stops (and the caret on
    // them) dropped, handed back (a command keeps it for undo); null for an
    // index outside the document.
    std::unique_ptr<CFormulaTree> RemoveFormulaAt(std::int32_t index);
    // Deletes every formula with its stops (the caret with them), restarts
    // the key counter and empties the visible list.
    void ClearDocument();
    // The key counter goes on after `key` (a document read with keys of its
    // own).
    void ContinueKeysAfter(std::int32_t key);

    // The formulas that intersected the client area at the last placement,
    // in document order.
    const std::vector<CFormulaTree*>& GetVisibleFormulas() const { return visible_; }
    void SetVisibleFormulas(std::vector<CFormulaTree*> visible);

    // --- Include formulas: calculated, never shown ---

    std::int32_t GetIncludeCount() const { return static_cast<std::int32_t>(include_.size()); }
    void AppendIncludeFormula(std::unique_ptr<CFormulaTree> tree);
    void ClearIncludeFormulas();

    // Lays the document's formulas from `first` to `last` out again.
    void RelayoutFormulas(std::int32_t first, std::int32_t last, RelayoutReason reason);
    void RelayoutFrom(std::int32_t first, RelayoutReason reason);
    // The caret's formula, laid out without calculating.
    void RelayoutCurrentFormula();

    // --- Formulas read and not yet laid out (a long document opening) ---

    // The formulas from `first` on wait for their layout and calculation.
    void MarkLayoutsPending(std::int32_t first);
    // Up to `limit` waiting formulas laid out and calculated, in document
    // order; how many were.
    std::int32_t LayOutPending(std::int32_t limit);
    bool HasPendingLayouts() const { return pendingCursor_ < GetFormulaCount(); }
    // The formula at `index` laid out and calculated now if it waits: the
    // caret or the view reaches it. Its tree; null outside the document.
    CFormulaTree* EnsureLaidOut(std::int32_t index) override;

    // Changes whenever a formula joins or leaves the document.
    std::uint64_t GetListVersion() const { return listVersion_; }
    // The keys of the document formulas arranged since the last call; all
    // set when more were than the list can tell apart (every extent may
    // have changed).
    std::vector<std::int32_t> TakeArranged(bool& all);
    // How many times a formula of the window was measured and placed: the
    // work layouts cost.
    std::int64_t GetArrangeCount() const { return arranges_; }

    // --- Companions ---

    // Each replaces the one held (at first, one that does nothing).
    void SetSuggestionPopup(std::unique_ptr<SuggestionPopup> popup);
    void SetResultTip(std::unique_ptr<ResultTip> tip);
    void SetMessageBoxes(std::unique_ptr<MessageBoxes> boxes);
    // The main frame's lock, which must outlive the window.
    void SetMainFrameLock(MainFrameLock& lock) { mainFrameLock_ = &lock; }
    // The application, which relays a definition's restyle request to every
    // formula window; it must outlive the window, or be taken back with null.
    void SetApplication(FormulaWindowsMessenger* application) { application_ = application; }
    SuggestionPopup& GetSuggestionPopup() { return *suggestionPopup_; }
    ResultTip& GetResultTip() { return *resultTip_; }
    MessageBoxes& GetMessageBoxes() { return *messageBoxes_; }
    MainFrameLock& GetMainFrameLock() { return *mainFrameLock_; }
    // Hides the suggestion popup when it is shown.
    void HideSuggestions();

    // The engine forgets everything but its built-ins.
    void ResetEngine() { engine_->Reset(); }
    // Takes every name the engine's users defined out of the suggestions,
    // before the engine forgets them.
    void RemoveUserSuggestions();

    // --- The preview ---

    // The formula under the pointer at a preview request; the engine's
    // position of the preview formula is that formula's.
    void SetPreviewTarget(std::int32_t formulaKey);

    // --- FormulaHost ---
    CriticalSection& GetLock() override { return windowLock_; }
    CSettings* GetSettings() override { return settings_.get(); }
    CNodeSymbols* GetCatalogue() override { return catalogue_.get(); }
    const StringTableRef* GetStringTable() override { return &strings_; }
    FormulaCaret* AcquireCaret() override;
    // 0 when none is left: a document that holds kLastDocumentKey formulas,
    // or include keys run out.
    std::int32_t NewFormulaKey(bool includeFile) override;
    // `count` distinct document keys that no document formula holds, for
    // formulas made together before any of them joins the document (a
    // paste); empty when the document has no room for that many more.
    std::vector<std::int32_t> NewFormulaKeys(std::int32_t count);
    NodeTree* FindFormula(std::int32_t formulaKey) override {
        return FindDocumentFormula(formulaKey);
    }
    FormulaWindowRef GetEngineWindow() override { return registration_.Ref(); }
    // Nodes are made by the hundred thousand in a paste; sharing the
    // window's reference spares each the engine's instance lock.
    CalcServiceRef AcquireEngine() override {
        return engine_ ? engine_.Share() : FormulaHost::AcquireEngine();
    }
    // Through the command history.
    bool ReplaceNodes(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                      const CaretSnapshot& snapshot, bool endGroup) override;
    const gfx::TextMetrics& GetTextMetrics() override { return metrics_; }
    gfx::Argb GetHighlightColour() override { return highlight_; }
    gfx::Argb GetHighlightTextColour() override { return highlightText_; }
    std::int32_t GetPreviewTargetKey() override;
    FormulaWindowsMessenger* GetApplication() override { return application_; }
    void FormulaArranged(const NodeTree& tree) override;

    // The desktop's selection colours, from the screen.
    void SetHighlightColours(gfx::Argb background, gfx::Argb text);

    // --- FormulaWindow: any thread ---

    // Takes only the leaf lock and never calls the engine: document
    // formulas give their index, include formulas their position minus the
    // include count, the single formula 0, the preview that of its target.
    // The single-formula window places its formula and its preview at
    // kSinglePosition and knows no other.
    bool GetFormulaIndex(std::int32_t formulaKey, std::int32_t& position) override;
    // On the suggestion list, without the window lock: the engine calls
    // them under its table lock.
    void AddSuggestion(const NodeSymbol& symbol) override;
    void RemoveSuggestion(std::u16string_view name, std::int32_t group) override;

private:
    // The positions change: every answer given so far is forgotten. Under
    // the leaf lock.
    void ForgetPositions();
    // An answer given or filled; under the leaf lock.
    std::optional<std::int32_t> KnownPosition(std::int32_t formulaKey) const;

    WindowHandle messages_;
    const gfx::TextMetrics& metrics_;
    FormulaWindowKind kind_;
    // Guards the document, the include formulas and every tree.
    CriticalSection windowLock_;
    // A leaf: guards only what the engine's look-ups read (the keys in
    // order, the answers given and the preview target).
    CriticalSection leafLock_;

    StringTableRef strings_;
    SettingsRef settings_;
    NodeSymbolsRef catalogue_;
    InstanceRef<CSuggestionList> suggestions_;
    // Before the trees, which hold references to it, and after them in
    // destruction.
    CFormulaCaret caret_{*this};
    // After the caret, whose references its kept formulas hold.
    CCommandHistory history_{*this, caret_};

    std::vector<std::unique_ptr<CFormulaTree>> document_;
    std::vector<std::unique_ptr<CFormulaTree>> include_;
    std::vector<CFormulaTree*> visible_;
    // Each document formula's index by its key (-1: none), made again on the
    // first look-up after the list changed, so that finding a formula does
    // not walk a long document. Document keys are small: a table by key is
    // made in one pass, without an allocation per key; another key (the
    // small window's one formula) is looked for in the list.
    mutable std::vector<std::int32_t> indexOfKey_;
    mutable bool indexOfKeyValid_ = false;
    std::uint64_t listVersion_ = 0;
    // The first formula the loading of waiting layouts has not passed.
    std::int32_t pendingCursor_ = 0;
    std::vector<std::int32_t> arranged_;
    bool allArranged_ = false;
    std::int64_t arranges_ = 0;
    std::int32_t documentKeyCounter_ = 1;
    std::int32_t includeKeyCounter_ = kFirstIncludeKey - 1;
    std::unique_ptr<SuggestionPopup> suggestionPopup_ = std::make_unique<SuggestionPopup>();
    std::unique_ptr<ResultTip> resultTip_ = std::make_unique<ResultTip>();
    std::unique_ptr<MessageBoxes> messageBoxes_ = std::make_unique<MessageBoxes>();
    MainFrameLock noMainFrameLock_;
    MainFrameLock* mainFrameLock_ = &noMainFrameLock_;
    FormulaWindowsMessenger* application_ = nullptr;
    gfx::Argb highlight_ = 0xFF3399FF;
    gfx::Argb highlightText_ = 0xFFFFFFFF;

    // Under the leaf lock: copies of the lists' keys in order, the answers
    // given since the last change, and the preview's target.
    std::vector<std::int32_t> documentKeys_;
    std::vector<std::int32_t> includeKeys_;
    // The positions of document keys by key (-1: none), and those of every
    // other key: a document of thousands fills the first in one pass.
    std::vector<std::int32_t> documentPositions_;
    std::unordered_map<std::int32_t, std::int32_t> positions_;
    // Whether the positions hold every document and include key: filled at
    // once at the first miss, since the engine asks for all of them.
    bool positionsFilled_ = false;
    std::int32_t previewTargetKey_ = -1;

    FormulaWindowRegistration registration_;
    CalcServiceRef engine_;
};

}  // namespace tq
