#pragma once
// Stand-ins for what the formula model needs of a formula window (host,
// caret controller), a plain formula for node tests, a configurable node
// kind, and the services the nodes read (settings, texts, catalogue) in a
// temporary profile.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "catalogue/CNodeSymbols.h"
#include "engine/CalcServiceRef.h"
#include "engine/FormulaWindow.h"
#include "formula/LayoutValues.h"
#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/FormulaHost.h"
#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/NodeTree.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/nodes/caret/FormulaCaret.h"
#include "formula/tree/SubtreeWalks.h"
#include "platform/CriticalSection.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/TextMetrics.h"
#include "settings/CSettings.h"
#include "settings/ScopedUserConfig.h"
#include "support/TestSupport.h"

namespace tq::test {

// Settings, resource texts and catalogue as a fresh installation has them.
// The model's tests read no shipped values documents: their include list
// starts empty, and the tests of those documents register them.
struct FormulaServices {
    FormulaServices() {
        settings->IncludeFiles.clear();
        settings->UseIncludeFiles.clear();
    }

    ScopedUserConfig config;
    ScopedApplicationLibrary library{RealLibraryFile()};
    SettingsRef settings;
    NodeSymbolsRef catalogue;
};

// The window's caret controller without a screen: no selection frame or
// marks, references counted for the tests to read.
class FakeCaret final : public FormulaCaret {
public:
    explicit FakeCaret(FormulaHost* window) : window_(window) {}

    void AddReference() override { ++references; }
    void Release() override { --references; }
    FormulaHost* GetWindow() const override { return window_; }
    void UpdateSelection() override {}
    void UpdateRememberedX() override {}

    std::int32_t references = 0;

private:
    FormulaHost* window_;
};

// Stands for the application: keeps what it was asked to send to every
// formula window.
class FakeApplication final : public FormulaWindowsMessenger {
public:
    LParam SendToFormulaWindows(WindowMessageId message, WParam, LParam) override {
        sent.push_back(message);
        return 0;
    }
    std::vector<WindowMessageId> sent;
};

// The window as the formula model and the engine see it; holds the engine
// for its lifetime, as a window does. Made first without a worker, the
// engine only files what results submit (the fuzz targets stay
// deterministic).
class FakeHost final : public FormulaHost, public FormulaWindow {
public:
    explicit FakeHost(FormulaServices& services, bool worker = true)
        : settings(services.settings.get()), catalogue(services.catalogue.get()) {
        engine = CalcServiceRef(registration.Ref(), worker ? CalcServiceRef::Worker::kStarted
                                                           : CalcServiceRef::Worker::kNone);
    }
    // The engine goes while the window is still open, as a window's does.
    ~FakeHost() override { engine.reset(); }

    CriticalSection& GetLock() override { return lock; }
    CSettings* GetSettings() override { return settings; }
    CNodeSymbols* GetCatalogue() override { return catalogue; }
    FormulaCaret* AcquireCaret() override {
        caret.AddReference();
        return &caret;
    }
    std::int32_t NewFormulaKey(bool) override { return freeKeys ? nextKey++ : 0; }
    NodeTree* FindFormula(std::int32_t key) override {
        const auto found = formulas.find(key);
        return found == formulas.end() ? nullptr : found->second;
    }
    bool GetFormulaIndex(std::int32_t key, std::int32_t& position) override {
        const auto found = positions.find(key);
        if (found == positions.end())
            return false;
        position = found->second;
        return true;
    }
    FormulaWindowRef GetEngineWindow() override { return registration.Ref(); }
    void AddSuggestion(const NodeSymbol&) override {}
    void RemoveSuggestion(std::u16string_view, std::int32_t) override {}
    bool ReplaceNodes(CFormulaNode* oldParent, std::unique_ptr<CFormulaNode> newParent,
                      const CaretSnapshot& snapshot, bool endGroup) override {
        if (!history) {
            replaced.push_back(std::move(newParent));
            return true;
        }
        const bool done = history(oldParent, std::move(newParent), snapshot, endGroup);
        refused += done ? 0 : 1;
        return done;
    }
    const gfx::TextMetrics& GetTextMetrics() override { return metrics; }
    gfx::Argb GetHighlightColour() override { return kHighlight; }
    gfx::Argb GetHighlightTextColour() override { return kHighlightText; }
    FormulaWindowsMessenger* GetApplication() override { return &application; }

