#pragma once
// One formula of a formula window: owns the root node, hands out node ids,
// creates nodes by type code, lays the formula out and paints it under the
// window's lock, finds nodes, marks the nodes where the engine reported
// errors, checks the shape of formulas read from outside, dispatches
// structure insertion by type code and clones itself for edits.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/ExpressionTypes.h"
#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/DefinitionFilings.h"
#include "formula/nodes/NodeFont.h"
#include "formula/nodes/NodeTree.h"
#include "formula/tree/FormulaShape.h"
#include "formula/tree/TextPatterns.h"
#include "platform/ColorRef.h"

namespace tq {

class CaretSnapshot;

// The window has no formula key left.
class NoFreeFormulaKey : public std::runtime_error {
public:
    NoFreeFormulaKey() : std::runtime_error("no free formula key") {}
};

// Why a formula is laid out again: whether it is calculated, and whether its
// result displays come from their caches.
enum class RelayoutReason {
    // Measured and placed again (scrolling, restyling, a notice that stored
    // nothing, an edit while automatic calculation is off); results shown
    // from their caches.
    Layout,
    // Laid out and calculated.
    Calculate,
    // After the engine stored a result: every result display is built anew
    // from the engine's records.
    StoredResult,
    // Moved to a new place in the window (scrolled into view): normalised
    // and arranged there, the caret's stops rebuilt; error marks, restyle
    // requests and calculations stay as they are.
    Place,
};

// A node of the kind of that type code made with its default constructor
// (for cloning and reading); null for a code that names no kind.
std::unique_ptr<CFormulaNode> CreateFormulaNode(FormulaNodeType type);

// What a writer keeps of a formula's saved form between saves, so that a
// save copies only the formulas changed since; the formula drops it whenever
// it may have changed (any relayout or normalisation, a node made, a root
// set, a style or size applied, an edit, a change its nodes report).
class FormulaSavedForm {
public:
    virtual ~FormulaSavedForm() = default;
};

// A save writing the formula's form on another thread from the formula as
// it stood when the save began. The formula calls it once, on its own
// thread, before anything of it changes or it goes (at the same points at
// which it drops a kept form, which come before the change), so that the
// form is taken from it first.
class FormulaSaveHold {
public:
    virtual void BeforeChange() noexcept = 0;

protected:
    ~FormulaSaveHold() = default;
};

class CFormulaTree;

// Makes a formula's nodes from the saved form it was read as (a document's
// reader gives it; see CFormulaTree::DeferBuild).
using FormulaBuilder = void (*)(CFormulaTree& formula, const FormulaSavedForm& form);

class CFormulaTree final : public NodeTree {
public:
    // A formula with a new key of the window; throws NoFreeFormulaKey when the
    // window has none left.
    CFormulaTree(FormulaHost* window, bool includeFile);
    // A formula under a given key.
    CFormulaTree(FormulaHost* window, std::int32_t key);
    // Outside any window, for an archive to fill.
    CFormulaTree();
    ~CFormulaTree() override;
    CFormulaTree(const CFormulaTree&) = delete;
    CFormulaTree& operator=(const CFormulaTree&) = delete;

    // Same window, services, key and node-id counter, a deep copy of the
    // root keeping every id; origin and flags start at 0.
    std::unique_ptr<CFormulaTree> Clone() const;

    CFormulaNode* CreateRoot(FormulaNodeType type);
    // Takes a root made elsewhere (a reader, the text conversion).
    void SetRoot(std::unique_ptr<CFormulaNode> root);

    // A formula read but not yet built: its saved form, which a reader
    // vouched builds soundly into nodes that write it back byte for byte,
    // stands for it until anything first reaches its nodes, on the
    // formula's thread; then `build` makes them. A long document thus
    // builds what shows first and the rest while the person works.
    void DeferBuild(std::shared_ptr<const FormulaSavedForm> form, FormulaBuilder build);
    bool IsBuilt() const { return build_ == nullptr; }

