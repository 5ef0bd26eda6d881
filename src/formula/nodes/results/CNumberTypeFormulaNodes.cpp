/*
 * Shows calculated results inside a formula: one node kind for each fixed number type, and one
 * that takes the type the engine ended with. StartCalculation submits the text to the engine under
 * the node's key, and a later Restructure looks up the record by that key and turns it into a
 * value, a pending text or an error text. That display sits in a collection node, the value
 * holder, in the node's value row. Option setters store into parameter records and then ask the
 * enclosing equation to calculate again. The factories at the end make result nodes and edited
 * copies of a result list.
 */
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "engine/AutoExpression.h"
#include "engine/ParserExpression.h"
#include "engine/ParserString.h"
#include "engine/ResultTypeCodes.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/NodeWalk.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/kinds/CCollectionFormulaNodes.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "numbers/AngleMeasure.h"
#include "numbers/ErrorCodes.h"
#include "platform/CriticalSection.h"
#include "resources/ExceptionText.h"
#include "settings/CSettings.h"

namespace tq {

namespace {

// The search starts at the parent, so the nearest equation above the node is found and the node
// itself is not considered. Null for a null node or one outside an equation.
CEquationFormulaNode* EnclosingEquation(CFormulaNode* node) {
    for (CFormulaNode* at = node ? node->GetParent() : nullptr; at; at = at->GetParent())
        if (at->GetType() == NODE_TYPE_EQUATION)
            return static_cast<CEquationFormulaNode*>(at);
    return nullptr;
}

// The subtree's ids in pre-order, appended to `ids`.
void AppendNodeIds(const CFormulaNode& subtree, std::vector<std::int32_t>& ids) {
    ForEachInSubtree(subtree, [&](const CFormulaNode& node) { ids.push_back(node.GetNodeId()); });
}

}  // namespace

// --- CNumberTypeFormulaNode ---

CNumberTypeFormulaNode::CNumberTypeFormulaNode(NodeTree* tree, std::int32_t sizeLevel,
                                               FormulaNodeType type)
    : CFormulaNode(tree, sizeLevel) {
    type_ = type;
    rows_.AddRow(this);
    AcquireEngine();
}

// Adds neither a row nor an engine. Clone acquires the engine itself once the base class has made
// the copy.
CNumberTypeFormulaNode::CNumberTypeFormulaNode(FormulaNodeType type) {
    type_ = type;
}

CNumberTypeFormulaNode::~CNumberTypeFormulaNode() {
    // A node that was made invisible has given up its engine, so its destruction leaves the
    // expression in place.
    if (!engine_)
        return;
    OptionalCriticalSectionGuard lock(GetLock());
    // A copy that goes (an edit that declined, a clone swapped out) leaves
    // the expression of the node its formula shows under the same id.
    const NodeTree* tree = GetTree();
    const CFormulaNode* shown = tree ? tree->FindNode(GetNodeId()) : nullptr;
    // Either no node of the tree has this id or it is this very one, so no other node depends on
    // the expression.
    if (!shown || shown == this)
        engine_->RemoveExpression(GetKey());
}

void CNumberTypeFormulaNode::AcquireEngine() {
    if (engine_)
        return;
    // Without a host the engine stays null. The methods that submit or withdraw test for that and
    // do nothing.
    if (FormulaHost* host = GetHost())
        engine_ = host->AcquireEngine();
}

FormulaWindowRef CNumberTypeFormulaNode::GetEngineWindow() const {
    FormulaHost* host = GetHost();
    return host ? host->GetEngineWindow() : FormulaWindowRef{};
}

void CNumberTypeFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    GlyphColour(*this, graphics);
}

void CNumberTypeFormulaNode::CalcBaseline() {
    NodeRow* row = GetValueRow();
    if (!row) {
        baseline_ = {};
        return;
    }
    // The baselines must be aligned before the row's maximum is read.
    row->AlignBaselines();
    baseline_ = row->GetMaxBaseline();
}

// Only the first element of the value row counts, and only when it is a collection. Callers take
// null as "no holder yet".
CFormulaNode* CNumberTypeFormulaNode::GetValueHolder() const {
    const NodeRow* row = GetValueRow();
    CFormulaNode* holder = row ? row->GetAt(0) : nullptr;
    return holder && holder->GetType() == NODE_TYPE_COLLECTION ? holder : nullptr;
}

// Does not look for an existing holder, so callers make sure there is none: Restructure tests
// first, and MakeResultNode calls it on a new node.
void CNumberTypeFormulaNode::CreateValueHolder() {
    NodeRow* row = GetValueRow();
    if (!row)
        return;
    std::unique_ptr<CFormulaNode> holder =
        GetTree() ? GetTree()->CreateNode(this, NODE_TYPE_COLLECTION, GetSizeLevel()) : nullptr;
    // Reached without a tree as well as when the tree made no node.
    if (!holder)
        holder = std::make_unique<CCollectionFormulaNode>(GetTree(), GetSizeLevel());
    // Position 0 is the place where GetValueHolder looks.
    row->InsertAt(std::move(holder), 0);
}