    static constexpr gfx::Argb kHighlight = 0xFF3399FF;
    static constexpr gfx::Argb kHighlightText = 0xFFFFFFF0;

    CriticalSection lock;
    CSettings* settings;
    CNodeSymbols* catalogue;
    FakeCaret caret{this};
    std::map<std::int32_t, NodeTree*> formulas;
    bool freeKeys = true;
    std::int32_t nextKey = 2;
    gfx::FakeTextMetrics metrics;
    // Without a history the clones that edits hand the window are kept.
    std::vector<std::unique_ptr<CFormulaNode>> replaced;
    // The window's command history when set (its ReplaceNodes), and how
    // often its command refused.
    std::function<bool(CFormulaNode*, std::unique_ptr<CFormulaNode>, const CaretSnapshot&, bool)>
        history;
    std::int32_t refused = 0;
    // Formula positions by key, for the engine's name look-ups.
    std::map<std::int32_t, std::int32_t> positions;
    RecordingMessageTarget messages;
    FakeApplication application;
    CalcServiceRef engine;
    // Last, so that it closes before anything the window's calls use goes.
    FormulaWindowRegistration registration{*this, messages.Handle()};
};

// How often the calculation walks reached a node.
struct CalcCalls {
    std::int32_t calculated = 0;
    std::int32_t withdrawn = 0;
};

// A node kind for tests: any type code, a number of rows taking any
// element, a fixed box, an optional glyph stop, and a text box per
// character of (width / text length).
class TestNode : public CFormulaNode {
public:
    TestNode(NodeTree* tree, std::int32_t sizeLevel, FormulaNodeType type = NODE_TYPE_SYMBOL,
             std::int32_t rowCount = 0)
        : CFormulaNode(tree, sizeLevel) {
        type_ = type;
        for (std::int32_t i = 0; i < rowCount; ++i)
            rows_.AddRow(this);
    }
    TestNode() = default;

    void SetType(FormulaNodeType type) { type_ = type; }
    NodeRow* Row(std::int32_t index) const { return rows_.GetAt(index); }
    // A box of that size at the node's origin, and its baseline.
    void SetBox(std::int32_t boxWidth, std::int32_t boxHeight, std::int32_t axis = 0) {
        width = boxWidth;
        height = boxHeight;
        baseline = axis;
        own_ = PxBox(0, 0, width, height);
        subtree_ = own_;
        baseline_ = Px(axis);
    }

