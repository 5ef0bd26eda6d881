/*
 * Lays out, edits and writes out the power and subscript nodes, each a base row 0 and a script row
 * 1. Arrange lays out both rows, measures the node's own box from their heights, then places base,
 * box and script from left to right. Writing looks at the next element of the parent row, and when
 * the text takes that neighbour in, the running index is moved past it. Dissolving moves both rows
 * into the parent row and ends the node, while insertion builds a new node around the selection or
 * the caret element. The names compared and written are held per node and copied on Clone.
 */
#include "formula/nodes/kinds/CScriptFormulaNodes.h"

#include <algorithm>

#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "formula/nodes/kinds/StructureParts.h"
#include "platform/gfx/Graphics.h"

namespace tq {

namespace {

constexpr std::int32_t kLogName = 148;
constexpr std::int32_t kPowerName = 168;
constexpr std::array<std::int32_t, 5> kSpecialFunctionIds{200, 201, 202, 203, 204};
// Paired by position with the function ids above: index 1 joins exponent 196 to function 201,
// index 4 joins 197 to 204. The ids do not ascend, so sorting them would break the pairs and the
// arc constants below.
constexpr std::array<std::int32_t, 5> kSpecialExponentIds{195, 196, 198, 199, 197};
// Of the special exponents above: degrees, minutes and seconds of arc.
constexpr std::int32_t kDegrees = 1;
constexpr std::int32_t kMinutes = 2;
constexpr std::int32_t kSeconds = 3;
constexpr std::int32_t kSubscriptName = 288;
// The position in this list is what GetNumberBase returns, and it also picks the function from the
// list below: 174 goes with 191, 177 with 194.
constexpr std::array<std::int32_t, 4> kBaseNameIds{174, 175, 176, 177};
constexpr std::array<std::int32_t, 4> kBaseFunctionIds{191, 192, 193, 194};

// The text of a row that holds one element; null otherwise.
const std::u16string* SoleText(const NodeRow* row) {
    // The result points at the element's own string, so it must be used before the row or that
    // element changes.
    return row && row->GetCount() == 1 ? &row->GetAt(0)->GetText() : nullptr;
}

// Which of the names the row's one text is; -1 for none (an empty name is
// never matched).
template <std::size_t kCount>
std::int32_t SoleTextAmong(const NodeRow* row, const std::array<std::u16string, kCount>& names) {
    const std::u16string* text = SoleText(row);
    if (!text)
        return -1;
    // The first match wins, so if two names were equal the lower index would be returned.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty() && *text == names[i])
            return static_cast<std::int32_t>(i);
    return -1;
}

// Both kinds draw no glyph: the colour call paints a selection.
void DrawSelection(CFormulaNode& node, gfx::Graphics& graphics) {
    GlyphColour(node, graphics);
}

void AlignBoth(NodeRow* base, NodeRow* script) {
    if (base)
        base->AlignBaselines();
    if (script)
        script->AlignBaselines();
}

LayoutUnit AlignedHeight(const NodeRow* row) {
    // A row that is missing counts as height zero, which lets the callers add heights without
    // testing for null.
    return row ? row->GetAlignedHeight() : LayoutUnit{};
}

// Base and script into the parent row, the script at the node's own level;
// the caret before the first former script element.
bool DissolveScripted(CFormulaNode& node, NodeRow* base, NodeRow* script, CaretSnapshot* snapshot) {
    CFormulaNode* parent = node.GetParent();
    NodeRow* row = parent ? parent->GetRows().FindRowOf(&node) : nullptr;
    // A node without a parent row is left as it was, since nothing has been changed up to here.
    if (!row)
        return false;
    NodeTree* tree = node.GetTree();
    // The levels are set while the elements still sit in the script row; after the move they could
    // not be told from their new neighbours.
    if (script)
        for (std::int32_t i = 0; i < script->GetCount(); ++i)
            script->GetAt(i)->SetSizeLevel(node.GetSizeLevel());
    const std::int32_t at = row->IndexOf(&node);
    // The local pointer keeps the node, and with it the base and script rows, alive until the
    // elements have been moved. The node is destroyed on return, so after a true result the caller
    // must not touch it.
    std::unique_ptr<CFormulaNode> self = row->RemoveAt(at);
    // With the row [a, P, b], base [x, y] and script [2], at is 1. The base gives [a, x, y, b] and
    // baseEnd 3, then the script gives [a, x, y, 2, b] and end 4, so the caret goes before index
    // 3, the former exponent.
    const std::int32_t baseEnd = MoveRowsInto({base}, *row, at);
    const std::int32_t end = MoveRowsInto({script}, *row, baseEnd);
    if (snapshot) {
        // With an empty script this is the element that followed the node. If the node stood last
        // there is none, and the caret goes after the row's last element instead.
        const CFormulaNode* target = row->GetAt(end > baseEnd ? baseEnd : end);
        if (target)
            snapshot->Set(tree, target, 0, 0, CARET_BEFORE, -1, 0);
        else if (const CFormulaNode* last = row->GetAt(row->GetCount() - 1))
            snapshot->Set(tree, last, 0, 0, CARET_AFTER, -1, 0);
    }
    return true;
}

void BuildScriptStops(CFormulaNode& node, NodeRow* base, NodeRow* script, CaretStop* before,
                      CaretStop* after) {
    // Without a caret there is no stop list to fill; StartStopChain has then already linked the
    // two outer stops to each other.
    std::optional<StopChain> chain = StartStopChain(node, before, after);
    if (!chain)
        return;
    // For a base [x] and a script [2] the chain runs: before x, after x, on the node, before 2,
    // after 2. Finish links the stops and lets the elements add theirs, so it has to come last.
    chain->AddRow(base);
    chain->Add(&node, CARET_ON_GLYPH);
    chain->AddRow(script);
    chain->Finish(after);
}

void PropagateScript(NodeRow* base, NodeRow* script, std::int32_t smaller) {
    if (script)
        for (std::int32_t i = 0; i < script->GetCount(); ++i) {
            // The new level is set before the element passes it on, so that its own children
            // derive theirs from the new value. Base elements keep the level they have.
            script->GetAt(i)->SetSizeLevel(smaller);
            script->GetAt(i)->PropagateSizeLevels();
        }
    if (base)
        for (std::int32_t i = 0; i < base->GetCount(); ++i)
            base->GetAt(i)->PropagateSizeLevels();
}

// Empty rows filled (the script one level smaller), every element
// restructured, a base of several elements put in brackets.
void RestructureScripted(CFormulaNode& node, NodeRow* base, NodeRow* script) {
    // Filling comes before restructuring so that a new placeholder is restructured as well. The
    // base is bracketed last because BracketRow expects elements that are already restructured.
    if (base) {
        FillEmptyRow(node, *base, node.GetSizeLevel());
        RestructureRow(*base);
    }
    if (script) {
        FillEmptyRow(node, *script, node.GetSmallerSizeLevel());
        RestructureRow(*script);
    }
    if (base)
        BracketRow(node, *base);
}

}  // namespace

// --- CScriptedFormulaNode ---

CScriptedFormulaNode::CScriptedFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CFormulaNode(tree, sizeLevel) {
    // The order fixes the meaning: the row added first is the base at index 0, the second the
    // script at index 1. The default constructor adds no rows, hence the null tests on both
    // throughout.
    rows_.AddRow(this);
    rows_.AddRow(this);
}

void CScriptedFormulaNode::DrawSelf(gfx::Graphics& graphics) {
    DrawSelection(*this, graphics);
}

void CScriptedFormulaNode::Measure(const gfx::TextMetrics&) {
    // Aligned first: a clone starts with no shifts, and the height must not
    // depend on what the last layout left behind.
    AlignBoth(GetBaseRow(), GetScriptRow());
    // The box starts at the origin, one script gap wide. A script 10 high, a base 20 high and an
    // overlap of 4 give a height of 26; rows lower together than the overlap give zero, not a
    // negative height.
    own_ = {{},
            {},
            Gap(LayoutGap::ScriptGlyph),
            std::max(LayoutUnit{}, AlignedHeight(GetScriptRow()) + AlignedHeight(GetBaseRow()) -
                                       Gap(LayoutGap::ScriptOverlap))};
}

void CScriptedFormulaNode::Restructure(std::int32_t*) {
    RestructureScripted(*this, GetBaseRow(), GetScriptRow());
}

void CScriptedFormulaNode::BuildCaretStops(CaretStop* before, CaretStop* after) {
    BuildScriptStops(*this, GetBaseRow(), GetScriptRow(), before, after);
}

void CScriptedFormulaNode::PropagateSizeLevels() {
    PropagateScript(GetBaseRow(), GetScriptRow(), GetSmallerSizeLevel());
}

std::int32_t CScriptedFormulaNode::GetChildSizeLevel(std::int32_t row) const {
    // Must agree with RestructureScripted and PropagateScript, which also give the script row the
    // smaller level.
    return row == 1 ? GetSmallerSizeLevel() : GetSizeLevel();
}

const NodeShape& CScriptedFormulaNode::GetShape() const {
    static const NodeShape shape{{RowShape{}, RowShape{}}};
    return shape;
}

// --- CSuperscriptFormulaNode ---

void CSuperscriptFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    NodeRow* base = GetBaseRow();
    NodeRow* script = GetScriptRow();
    if (base)
        LayOutElements(*base, metrics);
    if (script)
        LayOutElements(*script, metrics);
    // Needs the rows laid out, since it reads their heights. It also puts the own box back at the
    // origin, so the offset below does not add up over repeated layouts.
    Measure(metrics);
    // The script stays at the top and the base is pushed down by the script's height less the
    // overlap. With a script 10 high and an overlap of 4 the base drops by 6, and a base 20 high
    // ends at 26, the height Measure gave the box.
    const LayoutUnit drop = AlignedHeight(script) - Gap(LayoutGap::ScriptOverlap);
    LayoutUnit x = PlaceElements(base, LayoutUnit{}, ShiftedBy(drop));
    own_.Offset(x, {});
    x += own_.Width();
    PlaceElements(script, x, ShiftedBy(LayoutUnit{}));
    UpdateBounds();
}