std::unique_ptr<CFormulaNode> CNumberTypeFormulaNode::TextNode(FormulaNodeType type,
                                                               std::int32_t level,
                                                               std::u16string_view text) {
    std::unique_ptr<CFormulaNode> node;
    if (NodeTree* tree = GetTree())
        node = tree->CreateNode(GetValueHolder(), type, level);
    if (!node) {
        // The fallback knows two kinds only: any type other than a string gives an edit string.
        if (type == NODE_TYPE_STRING)
            node = std::make_unique<CStringFormulaNode>(GetTree(), level);
        else
            node = std::make_unique<CEditStringFormulaNode>(GetTree(), level);
    }
    node->SetText(text);
    return node;
}

// Stands in for the value while the engine has no finished record for this node.
std::unique_ptr<CFormulaNode> CNumberTypeFormulaNode::PendingText() {
    std::unique_ptr<CFormulaNode> pending = TextNode(NODE_TYPE_EDIT_STRING, GetSizeLevel(), u"~");
    display_.SetAllCachedDisplays(*pending);
    return pending;
}

// The message of the failure, in a smaller size than the result. An error node of -1 means that no
// place in the formula is known; otherwise the node with that id is marked, if the tree still has
// it.
std::unique_ptr<CFormulaNode> CNumberTypeFormulaNode::ErrorText(const ParserException& failure,
                                                                std::int32_t errorNode) {
    std::unique_ptr<CFormulaNode> text =
        TextNode(NODE_TYPE_STRING, GetSmallerSizeLevel(), MessageOf(failure));
    text->LoadStyle();
    NodeTree* tree = GetTree();
    if (errorNode != -1 && tree)
        if (CFormulaNode* node = tree->FindNode(errorNode)) {
            node->SetErrorMark(1);
            tree->SetDirty();
        }
    return text;
}

// Sorts a record into unfinished, failed or holding a value. Null comes back together with
// `hasValue` set, so callers must test the flag and not the pointer. The failure is read only once
// the record is done.
std::unique_ptr<CFormulaNode> CNumberTypeFormulaNode::StateOf(const ParserExpression& record,
                                                              bool* hasValue) {
    *hasValue = false;
    if (!record.IsDone())
        return PendingText();
    if (record.IsFailed())
        return ErrorText(record.GetError(), record.GetErrorNode());
    *hasValue = true;
    return nullptr;
}

// Dereferences the engine without a test, so it may be called only while the node holds one.
// BuildFromEngine gets as far as a value only after the engine returned a record.
ResultDisplay CNumberTypeFormulaNode::MakeDisplay() {
    return ResultDisplay(GetTree(), GetSizeLevel(), display_, *engine_);
}

// Rethrows the exception being handled to sort it by type, so it may be called only from inside a
// catch block; elsewhere the bare throw ends the program. Building the text can itself throw,
// which Restructure catches.
std::unique_ptr<CFormulaNode> CNumberTypeFormulaNode::CurrentFailureText() {
    try {
        throw;
    } catch (const ParserException& failure) {
        return ErrorText(failure, -1);
    } catch (const std::bad_alloc&) {
        return ErrorText(ParserException(err::kOutOfMemory), -1);
    } catch (...) {
        return ErrorText(ParserException(err::kCalculationFailed), -1);
    }
}

// Replaces the display in the holder by one built from the engine's present record. The old nodes
// are taken out first but kept alive, because an equal display puts them back and their ids are
// used again in any case. No exception from building the display leaves this method, so one bad
// result does not stop the others.
void CNumberTypeFormulaNode::Restructure(std::int32_t*) {
    NodeRow* row = GetValueRow();
    if (!row)
        return;
    if (!GetValueHolder())
        CreateValueHolder();
    CFormulaNode* holder = GetValueHolder();
    NodeRow* shown = holder ? holder->GetRows().GetAt(0) : nullptr;
    if (!shown)
        return;
    FormulaCaret* caret = GetCaret();
    // Asked before the row is cleared, while the display the caret may stand in is still in place.
    const bool caretInside = caret && caret->IsInsideNode(holder);
    std::vector<std::unique_ptr<CFormulaNode>> previous = shown->Clear();
    // The ids of the nodes taken out, in pre-order. NumberDisplay gives them out again in the same
    // order.
    std::vector<std::int32_t> freed;
    for (const std::unique_ptr<CFormulaNode>& node : previous)
        AppendNodeIds(*node, freed);
    NodeTree* tree = GetTree();
    // Building may draw new ids from the tree. The counter is noted here and set back afterwards,
    // so that a relayout does not use up numbers.
    const std::int32_t counter = tree ? tree->GetNodeIdCounter() : 0;
    // The error marks of the formula were cleared once when the relayout
    // began, so that every result's mark stays.
    std::unique_ptr<CFormulaNode> display;
    try {
        // With automatic calculation switched off, a result that waits for it shows dots and the
        // engine is not asked.
        const CSettings* settings = GetSettings();
        if (WaitsForAutoCalc() && settings && !settings->AutoCalc)
            display = TextNode(NODE_TYPE_EDIT_STRING, GetSizeLevel(), u"...");
        else
            display = BuildFromEngine();
    } catch (...) {
        // Whatever failed, this result shows why and the relayout goes on.
        try {
            display = CurrentFailureText();
        } catch (...) {
            // Even the error text could not be built, for instance for lack of memory. The holder
            // then stays empty and its ids are kept for the next display.
            display.reset();
        }
    }
    // The ids building drew go back: the display is numbered below.
    if (tree)
        tree->SetNodeIdCounter(counter);
    if (display) {
        // Built after the formula's levels were given out: the display's
        // own rows take theirs now.
        display->PropagateSizeLevels();
        // A display like the one shown keeps the shown nodes.
        if (previous.size() == 1 && previous.front()->IsEqual(display.get())) {
            // The old nodes return with the ids they had, so nothing has to be numbered. A result
            // that was 5 and is 5 again goes this way.
            display = std::move(previous.front());
            KeepDisplayIds(freed);
        } else {
            NumberDisplay(*display, freed, counter);
        }
        shown->Append(std::move(display));
    } else {
        // No display to number, but the ids of the removed nodes are remembered for the next one.
        KeepDisplayIds(freed);
    }
    previous.clear();
    // The display the caret stood in was taken out, so the caret moves to the equation's own
    // glyph, even when the old nodes were put back. Outside an equation it is left alone.
    if (caretInside)
        if (CEquationFormulaNode* equation = EnclosingEquation(this))
            caret->PlaceAtNode(equation, false, CARET_ON_GLYPH, -1, 0);
    ResetEditFlags();
}

