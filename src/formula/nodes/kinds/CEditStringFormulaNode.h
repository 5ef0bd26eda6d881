#pragma once
// The text leaves of a formula: the read-only string the program itself puts
// into a formula, the editable text that holds every name, number and empty
// slot (and receives all typing), and the free text that stands in a formula
// without being calculated.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/CalcServiceRef.h"
#include "formula/nodes/CNodeKind.h"
#include "platform/gfx/Font.h"

namespace tq {

// A text without caret stops: its box is the measured text, trailing blanks
// taking no room.
class CStringFormulaNode : public CNodeKind<CStringFormulaNode> {
public:
    CStringFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CStringFormulaNode();

    void DrawSelf(gfx::Graphics& graphics) override;
    void CalcBaseline() override;
    void Measure(const gfx::TextMetrics& metrics) override;
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    // An empty text is stored as one blank.
    void SetText(std::u16string_view text) override;

    LayoutUnit GetLeftBearing() const { return leftBearing_; }

private:
    LayoutUnit leftBearing_;
};

// The editable text. With no text it is the empty placeholder of a slot:
// drawn as a small box, exported as an empty bracket pair.
class CEditStringFormulaNode : public CNodeKind<CEditStringFormulaNode> {
public:
    CEditStringFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CEditStringFormulaNode();
    ~CEditStringFormulaNode() override;

    void DrawSelf(gfx::Graphics& graphics) override;
    bool Dissolve(CaretSnapshot* snapshot, bool backward) override;
    void CalcBaseline() override;
    void Measure(const gfx::TextMetrics& metrics) override;
    void Restructure(std::int32_t* index) override;
    void BuildCaretStops(CaretStop* before, CaretStop* after) override;
    void Arrange(const gfx::TextMetrics& metrics) override;
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override;
    void SetText(std::u16string_view text) override;
    void GetDrawColor(gfx::Graphics& graphics, gfx::Argb* out) override;
    bool GetCharBox(const gfx::TextMetrics& metrics, std::int32_t charIndex, LayoutBox* box,
                    bool subtractBearing) const override;
    bool IsEmptyPlaceholder() const override { return placeholder_; }

    // The flag alone; the text setters keep it in step with the text.
    void SetPlaceholder(bool placeholder) { placeholder_ = placeholder; }
    LayoutUnit GetLeftBearing() const { return leftBearing_; }
    LayoutUnit GetGroupGap() const { return groupGap_; }
    // The places after which a digit-group gap stands (character indices);
    // empty when the text is not a number of its base or grouping is off.
    std::vector<std::int32_t> GetGapPositions() const;
    // The base by which the digits group, fixed by the result display that
    // wrote the text, so that a layout never asks the result again; 0: by
    // the text's place (10, or the base a subscript names).
    void SetDigitBase(std::int32_t base) { digitBase_ = base; }
    std::int32_t GetDigitBase() const { return digitBase_; }

protected:
    // The text as it is measured: a free text measures its blanks as dots.
    virtual std::u16string MeasuredText() const { return text_; }
    virtual bool GroupsDigits() const { return true; }
    // The node's text changed: the cached boxes are stale.
    void TextChanged();
    void SetLeftBearing(LayoutUnit bearing) { leftBearing_ = bearing; }

private:
    // The number base of the text and the size of its digit groups; size 0
    // when grouping is off.
    struct Grouping {
        std::int32_t base = 10;
        std::int32_t size = 0;
        bool operator==(const Grouping&) const = default;
    };
    Grouping GetGrouping() const;

    // Every character's box from the origin, gaps added, bearing not
    // subtracted; cached until the text, font, metrics or grouping change.
    const std::vector<LayoutBox>& CharBoxes(const gfx::TextMetrics& metrics) const;
    // The box of the character at the index (of the last one for the index
    // after it) among `boxes`; false when they are not the text's.
    bool BoxAt(const std::vector<LayoutBox>& boxes, std::int32_t charIndex, bool subtractBearing,
               LayoutBox* box) const;
    void AcquireEngine();

    bool placeholder_ = true;
    LayoutUnit leftBearing_;
    LayoutUnit groupGap_;
    std::int32_t digitBase_ = 0;
    CalcServiceRef engine_;

    struct BoxCache {
        bool valid = false;
        const gfx::TextMetrics* metrics = nullptr;
        // Held, so that no other font can come to stand at its address.
        std::shared_ptr<const NodeFont> font;
        LayoutUnit gap;
        Grouping grouping;
        std::vector<LayoutBox> boxes;
        // The first character's measured left edge: the text's left bearing.
        LayoutUnit firstLeft;
    };
    mutable BoxCache cache_;
};

// Free text: any character, blanks kept, drawn in its own colour, never
// calculated.
class CTextStringFormulaNode : public CNodeKind<CTextStringFormulaNode, CEditStringFormulaNode> {
public:
    CTextStringFormulaNode(NodeTree* tree, std::int32_t sizeLevel);
    CTextStringFormulaNode();

    void Measure(const gfx::TextMetrics& metrics) override;
    void GetDrawColor(gfx::Graphics& graphics, gfx::Argb* out) override;

protected:
    std::u16string MeasuredText() const override;
    bool GroupsDigits() const override { return false; }
};

// The two editable text kinds.
inline bool IsEditText(FormulaNodeType type) {
    return type == NODE_TYPE_EDIT_STRING || type == NODE_TYPE_TEXT_STRING;
}

}  // namespace tq