void CSuperscriptFormulaNode::RemoveRedundantBraces() {
    // The exponent is the row treated here: WritePower puts it in parentheses of its own, while a
    // base of several elements is given brackets by Restructure.
    if (NodeRow* script = GetScriptRow())
        script->RemoveRedundantBraces();
}

// --- CPowerToFormulaNode ---

CPowerToFormulaNode::CPowerToFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_POWER_TO;
    // The names are looked up here and not in the default constructor, where they stay empty.
    // Empty names are not matched, so such a node has no special exponent until it is given names.
    powerName_ = GetString(kPowerName);
    for (std::size_t i = 0; i < kSpecialFunctionIds.size(); ++i) {
        specialFunctions_[i] = GetString(kSpecialFunctionIds[i]);
        specialExponents_[i] = GetString(kSpecialExponentIds[i]);
    }
    AcquireEngine();
}

CPowerToFormulaNode::CPowerToFormulaNode() {
    type_ = NODE_TYPE_POWER_TO;
}

CPowerToFormulaNode::~CPowerToFormulaNode() = default;

void CPowerToFormulaNode::AcquireEngine() {
    // May be called repeatedly; an engine already held is kept. Without a host the reference stays
    // empty, and IsFunctionPower then answers false.
    if (engine_)
        return;
    if (FormulaHost* host = GetHost())
        engine_ = host->AcquireEngine();
}

