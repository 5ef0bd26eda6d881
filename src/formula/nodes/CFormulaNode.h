#pragma once
// The common base of every formula node kind: the link to the owning formula,
// the parent link, the rows of children, type code and node id, text, size
// level with its font and colours, layout rectangles, edit flags and error
// mark, and the virtual operations through which the tree, the caret and the
// commands act on any node without knowing its kind. What one phase alone
// does with nodes stays with it: the formula's walks of ids in
// tree/SubtreeWalks, the normalising step in Normalize, pre-order walks in
// NodeWalk.
//
// GUI thread only; layout, painting and calculation run under the tree lock,
// which the caller holds.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/FormulaNodeType.h"
#include "formula/nodes/LayoutUnit.h"
#include "formula/nodes/NodeFont.h"
#include "formula/nodes/NodeRowList.h"
#include "formula/nodes/NodeShape.h"
#include "platform/ColorRef.h"
#include "platform/FontDescription.h"
#include "platform/gfx/Colour.h"
#include "platform/gfx/Font.h"
#include "resources/CStringTable.h"

namespace tq {

namespace gfx {
class Graphics;
class TextMetrics;
}  // namespace gfx

class CSettings;
class CaretSnapshot;
class CaretStop;
class CriticalSection;
class FormulaCaret;
class FormulaHost;
class NodeTree;

class CFormulaNode {
public:
    virtual ~CFormulaNode();
    CFormulaNode(const CFormulaNode&) = delete;
    CFormulaNode& operator=(const CFormulaNode&) = delete;

    // --- Virtual operations, in their order of declaration ---

    // Same formula key, type, text, size level and equal rows.
    virtual bool IsEqual(const CFormulaNode* other) const;
    // Draws the node and its subtree into the root's picture.
    virtual void Paint(gfx::Graphics& target, std::int32_t flags, ColorRef background);
    virtual void DrawSelf(gfx::Graphics& graphics);
    // A structure removes itself, leaving its contents; false: cannot.
    virtual bool Dissolve(CaretSnapshot* snapshot, bool backward);
    // Deletes one child; a row left empty gets a new placeholder. False when
    // the only child already is an empty placeholder (or none can be made).
    virtual bool DeleteChild(NodeRow* row, std::int32_t index, CaretSnapshot* snapshot);
    // The element of one of the node's rows is a locked part that no edit
    // may take out of the row: one that is not deletable.
    virtual bool IsLockedElement(const NodeRow& row, std::int32_t index) const;
    virtual void CalcBaseline();
    // Own rectangle at (0, 0) from the text (one blank when empty).
    virtual void Measure(const gfx::TextMetrics& metrics);
    // Restructures every row; a child may move or absorb siblings and
    // correct the running index.
    virtual void Restructure(std::int32_t* index);
    virtual void BuildCaretStops(CaretStop* before, CaretStop* after);
    virtual void Calculate();
    // Places the node's rows relative to its own origin: its children stand
    // in place, the nodes below them once SettleOffsets has run (a formula's
    // layout ends with it).
    virtual void Arrange(const gfx::TextMetrics& metrics);
    // A deep copy keeping every node id. With a tree the copy belongs to it;
    // without one, to the window's document formula of this node's key.
    virtual std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const;
    virtual CFormulaNode* GetReplaceScope();
    virtual CFormulaNode* GetDeleteScope();
    virtual void WithdrawCalculation();
    // Moves the node with its whole subtree.
    void Offset(LayoutUnit dx, LayoutUnit dy);
    // Moves the node's own and subtree rectangles, and its descendants' only
    // at the next SettleOffsets: a layout places each element once per
    // level of structures around it, and moving whole subtrees there would
    // move every node once per level. A kind's extra geometry moves here.
    virtual void MoveBy(LayoutUnit dx, LayoutUnit dy);
    virtual void SetText(std::u16string_view text);
    virtual void AddDefaultParts();
    // Appends to that row when the kind has it (a kind may route a row into
    // one of its parts); otherwise gives the node back, so that the caller
    // can keep it beside this node.
    virtual std::unique_ptr<CFormulaNode> InsertIntoRow(std::int32_t row,
                                                        std::unique_ptr<CFormulaNode> node);
    virtual void PropagateSizeLevels();
    virtual std::int32_t GetChildSizeLevel(std::int32_t row) const;
    virtual void RemoveRedundantBraces();
    virtual void SetVisible(std::int32_t visible);
    virtual void ResetEditFlags();
    // The colour of the node's glyph; paints the selection highlight first
    // when the node is selected.
    virtual void GetDrawColor(gfx::Graphics& graphics, gfx::Argb* out);