// Puts the ids just freed first and the older ones behind them, each id once. With freed 7, 8 and
// remembered 8, 9 the list becomes 7, 8, 9. NumberDisplay depends on the freed ids being at the
// front.
void CNumberTypeFormulaNode::KeepDisplayIds(const std::vector<std::int32_t>& freed) {
    std::vector<std::int32_t> ids = freed;
    for (const std::int32_t id : displayIds_)
        if (std::find(freed.begin(), freed.end(), id) == freed.end())
            ids.push_back(id);
    displayIds_ = std::move(ids);
}

// Numbers the new display from the remembered ids before drawing new ones, so that recalculating
// keeps the numbers steady. With freed 4, 5 and remembered 4, 5, 9, a display of four nodes gets 4
// and 5, then 9 if no other node of the formula holds it, then one new id from the tree.
void CNumberTypeFormulaNode::NumberDisplay(CFormulaNode& display,
                                           const std::vector<std::int32_t>& freed,
                                           std::int32_t counter) {
    NodeTree* tree = GetTree();
    if (!tree)
        return;
    KeepDisplayIds(freed);
    // An older id may have gone to another node since (a redone edit counts
    // from where its first run did), so the formula's ids are looked at
    // once, when one is needed.
    std::unordered_set<std::int32_t> held;
    bool heldKnown = false;
    // The display is not in the tree yet and the old one has been taken out, so the walk from the
    // root meets only other nodes of the formula.
    const auto isFree = [&](std::int32_t id) {
        if (!heldKnown) {
            std::vector<std::int32_t> ids;
            if (const CFormulaNode* root = tree->GetRoot())
                AppendNodeIds(*root, ids);
            held.insert(ids.begin(), ids.end());
            heldKnown = true;
        }
        // Ids above the counter are refused because the tree may still give them out itself, and
        // two nodes would then share one.
        return id >= 1 && id <= counter && held.count(id) == 0;
    };
    std::vector<std::int32_t> used;
    std::size_t next = 0;
    const auto nextId = [&] {
        while (next < displayIds_.size()) {
            const std::int32_t id = displayIds_[next++];
            // `next` has already moved on, so it is at most freed.size() just for the freed ids at
            // the front. With two freed ids it is 1 and 2 for those and 3 for the first older one.
            // The freed ones belonged to the old display and need no look at the formula.
            if (next <= freed.size() || isFree(id)) {
                used.push_back(id);
                return id;
            }
        }
        // The remembered ids are used up. The new one is remembered too, so the next display of
        // this size needs none.
        used.push_back(tree->NextNodeId());
        return used.back();
    };
    // The same pre-order walk that collected the freed ids, so displays of the same structure get
    // the same id at the same place.
    ForEachInSubtree(display, [&](CFormulaNode& node) { node.SetNodeId(nextId()); });
    // What stays unused is kept for a larger display later.
    used.insert(used.end(), displayIds_.begin() + static_cast<std::ptrdiff_t>(next),
                displayIds_.end());
    // Ids that were passed over because another node holds them are in neither part and so drop
    // out of the list.
    displayIds_ = std::move(used);
}

void CNumberTypeFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    CFormulaNode* holder = GetValueHolder();
    FormulaCaret* caret = GetCaret();
    const NodeRow* shown = holder ? holder->GetRows().GetAt(0) : nullptr;
    // With nothing to stop in, the neighbours are joined so that the caret passes straight over
    // the result.
    if (!holder || !shown || !caret) {
        LinkAcross(before, after);
        return;
    }
    // For a single element, or none, the result adds no stop of its own: the holder builds its
    // stops directly between the neighbours.
    if (shown->GetCount() <= 1) {
        LinkAcross(before, after);
        holder->BuildCaretStops(before, after);
        return;
    }
    // A display of several elements gets one more stop in front of the holder. It is linked to
    // both neighbours here, in both directions, before the holder builds its stops after it.
    CaretStop* first =
        caret->GetStopList(GetFormulaKey()).Add(CaretStop(before, nullptr, holder, CARET_BEFORE));
    if (before)
        before->SetNext(first);
    first->SetNext(after);
    if (after)
        after->SetPrev(first);
    holder->BuildCaretStops(first, after);
}

void CNumberTypeFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    NodeRow* row = GetValueRow();
    if (row) {
        // Leaves each element at its own origin, which MoveBy below needs in order to give final
        // positions.
        LayOutElements(*row, metrics);
        row->AlignBaselines();
        const LayoutUnit baseline = row->GetMaxBaseline();
        const LayoutUnit gap = Gap(LayoutGap::ResultValue);
        // Starts one gap in and adds a gap after each child, so there is space on both sides. With
        // a gap of 2 and a first child 30 wide, that child stands at 2 and the next would stand at
        // 34.
        LayoutUnit x = gap;
        for (std::int32_t i = 0; i < row->GetCount(); ++i) {
            CFormulaNode* child = row->GetAt(i);
            // Moves a child with a smaller baseline down to the common one: for a row maximum of
            // 12 and a child's 9, down by 3.
            child->MoveBy(x, baseline - child->GetBaseline());
            x += child->GetSubtreeRect().Width() + gap;
        }
    }
    // Comes last, after the children have moved, and also runs when there is no row.
    UpdateBounds();
}

std::unique_ptr<CFormulaNode> CNumberTypeFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    // The cast relies on the base class making a copy of the same kind as this node.
    auto& result = static_cast<CNumberTypeFormulaNode&>(*copy);
    // Only the unit texts, type and values are taken over from `display_`, field by field; its
    // cached displays are not among them.
    result.display_.unitText = display_.unitText;
    result.display_.unitType = display_.unitType;
    result.display_.realUnit = display_.realUnit;
    result.display_.integerUnit = display_.integerUnit;
    result.display_.rationalUnit = display_.rationalUnit;
    result.display_.complexUnit = display_.complexUnit;
    CopyOptionsInto(result);
    // With the same ids remembered, the copy's next display can be numbered like this node's.
    result.displayIds_ = displayIds_;
    result.AcquireEngine();
    return copy;
}

// Takes the expression out of the engine but keeps the engine itself, so that a later calculation
// can be submitted.
void CNumberTypeFormulaNode::WithdrawCalculation() {
    CFormulaNode::WithdrawCalculation();
    if (!engine_)
        return;
    OptionalCriticalSectionGuard lock(GetLock());
    engine_->RemoveExpression(GetKey());
}

// Hiding only lets go of the engine; the expression is not removed from it. Until the node is
// shown again it can neither submit nor withdraw anything.
void CNumberTypeFormulaNode::SetVisible(std::int32_t visible) {
    if (!visible && engine_) {
        engine_.reset();
    } else if (visible) {
        AcquireEngine();
    }
}

void CNumberTypeFormulaNode::ResetEditFlags() {
    SetEditable(false);
    SetDeletable(false);
    if (CFormulaNode* holder = GetValueHolder())
        holder->SetOwnDeletable(true);
    SetOwnDeletable(true);
}

const NodeShape& CNumberTypeFormulaNode::GetShape() const {
    // One object shared by all result nodes. It names the collection, the same kind that
    // GetValueHolder accepts.
    static const NodeShape shape{{RowShape{0, 1, {NODE_TYPE_COLLECTION}}}};
    return shape;
}

// Each overload fills its own field, and `unitType` tells which of the four was set last; the
// others keep their old values. The cached displays were built with the former unit and are
// dropped. Nothing is calculated again, since the unit concerns the display only.
void CNumberTypeFormulaNode::SetUnit(const CoeffMeasure<Real>& unit) {
    display_.realUnit = unit;
    display_.unitType = RESULT_TYPE_REAL;
    display_.DropCachedDisplays();
}

void CNumberTypeFormulaNode::SetUnit(const CoeffMeasure<Integer>& unit) {
    display_.integerUnit = unit;
    display_.unitType = RESULT_TYPE_INTEGER;
    display_.DropCachedDisplays();
}

void CNumberTypeFormulaNode::SetUnit(const CoeffMeasure<Rational>& unit) {
    display_.rationalUnit = unit;
    display_.unitType = RESULT_TYPE_RATIONAL;
    display_.DropCachedDisplays();
}

void CNumberTypeFormulaNode::SetUnit(const CoeffMeasure<Complex>& unit) {
    display_.complexUnit = unit;
    display_.unitType = RESULT_TYPE_COMPLEX;
    display_.DropCachedDisplays();
}

