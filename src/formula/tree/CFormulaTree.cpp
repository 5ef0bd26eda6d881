#include "formula/tree/CFormulaTree.h"

#include <utility>

#include "catalogue/CNodeSymbols.h"
#include "catalogue/NodeSymbolForms.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/nodes/Normalize.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/nodes/edit/InsertSteps.h"
#include "formula/nodes/kinds/CRootFormulaNode.h"
#include "formula/tree/NodeKinds.h"
#include "formula/tree/SubtreeWalks.h"
#include "formula/tree/TextConverter.h"
#include "numbers/ErrorCodes.h"
#include "platform/CriticalSection.h"
#include "settings/CSettings.h"

namespace tq {

namespace {

// The window's reference shared where it has one: a long document's open
// makes thousands of formulas at once, and the table's lock would be taken
// for each.
StringTableRef StringsOf(FormulaHost* window) {
    if (window)
        if (const StringTableRef* strings = window->GetStringTable(); strings && strings->get())
            return strings->Share();
    return StringTableRef();
}

bool IsNumeralCharacter(char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'.';
}

bool StartsName(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c > 0x7F;
}

// A line without its blanks, but for those between a number and a name
// ("80 km"): a product to anyone who writes so, they become its sign.
std::u16string WithoutBlanks(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != u' ') {
            out += text[at];
            continue;
        }
        std::size_t next = at;
        while (next < text.size() && text[next] == u' ')
            ++next;
        std::size_t word = out.size();
        while (word > 0 && IsNumeralCharacter(out[word - 1]))
            --word;
        const bool numeral = word < out.size() && (word == 0 || !StartsName(out[word - 1]));
        if (numeral && next < text.size() && StartsName(text[next]))
            out += u'*';
        at = next - 1;
    }
    return out;
}

}  // namespace

std::unique_ptr<CFormulaNode> CreateFormulaNode(FormulaNodeType type) {
    const NodeKind* kind = FindNodeKind(type);
    return kind ? kind->make() : nullptr;
}

CFormulaTree::CFormulaTree(FormulaHost* window, bool includeFile)
    : CFormulaTree(window, window ? window->NewFormulaKey(includeFile) : 0) {
    if (key_ == 0)
        throw NoFreeFormulaKey();
}

CFormulaTree::CFormulaTree(FormulaHost* window, std::int32_t key)
    : strings_(StringsOf(window)), window_(window), key_(key) {
    if (window_) {
        lock_ = &window_->GetLock();
        settings_ = window_->GetSettings();
        catalogue_ = window_->GetCatalogue();
        caret_ = window_->AcquireCaret();
    }
}

CFormulaTree::CFormulaTree() = default;

CFormulaTree::~CFormulaTree() {
    Changed();
    // The nodes leave the caret's stop lists before the reference goes.
    root_.reset();
    if (caret_)
        caret_->Release();
}

std::unique_ptr<CFormulaTree> CFormulaTree::Clone() const {
    auto copy = std::make_unique<CFormulaTree>();
    copy->lock_ = lock_;
    copy->window_ = window_;
    copy->settings_ = settings_;
    copy->catalogue_ = catalogue_;
    copy->key_ = key_;
    copy->nodeIdCounter_ = nodeIdCounter_;
    copy->caret_ = caret_;
    if (caret_)
        caret_->AddReference();
    if (Root()) {
        copy->root_ = root_->Clone(copy.get());
        copy->root_->SetTree(copy.get());
    }
    return copy;
}

CFormulaNode* CFormulaTree::CreateRoot(FormulaNodeType type) {
    build_ = nullptr;
    root_ = CreateNode(nullptr, type, 0);
    return root_.get();
}

void CFormulaTree::SetRoot(std::unique_ptr<CFormulaNode> root) {
    build_ = nullptr;
    Changed();
    root_ = std::move(root);
    if (root_) {
        root_->SetParent(nullptr);
        root_->SetTree(this);
    }
}

std::unique_ptr<CFormulaNode> CFormulaTree::CreateNode(CFormulaNode* parent, FormulaNodeType type,
                                                       std::int32_t sizeLevel) {
    const NodeKind* kind = FindNodeKind(type);
    if (!kind)
        return nullptr;
    std::unique_ptr<CFormulaNode> node = kind->makeIn(this, sizeLevel);
    node->SetParent(parent);
    if (parent) {
        node->SetEditable(parent->IsEditable());
        node->SetDeletable(parent->IsDeletable());
    }
    dirty_ = 1;
    Changed();
    return node;
}