// The direction is ignored: the caret ends at the same place either way.
bool CPowerToFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    return DissolveScripted(*this, GetBaseRow(), GetScriptRow(), snapshot);
}

void CPowerToFormulaNode::CalcBaseline() {
    // The baselines read below depend on the alignment, so it is renewed first.
    AlignBoth(GetBaseRow(), GetScriptRow());
    const NodeRow* base = GetBaseRow();
    // The base's baseline plus the same drop that Arrange applies: a base baseline of 15 and a
    // drop of 6 give 21.
    baseline_ = (base ? base->GetMaxBaseline() : LayoutUnit{}) + AlignedHeight(GetScriptRow()) -
                Gap(LayoutGap::ScriptOverlap);
}

std::unique_ptr<CFormulaNode> CPowerToFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    // The cast relies on the base Clone returning a node of this same class.
    auto& power = static_cast<CPowerToFormulaNode&>(*copy);
    power.powerName_ = powerName_;
    power.specialFunctions_ = specialFunctions_;
    power.specialExponents_ = specialExponents_;
    // The engine is not copied: the new node asks its own host, which may differ when it is cloned
    // into another tree.
    power.AcquireEngine();
    return copy;
}

std::int32_t CPowerToFormulaNode::SpecialExponent() const {
    return SoleTextAmong(GetScriptRow(), specialExponents_);
}