// The formula key and the node id put into the expression identify the record, so the node must
// have its final id by now. A null text is submitted as an empty one, and without an engine
// nothing happens.
void CNumberTypeFormulaNode::SubmitTyped(const ParserString* text, NumberType numberType,
                                         std::int32_t precision, Notation notation,
                                         AngleMeasure angle) {
    if (!engine_)
        return;
    const ParserExpression expression(GetEngineWindow(), GetFormulaKey(), GetNodeId(),
                                      EXPRESSION_RESULT, numberType, text ? *text : ParserString(),
                                      precision, notation, angle);
    engine_->Submit(expression);
}

// The text to calculate is handed to StartCalculation from outside, so the equation has to start
// the new run. Outside an equation a changed option is stored but nothing is calculated.
void CNumberTypeFormulaNode::Recalculate() {
    if (CEquationFormulaNode* equation = EnclosingEquation(this))
        equation->RecalculateResult(this);
}

// --- The fixed types ---

namespace {

// The record of a fixed type; false when the engine does not know the
// expression (none was submitted, or the engine dropped it).
bool QueryResult(CalcService* engine, const ExpressionKey& key, ParserExpression& out) {
    // A missing engine is treated like an unknown expression.
    return engine && engine->GetResult(key, out);
}

// One overload for each parameter record, so that the class template picks its settings by the
// type of `params_`.
void LoadDefaults(const CSettings& settings, RealResultTypeParams& params) {
    params = settings.GetRealParams();
}
void LoadDefaults(const CSettings& settings, IntegerResultTypeParams& params) {
    params = settings.GetIntegerParams();
}
void LoadDefaults(const CSettings& settings, RationalResultTypeParams& params) {
    params = settings.GetRationalParams();
}
void LoadDefaults(const CSettings& settings, ComplexResultTypeParams& params) {
    params = settings.GetComplexParams();
}

// The overloads choose the builder by the type of the parameter record, which serves the fixed
// types and the automatic one alike.
std::unique_ptr<CFormulaNode> BuildDisplay(ResultDisplay& display, ParserExpression& result,
                                           const RealResultTypeParams& params) {
    return display.BuildRealDisplay(result, params);
}
std::unique_ptr<CFormulaNode> BuildDisplay(ResultDisplay& display, ParserExpression& result,
                                           const IntegerResultTypeParams& params) {
    return display.BuildIntegerDisplay(result, params);
}
std::unique_ptr<CFormulaNode> BuildDisplay(ResultDisplay& display, ParserExpression& result,
                                           const RationalResultTypeParams& params) {
    return display.BuildRationalDisplay(result, params);
}
std::unique_ptr<CFormulaNode> BuildDisplay(ResultDisplay& display, ParserExpression& result,
                                           const ComplexResultTypeParams& params) {
    return display.BuildComplexDisplay(result, params);
}

// Each option as a reference into a record that has it; not callable with
// a record that lacks it.
constexpr auto kPrecision = [](auto& p) -> decltype((p.Precision)) { return p.Precision; };
// The inner parentheses make decltype give a reference, which WriteOption needs to assign through.
// Because the return type names the field, a record without it makes the lambda uncallable and
// does not stop compilation.
constexpr auto kNotation = [](auto& p) -> decltype((p.Notation)) { return p.Notation; };
constexpr auto kAngle = [](auto& p) -> decltype((p.AngleMeasure)) { return p.AngleMeasure; };
constexpr auto kComplexForm = [](auto& p) -> decltype((p.ComplexForm)) { return p.ComplexForm; };
constexpr auto kFractionType = [](auto& p) -> decltype((p.FractionType)) { return p.FractionType; };

// The choice is made at compile time. `lacking` is the answer for a record type that does not have
// the option at all, not for an unset value.
template <typename Params, typename Option>
std::int32_t ReadOption(const Params& params, Option option, std::int32_t lacking) {
    if constexpr (std::is_invocable_v<Option, const Params&>)
        return option(params);
    else
        return lacking;
}

// False, storing nothing, when the record lacks the option.
template <typename Params, typename Option>
bool WriteOption(Params& params, Option option, std::int32_t value) {
    // Tested with a record that can be changed, since the value is stored through the reference
    // the option returns.
    if constexpr (std::is_invocable_v<Option, Params&>) {
        option(params) = value;
        return true;
    } else {
        return false;
    }
}

}  // namespace

template <ResultType kType>
CFixedResultFormulaNode<kType>::CFixedResultFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNumberTypeFormulaNode(tree, sizeLevel, NodeTypeOfResult(kType)) {
    // Without settings the options keep the record's own initial values.
    if (const CSettings* settings = GetSettings())
        LoadDefaults(*settings, params_);
}

template <ResultType kType>
CFixedResultFormulaNode<kType>::CFixedResultFormulaNode()
    : CNumberTypeFormulaNode(NodeTypeOfResult(kType)) {}

