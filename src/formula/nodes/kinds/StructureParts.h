#pragma once
// The pieces the structure kinds share: laying out the elements of a row and
// placing them side by side, chains of caret stops through rows,
// placeholders for rows that must not stay empty, a bracket pair around a
// row of several elements, the pixel rule of glyph outlines and the engine
// and display texts of a row.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRow.h"
#include "platform/gfx/Colour.h"

namespace tq {

class CaretStop;
class CaretStopList;
class ParserString;

// Every element measured, arranged and given its baseline, at its own origin.
void LayOutElements(NodeRow& row, const gfx::TextMetrics& metrics);

// Moves the row's elements side by side from x on, the element gap apart, each
// down by `dy(element)`; returns the x after the last gap (x itself when
// there is no element).
template <typename Dy>
LayoutUnit PlaceElements(NodeRow* row, LayoutUnit x, Dy dy) {
    if (!row)
        return x;
    const LayoutUnit gap = row->GetElementGap();
    for (std::int32_t i = 0; i < row->GetCount(); ++i) {
        CFormulaNode* element = row->GetAt(i);
        element->MoveBy(x, dy(*element));
        x += element->GetSubtreeRect().Width() + gap;
    }
    return x;
}
// For PlaceElements: each element's baseline at `baseline`.
constexpr auto BaselineAt(LayoutUnit baseline) {
    return [baseline](const CFormulaNode& element) { return baseline - element.GetBaseline(); };
}
// For PlaceElements: each element down by its own vertical shift and `dy`.
constexpr auto ShiftedBy(LayoutUnit dy) {
    return [dy](const CFormulaNode& element) { return element.GetVerticalShift() + dy; };
}

// Lays out a structure that stands between two rows: `left`, its own glyph
// centred on the common baseline, then `right`.
void ArrangeBetween(CFormulaNode& node, NodeRow* left, NodeRow* right,
                    const gfx::TextMetrics& metrics);

// A coordinate of a glyph outline, in pixels: the edge plus a fraction of the
// extent, one pixel further when that part exceeds a quarter of a pixel.
double GlyphCoordinate(double edge, double fraction, double extent);

// The node's glyph colour, opaque black unless the node says otherwise.
gfx::Argb GlyphColour(CFormulaNode& node, gfx::Graphics& graphics);

// The frame around the row a definition or equation is being solved for,
// drawn in the solving colour into the picture whose origin is (x0, y0).
void DrawSolvingFrame(const CFormulaNode& node, const NodeRow* row, gfx::Graphics& target,
                      LayoutUnit x0, LayoutUnit y0);

// An empty row gets one empty placeholder of that size level.
void FillEmptyRow(CFormulaNode& owner, NodeRow& row, std::int32_t sizeLevel);
// A placeholder made during a restructure, restructured already: otherwise
// it takes its text only at the next layout, and a definition holding it
// would count its expression changed then. Null without a tree.
std::unique_ptr<CFormulaNode> RestructuredPlaceholder(CFormulaNode& owner, std::int32_t sizeLevel);

// Puts a row of two or more elements, which the caller has just
// restructured, into one new bracket pair at the owner's level; the pair
// gives them its size. A row holding a bracket without its partner stays as
// it is: the new pair would match differently once the next layout flattens
// it.
void BracketRow(CFormulaNode& owner, NodeRow& row);
// Elements first .. last of the row include a bracket without its partner:
// a close bracket standing in the row itself, or an open one whose row does
// not end with its close bracket.
bool HoldsUnmatchedBracket(const NodeRow& row, std::int32_t first, std::int32_t last);

// Restructures every element of the row with the running index.
void RestructureRow(NodeRow& row);
// A row that must not be empty: filled with a placeholder of that size level
// when it is, then restructured. A missing row is left alone.
void FillAndRestructureRow(CFormulaNode& owner, NodeRow* row, std::int32_t sizeLevel);

void LinkAcross(CaretStop* before, CaretStop* after);

// Where a structure writes its text, so that one routine gives both the
// engine text (literals tagged with the structure's id, elements their own)
// and the display text (the elements' display texts).
class TextSink {
public:
    TextSink(ParserString* engine, std::int32_t nodeId) : engine_(engine), nodeId_(nodeId) {}
    explicit TextSink(std::u16string* display) : display_(display) {}

    void Literal(std::u16string_view text);
    // The element's text; it may advance the index past what it consumes.
    void Element(const CFormulaNode& element, std::int32_t* index);
    void Row(const NodeRow* row);

private:
    ParserString* engine_ = nullptr;
    std::int32_t nodeId_ = 0;
    std::u16string* display_ = nullptr;
};

// The index of the node in its parent row: the running index when it points
// at the node, else the node's place; -1 outside a row. Also gives the row.
std::int32_t IndexInRow(const CFormulaNode& node, const std::int32_t* index, const NodeRow** row);

// A chain of caret stops built in order; the elements' own stops are put in
// between once the chain is linked.
class StopChain {
public:
    StopChain(CaretStopList& stops, CaretStop* before) : stops_(stops) {
        // Room for a structure's usual stops at once: a layout makes a
        // chain for every structure.
        chain_.reserve(16);
        elements_.reserve(8);
        chain_.push_back(before);
    }

    CaretStop* Add(CFormulaNode* node, std::int32_t kind);
    // The element's own stops go after the stop added last.
    void AddElementBefore(CFormulaNode* element);
    // A stop before each element and one after the last; an empty row adds
    // nothing.
    void AddRow(NodeRow* row);
    // Links the chain to `after`. Unless `linkOutside`, the stops point out
    // to `before` and `after` while those keep their links: a row beside
    // the chain the arrow keys follow.
    void Finish(CaretStop* after, bool linkOutside = true);

private:
    CaretStopList& stops_;
    std::vector<CaretStop*> chain_;
    std::vector<std::pair<CFormulaNode*, std::size_t>> elements_;
};

// The chain of the node's stops from `before` on; nothing, with `before`
// linked straight to `after`, when the node's formula has no caret.
std::optional<StopChain> StartStopChain(CFormulaNode& node, CaretStop* before, CaretStop* after);

// Moves the elements first .. last of one row to the end of another.
void MoveElements(NodeRow& from, std::int32_t first, std::int32_t last, NodeRow& to);

// Moves every element of the rows into `target` from `at` on, in order;
// returns the index after the last one moved.
std::int32_t MoveRowsInto(const std::vector<NodeRow*>& rows, NodeRow& target, std::int32_t at);

}  // namespace tq