    // --- Added virtual operations ---

    // The box of one character of the text (index up to the text
    // length: the last character's box); false for a kind without text boxes.
    virtual bool GetCharBox(const gfx::TextMetrics& metrics, std::int32_t charIndex, LayoutBox* box,
                            bool subtractBearing) const;
    // An edit text standing for an empty slot.
    virtual bool IsEmptyPlaceholder() const { return false; }
    // The rows this kind relies on.
    // Each kind's shape is the same for all its nodes, made once.
    virtual const NodeShape& GetShape() const;
    // What the rows' counts and kinds cannot say about the kind's parts.
    virtual bool HasSoundParts() const { return true; }

    // --- State kept through the subtree (pre-order: the node, then each row
    // left to right) ---

    // The subtree rectangle from the own one and the children's.
    void UpdateBounds();
    // Font and colours of each node's size level, through the subtree.
    void LoadStyle();

    void SetTree(NodeTree* tree);
    bool HasDescendant(const CFormulaNode* node) const;
    bool ContainsNode(const CFormulaNode* node) const;
    // Moves the children by the same difference, into 0..2.
    void SetSizeLevel(std::int32_t level);
    std::int32_t GetSmallerSizeLevel() const { return sizeLevel_ < 2 ? sizeLevel_ + 1 : 2; }
    void SetSelected(std::int32_t selected);
    void SetEditable(bool editable);
    void SetDeletable(bool deletable);
    // The node alone, not its subtree.
    void SetOwnDeletable(bool deletable) { deletable_ = deletable; }
    void SetOwnEditable(bool editable) { editable_ = editable ? 1 : 0; }
    void ClearErrorMarks();
    // Every node below takes the moves its ancestors have taken since they
    // last passed them on (one walk of the subtree).
    void SettleOffsets();
    // Passes the moves the node has taken on to its children, one level:
    // before the node is laid out again, after which its children stand
    // where it places them.
    void PassOffsetsDown() {
        // Placing an element where it stands (the first of a row) moves
        // nothing.
        if (pendingDx_ != LayoutUnit{} || pendingDy_ != LayoutUnit{})
            PassMovesToChildren();
    }

    // --- Fields ---

    NodeTree* GetTree() const { return tree_; }
    std::int32_t GetFormulaKey() const { return formulaKey_; }
    CFormulaNode* GetParent() const { return parent_; }
    // Parent and parent id (-1 without a parent), for a node outside a row.
    void SetParent(CFormulaNode* parent);
    std::int32_t GetParentId() const { return parentId_; }
    NodeRowList& GetRows() { return rows_; }
    const NodeRowList& GetRows() const { return rows_; }
    FormulaNodeType GetType() const { return type_; }
    LayoutUnit GetBaseline() const { return baseline_; }
    void SetBaseline(LayoutUnit baseline) { baseline_ = baseline; }
    const LayoutBox& GetSubtreeRect() const { return subtree_; }
    const LayoutBox& GetOwnRect() const { return own_; }
    void SetOwnRect(const LayoutBox& rect) { own_ = rect; }
    void SetSubtreeRect(const LayoutBox& rect) { subtree_ = rect; }
    const std::u16string& GetText() const { return text_; }
    std::int32_t GetTextLength() const { return static_cast<std::int32_t>(text_.size()); }
    const FontDescription& GetFont() const { return Font().description; }
    // The node's font as the drawing layer takes it.
    const gfx::Font& GetGfxFont() const { return Font().font; }
    // The formula's em and a gap of the layout in it.
    const FormulaEm& GetEm() const { return Font().em; }
    LayoutUnit Gap(LayoutGap gap) const { return Font().em.Of(gap); }
    ColorRef GetTextColor() const { return textColor_; }
    std::int32_t GetSizeLevel() const { return sizeLevel_; }
    CSettings* GetSettings() const { return settings_; }
    std::int32_t GetNodeId() const { return nodeId_; }
    // The id the formula hands the node; its children's parent id follows.
    void SetNodeId(std::int32_t id);
    std::int32_t GetIndexInParent() const { return indexInParent_; }
    std::int32_t IsVisible() const { return visible_; }
    FormulaCaret* GetCaret() const { return caret_; }
    LayoutUnit GetVerticalShift() const { return verticalShift_; }
    std::int32_t IsSelected() const { return selected_; }
    bool IsEditable() const { return editable_ != 0; }
    bool IsDeletable() const { return deletable_; }
    bool IsCopyable() const { return copyable_ != 0; }
    void SetCopyable(bool copyable) { copyable_ = copyable ? 1 : 0; }
    std::int32_t GetErrorMark() const { return errorMark_; }
    void SetErrorMark(std::int32_t mark) { errorMark_ = mark; }
    CriticalSection* GetLock() const { return lock_; }

protected:
    // A node of a formula: the next node id of the tree, style of the level.
    CFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    // A node to clone into: no tree, id 0, level 0.
    CFormulaNode();