template <ResultType kType>
std::unique_ptr<CFormulaNode> CFixedResultFormulaNode<kType>::NewOfSameKind() const {
    return std::make_unique<CFixedResultFormulaNode>();
}

template <ResultType kType>
void CFixedResultFormulaNode<kType>::CopyOptionsInto(CNumberTypeFormulaNode& copy) const {
    // Correct only for a copy of the same result type, which NewOfSameKind provides.
    static_cast<CFixedResultFormulaNode&>(copy).params_ = params_;
}

// An option the record lacks is submitted as a fixed value: precision 0, decimal notation,
// radians.
template <ResultType kType>
void CFixedResultFormulaNode<kType>::StartCalculation(const ParserString* text) {
    // The options are the record's numbers, as the settings and documents
    // keep them.
    SubmitTyped(text, NumberTypeOfResult(kType), ReadOption(params_, kPrecision, 0),
                static_cast<Notation>(ReadOption(params_, kNotation, kNotationDecimal)),
                static_cast<AngleMeasure>(ReadOption(params_, kAngle, ANGLE_RADIANS)));
}

template <ResultType kType>
std::int32_t CFixedResultFormulaNode<kType>::GetPrecision() const {
    // The base class answers for result types without this option; the other getters below do the
    // same.
    return ReadOption(params_, kPrecision, CNumberTypeFormulaNode::GetPrecision());
}

template <ResultType kType>
void CFixedResultFormulaNode<kType>::SetPrecision(std::int32_t precision) {
    // Calculates again only if the record has the option, so setting a precision on a type without
    // one has no effect. The value is not compared with the old one: setting the same precision
    // twice calculates twice. The setters below follow the same rule.
    if (WriteOption(params_, kPrecision, precision))
        Recalculate();
}

template <ResultType kType>
std::int32_t CFixedResultFormulaNode<kType>::GetNotation() const {
    return ReadOption(params_, kNotation, CNumberTypeFormulaNode::GetNotation());
}

template <ResultType kType>
void CFixedResultFormulaNode<kType>::SetNotation(std::int32_t notation) {
    if (WriteOption(params_, kNotation, notation))
        Recalculate();
}

template <ResultType kType>
std::int32_t CFixedResultFormulaNode<kType>::GetAngleMeasure() const {
    return ReadOption(params_, kAngle, CNumberTypeFormulaNode::GetAngleMeasure());
}

template <ResultType kType>
void CFixedResultFormulaNode<kType>::SetAngleMeasure(std::int32_t angle) {
    if (WriteOption(params_, kAngle, angle))
        Recalculate();
}

template <ResultType kType>
std::int32_t CFixedResultFormulaNode<kType>::GetComplexForm() const {
    return ReadOption(params_, kComplexForm, CNumberTypeFormulaNode::GetComplexForm());
}

template <ResultType kType>
void CFixedResultFormulaNode<kType>::SetComplexForm(std::int32_t form) {
    if (WriteOption(params_, kComplexForm, form))
        Recalculate();
}

template <ResultType kType>
std::int32_t CFixedResultFormulaNode<kType>::GetFractionType() const {
    return ReadOption(params_, kFractionType, CNumberTypeFormulaNode::GetFractionType());
}

template <ResultType kType>
void CFixedResultFormulaNode<kType>::SetFractionType(std::int32_t type) {
    if (WriteOption(params_, kFractionType, type))
        Recalculate();
}

template <ResultType kType>
std::unique_ptr<CFormulaNode> CFixedResultFormulaNode<kType>::BuildFromEngine() {
    ParserExpression result;
    // An expression the engine does not know shows as pending, except for an integer result, which
    // shows nothing.
    if (!QueryResult(GetEngine(), GetKey(), result))
        return kType == RESULT_TYPE_INTEGER ? nullptr : PendingText();
    bool hasValue = false;
    std::unique_ptr<CFormulaNode> state = StateOf(result, &hasValue);
    // Here `state` is the pending or the error text.
    if (!hasValue)
        return state;
    return BuildValue(
        [&](ResultDisplay& display) { return BuildDisplay(display, result, params_); });
}

// The member templates are defined in this source file, so each result type needs its
// instantiation here for other files to link. A further type also needs its own LoadDefaults and
// BuildDisplay.
template class CFixedResultFormulaNode<RESULT_TYPE_REAL>;
template class CFixedResultFormulaNode<RESULT_TYPE_INTEGER>;
template class CFixedResultFormulaNode<RESULT_TYPE_RATIONAL>;
template class CFixedResultFormulaNode<RESULT_TYPE_COMPLEX>;

// --- CAutoAdvanceFormulaNode ---

CAutoAdvanceFormulaNode::CAutoAdvanceFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel, NODE_TYPE_AUTO_ADVANCE) {
    // The type is known only when the calculation is over, so the node keeps the options of all
    // four.
    if (const CSettings* settings = GetSettings()) {
        real_ = settings->GetRealParams();
        integer_ = settings->GetIntegerParams();
        rational_ = settings->GetRationalParams();
        complex_ = settings->GetComplexParams();
    }
}

