/*
 * Defines the plus, minus, multiplication and comma operators, draws them as plain shapes scaled
 * to their own rectangle, and inserts them at the caret. The drawing methods share DrawColour and
 * do not use the node's text. InsertOperator lets BeginStructure prepare the place and the new
 * node, puts the node into the row according to the caret stop or selection, and hands over to
 * Finish. Its index sums depend on the order of the insertions, because each one shifts the
 * elements behind it.
 */
#include "formula/nodes/kinds/COperatorFormulaNodes.h"

#include <algorithm>
#include <array>

#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/Path.h"

namespace tq {

namespace {

// Black is the starting value and remains in use if GetDrawColor leaves the colour alone.
gfx::Argb DrawColour(CFormulaNode& node, gfx::Graphics& graphics) {
    gfx::Argb colour = gfx::kOpaqueBlack;
    node.GetDrawColor(graphics, &colour);
    return colour;
}

// Cuts towards zero, so 3.7 becomes 3 and -3.7 becomes -3; the value has to fit into 32 bits.
std::int32_t Trunc(double value) {
    return static_cast<std::int32_t>(value);
}

}  // namespace

// Every operator kind is made the same way: its code and its character.
#define TQ_OPERATOR_KIND(Class, code, sign)                                             \
    Class::Class(NodeTree* tree, std::int32_t sizeLevel) : CNodeKind(tree, sizeLevel) { \
        type_ = code;                                                                   \
        text_ = sign;                                                                   \
    }                                                                                   \
    Class::Class() {                                                                    \
        type_ = code;                                                                   \
    }

// The constructor with a tree sets type and character, the default one just the type.
TQ_OPERATOR_KIND(CPlusFormulaNode, NODE_TYPE_PLUS, u"+")
TQ_OPERATOR_KIND(CMinusFormulaNode, NODE_TYPE_MINUS, u"-")
TQ_OPERATOR_KIND(CMultiplicationFormulaNode, NODE_TYPE_MULTIPLICATION, u"*")
TQ_OPERATOR_KIND(CCommaFormulaNode, NODE_TYPE_COMMA, u",")

#undef TQ_OPERATOR_KIND

void CPlusFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    // Whole pixels without smoothing keep the bars sharp. In a box at the origin, 20 wide and 30
    // high, the bars are 4 thick: one covers x 2 to 18 and y 13 to 17, the other x 8 to 12 and y 7
    // to 23.
    const gfx::Argb colour = DrawColour(*this, graphics);
    graphics.SetSmoothing(gfx::Smoothing::None);
    const double w = own_.Width().ToPixels();
    // At a width of 4 the product 0.8 would be cut to 0 and the sign would vanish, hence the
    // minimum of one pixel.
    const std::int32_t thickness = std::max(1, Trunc(0.2 * w));
    const double middle = own_.top.ToPixels() + own_.Height().ToPixels() / 2.0;
    graphics.FillRectangle(colour, gfx::RectF(Trunc(own_.left.ToPixels() + 0.1 * w),
                                              Trunc(middle - 0.1 * w), Trunc(0.8 * w), thickness));
    graphics.FillRectangle(colour, gfx::RectF(Trunc(own_.left.ToPixels() + 0.4 * w),
                                              Trunc(middle - 0.4 * w), thickness, Trunc(0.8 * w)));
}

void CMinusFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const gfx::Argb colour = DrawColour(*this, graphics);
    graphics.SetSmoothing(gfx::Smoothing::None);
    const double w = own_.Width().ToPixels();
    graphics.FillRectangle(
        colour, gfx::RectF(Trunc(own_.left.ToPixels() + 0.15 * w),
                           Trunc((own_.top + own_.Height() / 2).ToPixels() - w / 2 + 0.45 * w),
                           Trunc(0.9 * w), Trunc(0.3 * w)));
}

void CMultiplicationFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const gfx::Argb colour = DrawColour(*this, graphics);
    // FillEllipse takes the enclosing box, so half the diameter is taken off the centre: a width
    // of 20 and a height of 30 give a dot from 7 to 13 across and 12 to 18 down.
    const double diameter = 0.3 * own_.Width().ToPixels();
    const double x = own_.left.ToPixels() + own_.Width().ToPixels() / 2;
    const double y = own_.top.ToPixels() + own_.Height().ToPixels() / 2;
    graphics.FillEllipse(colour,
                         gfx::RectF(x - diameter / 2, y - diameter / 2, diameter, diameter));
}

void CCommaFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    const gfx::Argb colour = DrawColour(*this, graphics);
    const double w = own_.Width().ToPixels();
    const double h = own_.Height().ToPixels();
    const double left = own_.left.ToPixels();
    const double bottom = own_.bottom.ToPixels();
    // A slanted stroke with four corners; the first is repeated to close the outline for DrawPath.
    // Its foot reaches a tenth of the height below the own rectangle.
    const std::array<gfx::PointF, 5> points{
        gfx::PointF(left + 0.299 * w, bottom - 0.132 * h),
        gfx::PointF(left + 0.481 * w, bottom - 0.132 * h),
        gfx::PointF(left + 0.05 * w, bottom + 0.1 * h),
        gfx::PointF(left + 0.015 * w, bottom + 0.1 * h),
        gfx::PointF(left + 0.299 * w, bottom - 0.132 * h),
    };
    gfx::Path path;
    path.AddLines(points);
    graphics.DrawPath(gfx::Pen{colour}, path);
    graphics.FillPath(colour, path);
}

std::unique_ptr<CFormulaNode> InsertOperator(FormulaNodeType type, FormulaCaret* caret,
                                             CFormulaNode** newNode, CFormulaNode** oldParent,
                                             CaretSnapshot* snapshot) {
    // Other types are turned away before BeginStructure prepares anything.
    if (type != NODE_TYPE_PLUS && type != NODE_TYPE_MINUS && type != NODE_TYPE_MULTIPLICATION &&
        type != NODE_TYPE_COMMA)
        return nullptr;
    std::optional<StructureInsert> in = BeginStructure(caret, type, SelectionUse::TakenOutsideText);
    if (!in)
        return nullptr;
    const InsertPlace& place = in->place;
    NodeTree& tree = *place.tree;
    CFormulaNode* clone = in->scope.clone.get();
    const std::int32_t level = in->level;
    // Stays usable after made is moved into the row, as the node itself does not change address.
    CFormulaNode* op = in->node;
    NodeRow& row = *in->scope.row;
    const std::int32_t i = in->scope.index;
    // Before the element at `at`, or after the operator when it ends the row.
    auto caretBeforeOrAfterOperator = [&](std::int32_t at) {
        // Relies on GetAt giving null for an index past the end of the row.
        if (const CFormulaNode* next = row.GetAt(at))
            PlaceCaret(snapshot, place, next, CARET_BEFORE);
        else
            PlaceCaret(snapshot, place, op, CARET_AFTER);
    };

    // Tested before the selection, so a caret in text takes this branch even if a selection is
    // set.
    if (place.kind == CARET_IN_TEXT) {
        if (place.charIndex == 0) {
            row.InsertAt(std::move(in->made), i);
            PlaceCaret(snapshot, place, in->scope.node, CARET_BEFORE);
        } else {
            // From the second character position on, the operator goes behind the text element,
            // which makes i + 2 the element that follows it.
            row.InsertAt(std::move(in->made), i + 1);
            caretBeforeOrAfterOperator(i + 2);
        }
    } else if (in->selection) {
        // Both braces are made before the row is touched, so a failure leaves no single brace
        // behind.
        std::unique_ptr<CFormulaNode> open = tree.CreateNode(clone, NODE_TYPE_OPEN_BRACE, level);
        std::unique_ptr<CFormulaNode> close = tree.CreateNode(clone, NODE_TYPE_CLOSE_BRACE, level);
        if (!open || !close)
            return nullptr;
        row.InsertAt(std::move(open), in->first);
        // For a selection of elements 1 to 2, the opening brace at 1 shifts them to 2 and 3; the
        // closing brace then goes to 4, the operator to 5, and the caret before element 6 if there
        // is one.
        row.InsertAt(std::move(close), in->last + 2);
        row.InsertAt(std::move(in->made), in->last + 3);
        caretBeforeOrAfterOperator(in->last + 4);
    } else if (place.kind == CARET_BEFORE || place.node->IsEmptyPlaceholder()) {
        // An empty placeholder ends up after the operator whichever side the caret was on, and the
        // caret moves before it.
        row.InsertAt(std::move(in->made), i);
        caretBeforeOrAfterOperator(i + 1);
    } else if (place.kind == CARET_AFTER) {
        row.InsertAt(std::move(in->made), i + 1);
        PlaceCaret(snapshot, place, op, CARET_AFTER);
    } else {
        // Any other stop yields null, and the prepared operator is released together with in.
        return nullptr;
    }
    return in->Finish(oldParent, newNode);
}

}  // namespace tq