bool CPowerToFormulaNode::IsFunctionPower(const CFormulaNode* next) const {
    const NodeRow* base = GetBaseRow();
    if (!next || next->GetType() != NODE_TYPE_OPEN_BRACE || !engine_ || !base ||
        base->GetCount() == 0)
        return false;
    // The engine is asked about the name at this formula's position, so a formula whose index
    // cannot be found is not treated as a function power.
    FormulaHost* window = GetTree() ? GetTree()->GetHost() : nullptr;
    std::int32_t position = 0;
    if (!window || !window->GetFormulaIndex(GetFormulaKey(), position))
        return false;
    // The first base element alone is looked up; further elements in the base do not affect the
    // answer.
    return engine_->IsFunctionName(base->GetAt(0)->GetText(), position);
}

namespace {

// Writes a power: `text` receives literals and elements; `index` is the
// power's running index in its parent row.
void WritePower(TextSink& text, const CSuperscriptFormulaNode& power, std::int32_t* index,
                const std::u16string& powerName, bool functionPower, std::int32_t special,
                const std::u16string& specialName, const CFormulaNode* next,
                std::int32_t joinWithNext) {
    text.Literal(u"(");
    // A function raised to a power takes its argument into the first operand. With P as the power
    // name, a base sin, an exponent 2 and a following bracket written as (x), the text is
    // (P(sin(x), (2))). This case goes before the special exponents.
    if (functionPower) {
        text.Literal(powerName + u"(");
        text.Row(power.GetBaseRow());
        std::int32_t consumed = 0;
        // A function power implies that next is not null, because IsFunctionPower refuses a null
        // neighbour.
        text.Element(*next, &consumed);
        text.Literal(u", (");
        text.Row(power.GetScriptRow());
        text.Literal(u")))");
        // The count started at 0, so it holds what the bracket itself used up, and the 1 steps
        // onto the bracket. With nothing further used, index 3 becomes 4 and the bracket is not
        // written a second time.
        if (index)
            *index += consumed + 1;
        return;
    }
    if (special >= 0) {
        text.Literal(specialName + u"(");
        text.Row(power.GetBaseRow());
        text.Literal(u"))");
    } else {
        text.Literal(powerName + u"(");
        text.Row(power.GetBaseRow());
        text.Literal(u", (");
        text.Row(power.GetScriptRow());
        text.Literal(u")))");
    }
    // Joins the parts of one angle into a sum: with D and M as the function names, 5 degrees
    // followed by 30 minutes gives (D(5))+(M(30)). The function case returns earlier, but there
    // the neighbour is a bracket and no join is due.
    if (joinWithNext)
        text.Literal(u"+");
}

}  // namespace