CAutoAdvanceFormulaNode::CAutoAdvanceFormulaNode() : CNodeKind(NODE_TYPE_AUTO_ADVANCE) {}

void CAutoAdvanceFormulaNode::CopyOptionsInto(CNumberTypeFormulaNode& copy) const {
    auto& node = static_cast<CAutoAdvanceFormulaNode&>(copy);
    // Lets an option set on the copy reach the right record before the copy has built a display of
    // its own.
    node.keptType_ = keptType_;
    node.real_ = real_;
    node.integer_ = integer_;
    node.rational_ = rational_;
    node.complex_ = complex_;
}

void CAutoAdvanceFormulaNode::StartCalculation(const ParserString* text) {
    CalcService* engine = GetEngine();
    if (!engine)
        return;
    {
        // The earlier expression is removed first, so its result is not left standing for the new
        // text. The block ends the lock before Submit is called.
        OptionalCriticalSectionGuard lock(GetLock());
        engine->RemoveExpression(GetKey());
    }
    // All four option records go along, as the engine settles the type during the calculation.
    const AutoExpression expression(GetEngineWindow(), GetFormulaKey(), GetNodeId(),
                                    EXPRESSION_RESULT, text ? *text : ParserString(), real_,
                                    integer_, rational_, complex_);
    engine->Submit(expression);
}

// Asks the engine anew on each call. The result is 0 while the calculation runs, after a failure,
// and when the engine has no record.
std::int32_t CAutoAdvanceFormulaNode::GetResultType() const {
    CalcService* engine = GetEngine();
    AutoExpression record;
    if (!engine || !engine->GetAutoResult(GetKey(), record) || !record.IsDone() ||
        record.IsFailed())
        return 0;
    return record.GetLastType();
}

std::int32_t CAutoAdvanceFormulaNode::GetPrecision() const {
    switch (GetResultType()) {
        case RESULT_TYPE_REAL:
            return real_.Precision;
        case RESULT_TYPE_COMPLEX:
            return complex_.Precision;
        case RESULT_TYPE_INTEGER:
        case RESULT_TYPE_RATIONAL:
            // Integer and rational results have no precision option here and give 0, while -1 says
            // that no value can be named.
            return 0;
        default:
            return -1;
    }
}

std::int32_t CAutoAdvanceFormulaNode::GetAngleMeasure() const {
    switch (GetResultType()) {
        case RESULT_TYPE_REAL:
            return real_.AngleMeasure;
        case RESULT_TYPE_COMPLEX:
            return complex_.AngleMeasure;
        default:
            // Only the real and complex records are read for an angle measure; for other results
            // there is none to name.
            return -1;
    }
}

std::int32_t CAutoAdvanceFormulaNode::GetNotation() const {
    // Notation is reported for a finished integer result only.
    return GetResultType() == RESULT_TYPE_INTEGER ? integer_.Notation : -1;
}

void CAutoAdvanceFormulaNode::SetPrecision(std::int32_t precision) {
    std::int32_t type = GetResultType();
    // While a new calculation runs there is no finished type, so the type displayed last decides
    // which record changes. If a real result was on show and is being recalculated, GetResultType
    // gives 0, `keptType_` is real, and the real precision is set. When neither type is real or
    // complex no record changes, yet the calculation still starts again.
    if (type != RESULT_TYPE_REAL && type != RESULT_TYPE_COMPLEX)
        type = keptType_;
    if (type == RESULT_TYPE_REAL)
        real_.Precision = precision;
    else if (type == RESULT_TYPE_COMPLEX)
        complex_.Precision = precision;
    Recalculate();
}

void CAutoAdvanceFormulaNode::SetAngleMeasure(std::int32_t angle) {
    std::int32_t type = GetResultType();
    // Same choice as in SetPrecision: the finished type if it has an angle measure, else the type
    // displayed last.
    if (type != RESULT_TYPE_REAL && type != RESULT_TYPE_COMPLEX)
        type = keptType_;
    if (type == RESULT_TYPE_REAL)
        real_.AngleMeasure = angle;
    else if (type == RESULT_TYPE_COMPLEX)
        complex_.AngleMeasure = angle;
    Recalculate();
}

void CAutoAdvanceFormulaNode::SetNotation(std::int32_t notation) {
    // Stored whatever type is on show, so it also applies when a later calculation ends in an
    // integer.
    integer_.Notation = notation;
    Recalculate();
}

void CAutoAdvanceFormulaNode::SetComplexForm(std::int32_t form) {
    // Kept in the complex record even while another type is shown.
    complex_.ComplexForm = form;
    Recalculate();
}

void CAutoAdvanceFormulaNode::SetFractionType(std::int32_t type) {
    // Likewise kept in the rational record, whichever type is shown.
    rational_.FractionType = type;
    Recalculate();
}