void CFormulaTree::DeferBuild(std::shared_ptr<const FormulaSavedForm> form, FormulaBuilder build) {
    savedForm_ = std::move(form);
    build_ = build;
    // Not laid out either: its place is estimated until it is.
    layoutPending_ = true;
}

void CFormulaTree::Build() const {
    // No formula is made const: it is built the first time it is reached.
    auto& self = const_cast<CFormulaTree&>(*this);
    const FormulaBuilder build = std::exchange(self.build_, nullptr);
    const std::shared_ptr<const FormulaSavedForm> form = savedForm_;
    try {
        build(self, *form);
    } catch (...) {
        self.root_.reset();
        self.build_ = build;
        savedForm_ = form;
        throw;
    }
    // Its nodes write back the form they were built from.
    savedForm_ = form;
}

CFormulaNode* CFormulaTree::FindNode(std::int32_t nodeId) const {
    if (!Root())
        return nullptr;
    return root_->GetNodeId() == nodeId ? root_.get() : FindNodeById(*root_, nodeId);
}

// Here and below, a formula not yet built is left so (root_ rather than
// Root()): it has no marks, no boxes, and takes the style as it is built.
void CFormulaTree::ClearErrorMarks() {
    if (root_)
        root_->ClearErrorMarks();
}

CFormulaTree::RelayoutScope::RelayoutScope(CFormulaTree& tree, RelayoutReason reason)
    : tree_(tree), outer_(tree.underWay_) {
    tree.underWay_ = reason;
}

CFormulaTree::RelayoutScope::~RelayoutScope() {
    tree_.underWay_ = outer_;
}

void CFormulaTree::Relayout(RelayoutReason reason) {
    RunRelayout(reason, nullptr);
}

void CFormulaTree::RelayoutToSnapshot(CaretSnapshot& snapshot, RelayoutReason reason) {
    RunRelayout(reason, &snapshot);
}

void CFormulaTree::RunRelayout(RelayoutReason reason, CaretSnapshot* target) {
    Root();
    Changed();
    if (!root_ || !window_)
        return;
    OptionalCriticalSectionGuard guard(lock_);
    RelayoutScope underWay(*this, reason);
    // A formula only moved keeps the marks the engine set on it.
    const bool placing = reason == RelayoutReason::Place;
    if (!placing)
        BeginRelayout();
    layoutPending_ = false;
    Normalize();
    Arrange(window_->GetTextMetrics());
    CaretSnapshot standing;
    CaretSnapshot& snapshot = target ? *target : standing;
    if (caret_) {
        if (!target)
            caret_->TakeSnapshot(standing);
        caret_->RebuildStops(*root_, snapshot);
    }
    if (reason == RelayoutReason::Calculate)
        root_->Calculate();
    else if (target && settings_ && !settings_->AutoCalc)
        root_->WithdrawCalculation();
    if (!target && !placing && caret_ && standing.kind != CARET_NONE &&
        (standing.nodeId == root_->GetNodeId() || FindNode(standing.nodeId)))
        caret_->RestoreSnapshot(standing);
    if (!placing)
        EndRelayout();
}

void CFormulaTree::BeginRelayout() {
    // The nodes that find errors mark them anew during the layout.
    ClearErrorMarks();
    restyleRequested_ = false;
}

void CFormulaTree::EndRelayout() {
    if (!restyleRequested_)
        return;
    restyleRequested_ = false;
    // Under this window's lock: posted, not sent.
    if (FormulaWindowsMessenger* application = window_->GetApplication())
        application->PostToFormulaWindows(WM_FORMULA_RESTYLE, 0, 0);
}

void CFormulaTree::ApplyPendingStyle() {
    if (!stylePending_)
        return;
    stylePending_ = false;
    Changed();
    ApplyStyle();
    MarkRestyled();
}

void CFormulaTree::Normalize() {
    Root();
    Changed();
    if (!root_)
        return;
    ApplyPendingStyle();
    root_->PropagateSizeLevels();
    tq::Normalize(*root_);
    // Normalising may move elements within their rows: the indices that
    // commands find children by follow.
    UpdateChildIndices(*root_);
}