    // --- NodeTree ---
    std::int32_t GetKey() const override { return key_; }
    CFormulaNode* GetRoot() const override { return Root(); }
    FormulaHost* GetHost() const override { return window_; }
    CSettings* GetSettings() const override { return settings_; }
    FormulaCaret* GetCaret() const override { return caret_; }
    CriticalSection* GetLock() const override { return lock_; }
    CNodeSymbols* GetCatalogue() const override { return catalogue_; }
    std::int32_t GetNodeIdCounter() const override {
        Root();
        return nodeIdCounter_;
    }
    void SetNodeIdCounter(std::int32_t counter) override {
        Root();
        nodeIdCounter_ = counter;
    }
    void SetDirty() override {
        dirty_ = 1;
        Changed();
    }
    bool IsDirty() const override { return dirty_ != 0; }
    void ClearDirty() override { dirty_ = 0; }
    bool IsRestyled() const override { return restyled_; }
    bool IsUpdatingResults() const override { return underWay_ == RelayoutReason::StoredResult; }
    bool IsConverting() const override { return converting_; }
    // Parent, parent id and the parent's edit flags given; not yet in a row.
    // The tree becomes dirty.
    std::unique_ptr<CFormulaNode> CreateNode(CFormulaNode* parent, FormulaNodeType type,
                                             std::int32_t sizeLevel) override;
    CFormulaNode* FindNode(std::int32_t nodeId) const override;
    void ClearErrorMarks() override;
    // Sent once, when the relayout under way ends.
    void RequestRestyle() override { restyleRequested_ = true; }
    DefinitionFilings* GetDefinitionFilings() override { return &filings_; }
    NodeFontStore* GetFontStore() override { return &fonts_; }
    const StringTableRef* GetStrings() const override { return &strings_; }

    // --- Layout and painting ---

    // The one layout pipeline, under the lock and measured on the window's
    // context: Normalize (the only step that changes the model), Arrange at
    // the origin, the caret's stops rebuilt, calculation when the reason
    // asks; the caret goes back where it was.
    void Relayout(RelayoutReason reason);
    // The same pipeline with the caret put at the snapshot; when it does not
    // calculate and automatic calculation is off, the formula's calculations
    // are withdrawn.
    void RelayoutToSnapshot(CaretSnapshot& snapshot, RelayoutReason reason);

    // The reason of the relayout under way, held for the scope's life (an
    // inner scope gives the outer reason back). Each relayout holds one;
    // so does whoever builds a part of a layout on its own, as a result
    // display is built.
    class RelayoutScope {
    public:
        RelayoutScope(CFormulaTree& tree, RelayoutReason reason);
        ~RelayoutScope();
        RelayoutScope(const RelayoutScope&) = delete;
        RelayoutScope& operator=(const RelayoutScope&) = delete;

    private:
        CFormulaTree& tree_;
        std::optional<RelayoutReason> outer_;
    };

    // The next paint redraws the cached picture: styles were re-applied.
    // The window clears the mark once it has painted the formula.
    void MarkRestyled() { restyled_ = true; }
    void ClearRestyled() { restyled_ = false; }
    // Styles to be re-applied before the formula is next arranged or
    // painted: a restyle of every formula of a long document applies at once
    // only to those in view.
    void MarkStylePending() { stylePending_ = true; }
    // The pending styles applied now, the picture to be redrawn.
    void ApplyPendingStyle();

    // The model's own step before any layout: pending styles applied, size
    // levels given out, every row normalised (brackets paired, empty slots
    // filled, each result's display built anew) and the indices commands
    // find children by brought up to date. Every edit command reaches it
    // through the relayout that ends the command.
    void Normalize();
    // Measures and places the normalised formula at its origin, changing
    // nothing but the nodes' boxes; a formula measured again on other
    // metrics (a unit list's row) needs no second Normalize.
    void Arrange(const gfx::TextMetrics& metrics);
    // A formula read but not yet laid out and calculated: a long document
    // lays out what shows first and the rest while the person works. Any
    // relayout clears the mark; the extent means nothing while it is set.
    void MarkLayoutPending() {
        layoutPending_ = true;
        Changed();
    }
    bool IsLayoutPending() const { return layoutPending_; }
    // From the cached picture, redrawn when the formula changed; (dx, dy)
    // moves the picture from the formula's place.
    void Paint(gfx::Graphics& target, ColorRef background, std::int32_t dx = 0,
               std::int32_t dy = 0);
    // Moves the formula by whole pixels.
    void Offset(std::int32_t dx, std::int32_t dy);
    // The whole pixels the root's subtree covers; empty without a root.
    NodeRect GetRect() const;
    void SetVisible(std::int32_t visible);
    void ApplyStyle();
    void SetSizeLevel(std::int32_t level);
    void Calculate();

    // --- The saved form ---

    // Null once the formula may have changed since it was kept.
    const std::shared_ptr<const FormulaSavedForm>& GetSavedForm() const { return savedForm_; }
    // A cache: kept for a formula that stays as it is.
    void KeepSavedForm(std::shared_ptr<const FormulaSavedForm> form) const {
        savedForm_ = std::move(form);
    }
    // A save reads the formula on another thread until it lets go (null), or
    // until the formula is about to change.
    void HoldForSave(FormulaSaveHold* hold) const { saveHold_ = hold; }
    bool IsHeldForSave() const { return saveHold_ != nullptr; }