std::unique_ptr<CFormulaNode> CAutoAdvanceFormulaNode::BuildFromEngine() {
    CalcService* engine = GetEngine();
    AutoExpression result;
    if (!engine || !engine->GetAutoResult(GetKey(), result))
        return PendingText();
    bool hasValue = false;
    std::unique_ptr<CFormulaNode> state = StateOf(result, &hasValue);
    if (!hasValue)
        return state;
    // Remembered for the setters, which need a type while the next calculation is still running.
    keptType_ = result.GetLastType();
    switch (keptType_) {
        case RESULT_TYPE_REAL:
            return BuildValue(
                [&](ResultDisplay& display) { return BuildDisplay(display, result, real_); });
        case RESULT_TYPE_INTEGER:
            return BuildValue(
                [&](ResultDisplay& display) { return BuildDisplay(display, result, integer_); });
        case RESULT_TYPE_RATIONAL:
            return BuildValue(
                [&](ResultDisplay& display) { return BuildDisplay(display, result, rational_); });
        case RESULT_TYPE_COMPLEX:
            return BuildValue(
                [&](ResultDisplay& display) { return BuildDisplay(display, result, complex_); });
        default:
            // A type without a builder gives no display, and Restructure then leaves the holder
            // empty.
            return nullptr;
    }
}

// --- Factories ---

std::unique_ptr<CNumberTypeFormulaNode> MakeResultNode(NodeTree* tree, std::int32_t sizeLevel,
                                                       std::int32_t resultType) {
    std::unique_ptr<CNumberTypeFormulaNode> node;
    switch (resultType) {
        case RESULT_TYPE_AUTO:
            node = std::make_unique<CAutoAdvanceFormulaNode>(tree, sizeLevel);
            break;
        case RESULT_TYPE_REAL:
            node = std::make_unique<CRealNumberTypeFormulaNode>(tree, sizeLevel);
            break;
        case RESULT_TYPE_INTEGER:
            node = std::make_unique<CIntegerNumberTypeFormulaNode>(tree, sizeLevel);
            break;
        case RESULT_TYPE_RATIONAL:
            node = std::make_unique<CRationalNumberTypeFormulaNode>(tree, sizeLevel);
            break;
        case RESULT_TYPE_COMPLEX:
            node = std::make_unique<CComplexNumberTypeFormulaNode>(tree, sizeLevel);
            break;
        default:
            return nullptr;
    }
    // The holder is put in at once, so that the node is complete before its first Restructure.
    node->CreateValueHolder();
    return node;
}

// Works on a copy and leaves the list untouched. Null for an unknown result type or a copy without
// an element row; the copy is then dropped.
std::unique_ptr<CFormulaNode> CloneResultsWithAddedResult(
    const CResultsUnificationFormulaNode& list, std::int32_t resultType) {
    std::unique_ptr<CFormulaNode> copy = list.Clone(nullptr);
    auto& results = static_cast<CResultsUnificationFormulaNode&>(*copy);
    // The copy is made without a tree, so the new node takes the tree and size level of the
    // original list.
    std::unique_ptr<CNumberTypeFormulaNode> node =
        MakeResultNode(list.GetTree(), list.GetSizeLevel(), resultType);
    NodeRow* row = results.GetElementRow();
    if (!node || !row)
        return nullptr;
    row->Append(std::move(node));
    // Set after the append, so that the new result is in the row by then.
    results.SetResultEditFlags();
    return copy;
}

std::unique_ptr<CFormulaNode> CloneResultsWithChangedResult(
    const CResultsUnificationFormulaNode& list, const CFormulaNode& oldResult,
    std::int32_t resultType) {
    std::unique_ptr<CFormulaNode> copy = list.Clone(nullptr);
    auto& results = static_cast<CResultsUnificationFormulaNode&>(*copy);
    NodeRow* row = results.GetElementRow();
    // The old result is looked up in the copy by its id, which works because the copied nodes
    // carry the ids of the originals. A missing row gives -1, the same as an id not found.
    const std::int32_t index = row ? row->IndexOfId(oldResult.GetNodeId()) : -1;
    std::unique_ptr<CNumberTypeFormulaNode> node =
        MakeResultNode(list.GetTree(), list.GetSizeLevel(), resultType);
    // Both conditions are tested before the row changes, and an index of 0 or more also proves
    // that the row exists.
    if (index < 0 || !node)
        return nullptr;
    // Removing first keeps the place: in a list of three, taking out index 1 leaves two, and
    // inserting at 1 puts the new result between them.
    row->RemoveAt(index);
    row->InsertAt(std::move(node), index);
    results.SetResultEditFlags();
    return copy;
}

// These are the node types of the five kinds MakeResultNode can create; a new kind has to be added
// in both places.
bool IsResultNode(const CFormulaNode& node) {
    switch (node.GetType()) {
        case NODE_TYPE_INTEGER_NUMBER_TYPE:
        case NODE_TYPE_REAL_NUMBER_TYPE:
        case NODE_TYPE_RATIONAL_NUMBER_TYPE:
        case NODE_TYPE_COMPLEX_NUMBER_TYPE:
        case NODE_TYPE_AUTO_ADVANCE:
            return true;
        default:
            return false;
    }
}

}  // namespace tq