void CFormulaTree::Arrange(const gfx::TextMetrics& metrics) {
    if (!Root())
        return;
    root_->Arrange(metrics);
    // The formula goes to its origin, and every node takes its place, in
    // one walk.
    root_->MoveBy(Px(originX), Px(originY));
    root_->SettleOffsets();
    if (window_)
        window_->FormulaArranged(*this);
}

void CFormulaTree::Paint(gfx::Graphics& target, ColorRef background, std::int32_t dx,
                         std::int32_t dy) {
    ApplyPendingStyle();
    if (auto* root = dynamic_cast<CRootFormulaNode*>(Root()))
        root->PaintAt(target, 0, background, dx, dy);
    else if (root_)
        root_->Paint(target, 0, background);
}

void CFormulaTree::Offset(std::int32_t dx, std::int32_t dy) {
    if (root_)
        root_->Offset(Px(dx), Px(dy));
}

NodeRect CFormulaTree::GetRect() const {
    return root_ ? root_->GetSubtreeRect().PixelBounds() : NodeRect{};
}

void CFormulaTree::SetVisible(std::int32_t visible) {
    // A formula not yet built was never shown nor calculated.
    if (visible == 0 && !IsBuilt())
        return;
    if (Root())
        root_->SetVisible(visible);
}

void CFormulaTree::ApplyStyle() {
    Changed();
    OptionalCriticalSectionGuard guard(lock_);
    if (root_)
        root_->LoadStyle();
}

void CFormulaTree::SetSizeLevel(std::int32_t level) {
    Root();
    Changed();
    if (root_)
        root_->SetSizeLevel(level);
}

void CFormulaTree::Calculate() {
    Root();
    Changed();
    OptionalCriticalSectionGuard guard(lock_);
    if (root_)
        root_->Calculate();
}

void CFormulaTree::SyncNodeIdCounter() {
    if (Root())
        nodeIdCounter_ = MaxNodeId(*root_);
}

void CFormulaTree::RenumberNodes(std::int32_t firstId) {
    Root();
    Changed();
    nodeIdCounter_ = firstId;
    if (!root_)
        return;
    tq::RenumberNodes(*root_, firstId);
    nodeIdCounter_ = MaxNodeId(*root_) + 1;
}

void CFormulaTree::MarkErrorNode(std::int32_t nodeId) {
    if (CFormulaNode* node = FindNode(nodeId)) {
        node->SetErrorMark(1);
        dirty_ = 1;
    }
}

CFormulaNode* CFormulaTree::FindNodeOfType(FormulaNodeType type) const {
    return Root() ? tq::FindNodeOfType(*root_, type) : nullptr;
}

bool CFormulaTree::IsEmpty() const {
    if (!Root() || root_->GetRows().GetCount() != 1)
        return false;
    const NodeRow* row = root_->GetRows().GetAt(0);
    if (row->GetCount() != 1)
        return false;
    const CFormulaNode* only = row->GetAt(0);
    return only->GetType() == NODE_TYPE_EDIT_STRING && only->IsEmptyPlaceholder();
}

std::unique_ptr<CFormulaNode> CFormulaTree::InsertByType(FormulaNodeType type,
                                                         CFormulaNode** newNode,
                                                         CFormulaNode** oldParent,
                                                         CaretSnapshot* snapshot) {
    const NodeKind* kind = FindNodeKind(type);
    std::unique_ptr<CFormulaNode> rebuilt =
        kind && kind->insert ? kind->insert(caret_, newNode, oldParent, snapshot) : nullptr;
    if (rebuilt && !KeepsLockedPartsAtCaret(*rebuilt)) {
        rebuilt.reset();
        if (newNode)
            *newNode = nullptr;
        if (oldParent)
            *oldParent = nullptr;
    }
    if (rebuilt) {
        dirty_ = 1;
        Changed();
    }
    return rebuilt;
}

bool CFormulaTree::KeepsLockedPartsAtCaret(CFormulaNode& rebuilt) const {
    const CaretStop* stop = caret_ ? caret_->GetCurrentStop() : nullptr;
    return !stop || !stop->GetNode() || KeepsLockedParts(*stop->GetNode(), rebuilt);
}