    // --- Ids, errors, finders ---

    void SyncNodeIdCounter();
    void RenumberNodes(std::int32_t firstId);
    // An unknown id changes nothing.
    void MarkErrorNode(std::int32_t nodeId);
    CFormulaNode* FindNodeOfType(FormulaNodeType type) const;
    // One row holding one empty placeholder.
    bool IsEmpty() const;

    // --- Editing ---

    // Builds the structure of that type at the caret and returns the rebuilt
    // clone of the caret node's parent; null for a code without an insert
    // operation.
    std::unique_ptr<CFormulaNode> InsertByType(FormulaNodeType type, CFormulaNode** newNode,
                                               CFormulaNode** oldParent, CaretSnapshot* snapshot);
    // Whether a rebuilt clone of the caret node's parent keeps every locked
    // part of the caret's row in it: an insertion that takes one out into a
    // new structure is refused, not built.
    bool KeepsLockedPartsAtCaret(CFormulaNode& rebuilt) const;
    // Swaps the clone in as one undoable command of the window. Refused when
    // the formula would nest deeper than a saved formula may.
    bool ReplaceNodes(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                      const CaretSnapshot& snapshot, bool endGroup);

    // The shape every operation relies on.
    ShapeVerdict CheckShape() const;
    // What a reader runs before the first layout: the shape check, and on a
    // sound formula the layout's normalisation and the check again. The
    // layout may nest a formula deeper (a placeholder in each empty row, a
    // pair around a base), and one that passed at the bound would lay out
    // into a formula no reader takes back.
    ShapeVerdict CheckShapeAsLaidOut();
    // Its second half alone, for a formula already known to pass the first
    // (a reader that checked each node as it made it).
    ShapeVerdict CheckShapeAfterNormalizing();

    // --- Plain text ---

    // The most nodes one line of text may become: bracket matching at every
    // layout costs the square of a row's length.
    static constexpr std::int32_t kMaxLineNodes = 20000;

    // The patterns of the catalogue's input forms in the two groups the
    // conversion tries, in place of any built before.
    void BuildPatternGroups();
    const PatternGroups& GetPatternGroups() const { return patternGroups_; }
    // A new row owned by `owner` holding the nodes the text becomes (by the
    // groups built last), at the owner's level; null when the text would
    // become more than kMaxLineNodes nodes.
    std::unique_ptr<NodeRow> ConvertText(std::u16string_view text, CFormulaNode* owner);
    // Replaces the formula by the conversion of one line (blanks removed),
    // normalised. 0, or the code of why the line was refused (too many
    // nodes, nested too deeply), the formula then left as it was.
    std::int32_t SetFromText(std::u16string_view text);

    std::int32_t originX = 0;
    std::int32_t originY = 0;

private:
    // Relayout and RelayoutToSnapshot: the caret at `target`, or where it
    // stands when null.
    void RunRelayout(RelayoutReason reason, CaretSnapshot* target);
    // Error marks cleared and restyle requests forgotten before a relayout;
    // one restyle of every formula window after it when a node asked.
    void BeginRelayout();
    void EndRelayout();
    // The root, the formula built first if it waits (DeferBuild).
    CFormulaNode* Root() const {
        if (build_) [[unlikely]]
            Build();
        return root_.get();
    }
    void Build() const;
    void Changed() {
        // Nothing of a formula not yet built can have changed: its saved
        // form is all there is of it.
        if (build_)
            return;
        if (saveHold_)
            std::exchange(saveHold_, nullptr)->BeforeChange();
        savedForm_.reset();
    }

    CriticalSection* lock_ = nullptr;
    NodeFontStore fonts_;
    StringTableRef strings_;
    std::unique_ptr<CFormulaNode> root_;
    FormulaHost* window_ = nullptr;
    CSettings* settings_ = nullptr;
    FormulaCaret* caret_ = nullptr;  // one reference held
    std::int32_t key_ = 0;
    std::int32_t nodeIdCounter_ = 0;
    CNodeSymbols* catalogue_ = nullptr;
    std::int32_t dirty_ = 0;
    bool restyled_ = false;
    bool stylePending_ = false;
    bool layoutPending_ = false;
    std::optional<RelayoutReason> underWay_;
    bool restyleRequested_ = false;
    DefinitionFilings filings_;
    bool converting_ = false;
    PatternGroups patternGroups_;
    mutable std::shared_ptr<const FormulaSavedForm> savedForm_;
    mutable FormulaSaveHold* saveHold_ = nullptr;
    FormulaBuilder build_ = nullptr;
};

}  // namespace tq