void CPowerToFormulaNode::WriteText(TextSink& sink, std::int32_t* index) const {
    const NodeRow* row = nullptr;
    const std::int32_t at = IndexInRow(*this, index, &row);
    const CFormulaNode* next = row ? row->GetAt(at + 1) : nullptr;
    const std::int32_t special = SpecialExponent();
    // Degrees, minutes and seconds that follow each other make one angle.
    std::int32_t join = 0;
    // The cast gives null for a missing neighbour as well as for one of another kind, and join
    // then stays 0.
    if (const auto* following = dynamic_cast<const CPowerToFormulaNode*>(next)) {
        const std::int32_t then = following->SpecialExponent();
        // The parts must descend: degrees then seconds are joined, seconds then minutes are not.
        join = (special == kDegrees && (then == kMinutes || then == kSeconds)) ||
               (special == kMinutes && then == kSeconds);
    }
    WritePower(sink, *this, index, powerName_, IsFunctionPower(next), special,
               special >= 0 ? specialFunctions_[static_cast<std::size_t>(special)] : u"", next,
               join);
}

// --- CSubscriptFormulaNode ---

CSubscriptFormulaNode::CSubscriptFormulaNode(NodeTree* tree, std::int32_t sizeLevel)
    : CNodeKind(tree, sizeLevel) {
    type_ = NODE_TYPE_SUBSCRIPT;
    logName_ = GetString(kLogName);
    subscriptName_ = GetString(kSubscriptName);
    for (std::size_t i = 0; i < kBaseNameIds.size(); ++i) {
        baseNames_[i] = GetString(kBaseNameIds[i]);
        baseFunctions_[i] = GetString(kBaseFunctionIds[i]);
    }
}

CSubscriptFormulaNode::CSubscriptFormulaNode() {
    type_ = NODE_TYPE_SUBSCRIPT;
}

bool CSubscriptFormulaNode::Dissolve(CaretSnapshot* snapshot, bool) {
    // A logarithm's name part is what makes it a logarithm.
    const CFormulaNode* parent = GetParent();
    if (parent && parent->GetType() == NODE_TYPE_LOG && parent->GetRows().GetFlatIndex(this) == 0)
        return false;
    return DissolveScripted(*this, GetBaseRow(), GetScriptRow(), snapshot);
}

void CSubscriptFormulaNode::CalcBaseline() {
    AlignBoth(GetBaseRow(), GetScriptRow());
    const NodeRow* base = GetBaseRow();
    // The index hangs below, so it does not move the baseline, unlike the exponent of a power.
    baseline_ = base ? base->GetMaxBaseline() : LayoutUnit{};
}

void CSubscriptFormulaNode::Arrange(const gfx::TextMetrics& metrics) {
    NodeRow* base = GetBaseRow();
    NodeRow* script = GetScriptRow();
    if (base)
        LayOutElements(*base, metrics);
    if (script)
        LayOutElements(*script, metrics);
    // Comes after both rows are laid out, as it reads their heights, and resets the own box to the
    // origin before it is offset.
    Measure(metrics);
    const LayoutUnit baseBaseline = base ? base->GetMaxBaseline() : LayoutUnit{};
    const LayoutUnit scriptBaseline = script ? script->GetMaxBaseline() : LayoutUnit{};
    const LayoutUnit baseHeight = AlignedHeight(base);
    LayoutUnit x = PlaceElements(base, LayoutUnit{}, BaselineAt(baseBaseline));
    // The own box a script gap after the base, the index right after it.
    own_.Offset(x + Gap(LayoutGap::ScriptGlyph), {});
    // The own box is itself one script gap wide, so the index starts two gaps after the base: with
    // x at 30 and a gap of 2 the box spans 32 to 34 and the index begins at 34.
    x = own_.right;
    const LayoutUnit overlap = Gap(LayoutGap::ScriptOverlap);
    // Index elements stand without gaps.
    if (script)
        for (std::int32_t i = 0; i < script->GetCount(); ++i) {
            CFormulaNode* element = script->GetAt(i);
            // Lines the index elements up on one baseline. With a base height of 20, an overlap of
            // 4 and a script baseline of 8, elements with baselines 8 and 5 move down by 16 and
            // 19, and both baselines land at 24.
            element->MoveBy(x, baseHeight + scriptBaseline - element->GetBaseline() - overlap);
            x += element->GetSubtreeRect().Width();
        }
    UpdateBounds();
}