bool CFormulaTree::ReplaceNodes(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                                const CaretSnapshot& snapshot, bool endGroup) {
    if (!window_ || !oldParent || !newParent)
        return false;
    Changed();
    std::int32_t above = 0;
    for (const CFormulaNode* node = oldParent->GetParent(); node && above <= kMaxFormulaDepth;
         node = node->GetParent())
        ++above;
    if (above + SubtreeDepth(*newParent, kMaxFormulaDepth) > kMaxFormulaDepth)
        return false;
    // Nor may the relayout's bracket matching nest it deeper.
    if (Root()) {
        const CFormulaNode& formula =
            newParent->GetNodeId() == root_->GetNodeId() ? *newParent : *root_;
        if (NestedDepth(formula, newParent.get()) > kMaxFormulaDepth)
            return false;
    }
    return window_->ReplaceNodes(oldParent, std::move(newParent), snapshot, endGroup);
}

ShapeVerdict CFormulaTree::CheckShape() const {
    return CheckFormulaShape(Root(), this);
}

ShapeVerdict CFormulaTree::CheckShapeAsLaidOut() {
    OptionalCriticalSectionGuard guard(lock_);
    if (const ShapeVerdict verdict = CheckShape(); !verdict.IsSound())
        return verdict;
    Normalize();
    return CheckShape();
}

ShapeVerdict CFormulaTree::CheckShapeAfterNormalizing() {
    OptionalCriticalSectionGuard guard(lock_);
    Normalize();
    return CheckShape();
}

void CFormulaTree::BuildPatternGroups() {
    patternGroups_.clear();
    if (!catalogue_)
        return;
    // A kind that stands only inside its own structure is no text's node.
    patternGroups_ = tq::BuildPatternGroups(catalogue_->Symbols(), [](FormulaNodeType type) {
        return !HeldOnlyByItsKind(type) && CreateFormulaNode(type) != nullptr;
    });
}

std::unique_ptr<NodeRow> CFormulaTree::ConvertText(std::u16string_view text, CFormulaNode* owner) {
    auto row = std::make_unique<NodeRow>(owner);
    TextConverter converter(*this, patternGroups_, std::u16string(text), kMaxLineNodes);
    if (!converter.ConvertInto(*row))
        return nullptr;
    return row;
}

std::int32_t CFormulaTree::SetFromText(std::u16string_view text) {
    OptionalCriticalSectionGuard guard(lock_);
    // The old formula stays if the line is refused.
    Root();
    Changed();
    BuildPatternGroups();
    std::unique_ptr<CFormulaNode> root = CreateNode(nullptr, NODE_TYPE_ROOT, 0);
    NodeRow* main = root ? root->GetRows().GetAt(0) : nullptr;
    if (!main)
        return err::kBrokenFormula;
    TextConverter converter(*this, patternGroups_, WithoutBlanks(text), kMaxLineNodes);
    if (!converter.ConvertInto(*main))
        return err::kLineTooLong;
    // Bounded before anything walks the nodes recursively.
    if (SubtreeDepth(*root, kMaxFormulaDepth) > kMaxFormulaDepth ||
        NestedDepth(*root) > kMaxFormulaDepth)
        return err::kLineTooDeep;

    // The old formula stays until the new one proves sound.
    std::unique_ptr<CFormulaNode> old = std::exchange(root_, nullptr);
    SetRoot(std::move(root));
    {
        struct Converting {
            bool& flag;
            explicit Converting(bool& f) : flag(f) { flag = true; }
            ~Converting() { flag = false; }
        } converting(converting_);
        std::int32_t index = 0;
        root_->Restructure(&index);
        root_->RemoveRedundantBraces();
    }
    // The layout normalises once more and may bracket parts anew (a
    // subscript's base of several elements), nesting deeper: the shape is
    // judged on the formula the layout will keep, else a line could lay out
    // into a formula no reader takes back.
    tq::Normalize(*root_);
    if (const ShapeVerdict verdict = CheckShape(); !verdict.IsSound()) {
        root_ = std::move(old);
        return verdict.fault == ShapeFault::TooDeep ? err::kLineTooDeep : verdict.ErrorCode();
    }
    // No node of the new formula has an id of the old one: its calculations
    // go at once, and hidden it drops without each definition and result
    // looking through the new formula for a node shown in its place.
    if (old) {
        old->WithdrawCalculation();
        old->SetVisible(0);
    }
    dirty_ = 1;
    return 0;
}

}  // namespace tq