    void Measure(const gfx::TextMetrics& metrics) override {
        if (width || height)
            own_ = PxBox(0, 0, width, height);
        else
            CFormulaNode::Measure(metrics);
    }
    void CalcBaseline() override { baseline_ = Px(baseline); }
    // Lays its rows out side by side after its own box.
    void Arrange(const gfx::TextMetrics& metrics) override {
        LayoutUnit x = own_.right;
        for (const auto& row : rows_)
            for (std::int32_t i = 0; i < row->GetCount(); ++i) {
                CFormulaNode* child = row->GetAt(i);
                child->Measure(metrics);
                child->Arrange(metrics);
                child->CalcBaseline();
                child->Offset(x - child->GetSubtreeRect().left, {});
                x = child->GetSubtreeRect().right;
            }
        UpdateBounds();
    }
    void DrawSelf(gfx::Graphics& graphics) override {
        gfx::Argb colour = 0;
        GetDrawColor(graphics, &colour);
        graphics.DrawRectangle(gfx::Pen{colour}, own_.ToRectF());
    }
    void BuildCaretStops(CaretStop* before, CaretStop* after) override {
        if (!glyphStop || !GetCaret()) {
            if (before)
                before->SetNext(after);
            if (after)
                after->SetPrev(before);
            return;
        }
        CaretStop* glyph =
            GetCaret()
                ->GetStopList(GetFormulaKey())
                .Add(std::make_unique<CaretStop>(before, after, this, CARET_ON_GLYPH));
        if (before)
            before->SetNext(glyph);
        if (after)
            after->SetPrev(glyph);
    }
    void Calculate() override {
        if (calls)
            ++calls->calculated;
        CFormulaNode::Calculate();
    }
    void WithdrawCalculation() override {
        if (calls)
            ++calls->withdrawn;
        CFormulaNode::WithdrawCalculation();
    }
    bool GetCharBox(const gfx::TextMetrics&, std::int32_t index, LayoutBox* box,
                    bool) const override {
        const std::int32_t length = GetTextLength();
        if (length == 0)
            return false;
        const std::int32_t each = width / length;
        const std::int32_t at = index < length ? index : length - 1;
        *box = PxBox(at * each, 0, (at + 1) * each, height);
        return true;
    }
    bool IsEmptyPlaceholder() const override { return placeholder; }
    // Any elements in as many rows as it has, unless given a shape.
    const NodeShape& GetShape() const override {
        if (shape)
            return *shape;
        anyRows_ = NodeShape{std::vector<RowShape>(static_cast<std::size_t>(rows_.GetCount()))};
        return anyRows_;
    }
    std::unique_ptr<CFormulaNode> Clone(NodeTree* tree) const override {
        std::unique_ptr<CFormulaNode> copy = CFormulaNode::Clone(tree);
        auto& node = static_cast<TestNode&>(*copy);
        node.width = width;
        node.height = height;
        node.baseline = baseline;
        node.glyphStop = glyphStop;
        node.placeholder = placeholder;
        node.calls = calls;
        node.shape = shape;
        return copy;
    }

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t baseline = 0;
    bool glyphStop = false;
    bool placeholder = false;
    CalcCalls* calls = nullptr;
    const NodeShape* shape = nullptr;

protected:
    std::unique_ptr<CFormulaNode> NewOfSameKind() const override {
        return std::make_unique<TestNode>();
    }

private:
    // The shape of any elements in the rows there are, made when asked.
    mutable NodeShape anyRows_;
};

// A formula without the tree's machinery: makes test nodes of any code,
// brackets with one row, and empty placeholders for code 31.
class FakeTree final : public NodeTree {
public:
    FakeTree(FakeHost& host, std::int32_t key) : host_(host), key_(key) {
        host_.formulas[key_] = this;
    }
    ~FakeTree() override {
        root.reset();
        host_.formulas.erase(key_);
    }

    std::int32_t GetKey() const override { return key_; }
    CFormulaNode* GetRoot() const override { return root.get(); }
    FormulaHost* GetHost() const override { return &host_; }
    CSettings* GetSettings() const override { return host_.settings; }
    FormulaCaret* GetCaret() const override { return &host_.caret; }
    CriticalSection* GetLock() const override { return &host_.lock; }
    CNodeSymbols* GetCatalogue() const override { return host_.catalogue; }
    std::int32_t GetNodeIdCounter() const override { return counter; }
    void SetNodeIdCounter(std::int32_t value) override { counter = value; }
    void SetDirty() override { dirty = true; }
    bool IsDirty() const override { return dirty; }
    void ClearDirty() override { dirty = false; }
    bool IsRestyled() const override { return false; }
    std::unique_ptr<CFormulaNode> CreateNode(CFormulaNode* parent, FormulaNodeType type,
                                             std::int32_t sizeLevel) override {
        const bool bracket = type == NODE_TYPE_OPEN_BRACE || type == NODE_TYPE_CLOSE_BRACE;
        auto node = std::make_unique<TestNode>(this, sizeLevel, type, bracket ? 1 : 0);
        node->placeholder = type == NODE_TYPE_EDIT_STRING;
        node->SetParent(parent);
        return node;
    }
    CFormulaNode* FindNode(std::int32_t nodeId) const override {
        return root ? FindNodeById(*root, nodeId) : nullptr;
    }
    void ClearErrorMarks() override {
        if (root)
            root->ClearErrorMarks();
    }

    // A new test node of this formula.
    std::unique_ptr<TestNode> Make(FormulaNodeType type = NODE_TYPE_SYMBOL,
                                   std::int32_t rowCount = 0, std::int32_t sizeLevel = 0) {
        return std::make_unique<TestNode>(this, sizeLevel, type, rowCount);
    }

    std::unique_ptr<CFormulaNode> root;
    std::int32_t counter = 0;
    bool dirty = false;

private:
    FakeHost& host_;
    std::int32_t key_;
};

}  // namespace tq::test