    // A default-constructed node of the same kind, for Clone to fill.
    virtual std::unique_ptr<CFormulaNode> NewOfSameKind() const = 0;

    // The size of a text and the box of the "." in the node's font, the
    // short texts every formula measures over and over kept by the font.
    gfx::SizeF MeasureShortText(const gfx::TextMetrics& metrics, std::u16string_view text) const;
    gfx::RectF DotBox(const gfx::TextMetrics& metrics) const;

    // The font object itself: the same one while the node's style is
    // unchanged, so that a text's measuring cache can tell it by identity.
    const std::shared_ptr<const NodeFont>& GetSharedFont() const { return font_; }

    // The window showing the node's formula: its tree's host, else its
    // caret's window; null outside any window.
    FormulaHost* GetHost() const;

    // The string table's text of a resource id.
    std::u16string GetString(std::int32_t id) const;

    // The whole pixel at the top-left corner of the root's subtree: picture
    // coordinates are formula coordinates minus it.
    void GetPictureOrigin(LayoutUnit* x, LayoutUnit* y) const;

    FormulaNodeType type_ = NODE_TYPE_NONE;
    std::u16string text_;
    NodeRowList rows_;
    LayoutBox subtree_{};
    LayoutBox own_{};
    LayoutUnit baseline_;

private:
    friend class NodeRow;
    friend class NodeRowList;

    // Font and colours of the node's own size level.
    void LoadOwnStyle();
    const NodeFont& Font() const;
    void PassMovesToChildren();
    void DrawErrorMark(gfx::Graphics& target);
    // NodeRow's baseline alignment sets it.
    void SetVerticalShift(LayoutUnit shift) { verticalShift_ = shift; }
    // Takes this node and the nodes below it (its children taken out
    // already) off the caret's stops in one pass over the stop list.
    void LeaveStops(const std::vector<std::unique_ptr<CFormulaNode>>& children);

    NodeTree* tree_ = nullptr;
    std::int32_t formulaKey_ = 0;
    CFormulaNode* parent_ = nullptr;
    std::int32_t parentId_ = -1;
    // Shared with the formula's other nodes of the level (null before the
    // first style).
    std::shared_ptr<const NodeFont> font_;
    ColorRef textColor_ = 0;
    ColorRef nodeColor_ = 0;
    std::int32_t sizeLevel_ = 0;
    CSettings* settings_ = nullptr;
    std::int32_t nodeId_ = 0;
    std::int32_t indexInParent_ = 0;
    std::int32_t visible_ = 1;
    FormulaCaret* caret_ = nullptr;
    LayoutUnit verticalShift_;
    std::int32_t selected_ = 0;
    std::uint8_t editable_ = 1;
    bool deletable_ = true;
    std::uint8_t copyable_ = 1;
    std::int32_t errorMark_ = 0;
    // The move the children have yet to take (MoveBy).
    LayoutUnit pendingDx_;
    LayoutUnit pendingDy_;
    CriticalSection* lock_ = nullptr;
    StringTableRef strings_;
};

}  // namespace tq