std::unique_ptr<CFormulaNode> CSubscriptFormulaNode::Clone(NodeTree* tree) const {
    std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
    auto& subscript = static_cast<CSubscriptFormulaNode&>(*copy);
    subscript.logName_ = logName_;
    subscript.subscriptName_ = subscriptName_;
    subscript.baseNames_ = baseNames_;
    subscript.baseFunctions_ = baseFunctions_;
    return copy;
}

std::int32_t CSubscriptFormulaNode::GetNumberBase() const {
    return SoleTextAmong(GetScriptRow(), baseNames_);
}

bool CSubscriptFormulaNode::IsLogarithm() const {
    const std::u16string* text = SoleText(GetBaseRow());
    // An empty name must not match, or a base holding one element without text would count as a
    // logarithm.
    return text && !logName_.empty() && *text == logName_;
}

namespace {

void WriteSubscript(TextSink& text, const CSubscriptFormulaNode& node, std::int32_t* index,
                    const CFormulaNode* next, const std::u16string& function, bool named) {
    const NodeRow* base = node.GetBaseRow();
    const NodeRow* script = node.GetScriptRow();
    // Tested first, so that a logarithm whose index is also one of the number base names is still
    // written as a logarithm. With a name log, an index 2 and a following x the text is log(2, x).
    if (node.IsLogarithm()) {
        text.Row(base);
        text.Literal(u"(");
        text.Row(script);
        text.Literal(u", ");
        if (next) {
            // Starts at the neighbour's own place and may be moved on by it. Handing the result
            // back keeps the parent row from writing the argument again.
            std::int32_t following = index ? *index + 1 : 0;
            text.Element(*next, &following);
            if (index)
                *index = following;
        }
        text.Literal(u")");
    } else if (script && script->GetCount() > 1) {
        text.Row(base);
        text.Literal(u"{");
        text.Row(script);
        text.Literal(u"}");
    } else if (named) {
        // The index is expressed by the function's name, so the base is the one operand. A named
        // index is a single element and cannot have taken the branch above.
        text.Literal(function + u"(");
        text.Row(base);
        text.Literal(u")");
    } else {
        text.Literal(function + u"(");
        text.Row(base);
        text.Literal(u", ");
        text.Row(script);
        text.Literal(u")");
    }
}

}  // namespace

void CSubscriptFormulaNode::WriteText(TextSink& sink, std::int32_t* index) const {
    const NodeRow* row = nullptr;
    std::int32_t at = IndexInRow(*this, index, &row);
    const CFormulaNode* next = row ? row->GetAt(at + 1) : nullptr;
    const std::int32_t base = GetNumberBase();
    // Without a running index the local position serves instead, so that WriteSubscript can still
    // tell the neighbour's place; its change is then dropped.
    WriteSubscript(sink, *this, index ? index : &at, next,
                   base >= 0 ? baseFunctions_[static_cast<std::size_t>(base)] : subscriptName_,
                   base >= 0);
}

void CSubscriptFormulaNode::RemoveRedundantBraces() {
    if (NodeRow* base = GetBaseRow())
        base->RemoveRedundantBraces();
}

// --- Insertion ---

namespace {

template <typename Kind>
std::unique_ptr<CFormulaNode> InsertScripted(FormulaNodeType type, FormulaCaret* caret,
                                             CFormulaNode** newNode, CFormulaNode** oldParent,
                                             CaretSnapshot* snapshot,
                                             std::u16string_view exponent) {
    std::optional<StructureInsert> in = BeginStructure(caret, type, SelectionUse::TakenOutsideText);
    if (!in)
        return nullptr;
    const InsertPlace& place = in->place;
    // A subscript takes one selected element as its base, bracketless.
    const bool single = type == NODE_TYPE_SUBSCRIPT && in->selection && in->first == in->last;
    const bool selection = in->selection && !single;
    NodeTree& tree = *place.tree;
    const std::int32_t level = in->level;
    // The cast is valid because each caller passes the node type that belongs to its Kind; the two
    // must be kept in step.
    auto* node = static_cast<Kind*>(in->node);
    NodeRow& row = *in->scope.row;
    // The place where elements are taken out and the new node goes in: the start of a selection,
    // otherwise the caret element's index.
    const std::int32_t i = selection || single ? in->first : in->scope.index;
    NodeRow& base = *node->GetBaseRow();
    NodeRow& script = *node->GetScriptRow();
    // One level smaller, ending at 2: level 0 gives 1, while 1 and 2 both give 2.
    const std::int32_t smaller = level < 2 ? level + 1 : 2;
    script.Append(tree.CreateNode(node, NODE_TYPE_EDIT_STRING, smaller));
    CFormulaNode* exponentNode = script.GetAt(0);
    if (!exponent.empty())
        exponentNode->SetText(exponent);

    if (selection) {
        std::unique_ptr<CFormulaNode> open = tree.CreateNode(node, NODE_TYPE_OPEN_BRACE, level);
        std::unique_ptr<CFormulaNode> close = tree.CreateNode(node, NODE_TYPE_CLOSE_BRACE, level);
        // Both brackets are checked before any selected element is moved, so a failure here does
        // not leave the selection half moved.
        if (!open || !close)
            return nullptr;
        base.Append(std::move(open));
        // With the row [a, b, c, d] and b to c selected, the base becomes [(, b, c, )] and the row
        // [a, P, d]. The brackets are plain neighbours here, whereas BracketRow nests the elements
        // inside the opening one.
        MoveElements(row, in->first, in->last, base);
        base.Append(std::move(close));
        row.InsertAt(std::move(in->made), in->first);
    } else if (single || place.kind == CARET_IN_TEXT || place.kind == CARET_AFTER ||
               place.node->IsEmptyPlaceholder()) {
        // The caret element becomes the base, and the new node takes over the index it leaves
        // free.
        base.Append(row.RemoveAt(i));
        row.InsertAt(std::move(in->made), i);
    } else if (place.kind == CARET_BEFORE) {
        // With the caret before an element, that element stays outside: the base gets an empty
        // placeholder and the element moves one place to the right.
        base.Append(tree.CreateNode(node, NODE_TYPE_EDIT_STRING, level));
        row.InsertAt(std::move(in->made), i);
    } else {
        return nullptr;
    }
    // In each case that gets here the caret goes to the script, ready for typing.
    PlaceCaret(snapshot, place, exponentNode, CARET_BEFORE);
    return in->Finish(oldParent, newNode);
}

}  // namespace

std::unique_ptr<CFormulaNode> InsertPower(FormulaCaret* caret, CFormulaNode** newNode,
                                          CFormulaNode** oldParent, CaretSnapshot* snapshot,
                                          std::u16string_view exponent) {
    return InsertScripted<CPowerToFormulaNode>(NODE_TYPE_POWER_TO, caret, newNode, oldParent,
                                               snapshot, exponent);
}

std::unique_ptr<CFormulaNode> InsertSubscript(FormulaCaret* caret, CFormulaNode** newNode,
                                              CFormulaNode** oldParent, CaretSnapshot* snapshot,
                                              std::u16string_view script) {
    return InsertScripted<CSubscriptFormulaNode>(NODE_TYPE_SUBSCRIPT, caret, newNode, oldParent,
                                                 snapshot, script);
}

std::unique_ptr<CFormulaNode> InsertSubscript(FormulaCaret* caret, CFormulaNode** newNode,
                                              CFormulaNode** oldParent, CaretSnapshot* snapshot) {
    return InsertSubscript(caret, newNode, oldParent, snapshot, u"");
}

}  // namespace tq
