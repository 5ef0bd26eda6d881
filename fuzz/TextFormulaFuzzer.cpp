// Plain text into formulas: fuzzer-chosen input forms on fuzzer-chosen
// catalogue entries (and on entries of any kind code), then one line
// converted by CFormulaTree::SetFromText. A refused line leaves the formula
// as it was; a converted one passes the shape check, converts the same way
// again, is laid out on fake metrics (a second layout moving nothing), gives
// its engine and display texts and a caret chain that visits each stop once,
// and clones into an equal formula with the same texts.
//
// Input: fields separated by the byte 0x1E. The first is the line; its
// first 0x1D, a count byte and its second 0x1D cut it into a prefix, a
// middle and a suffix, and the line is prefix^n middle suffix^n. Each
// further field is one input form: its first byte picks the entry (below 64
// the first entry of that kind code, a new one when the catalogue has none;
// from 64 on, an entry by its place in the catalogue), the rest is the form.
// Texts are one byte per UTF-16 unit, but 0xFF takes the next two bytes as
// one unit, so that every unit (the separators too) can occur.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "catalogue/CNodeSymbols.h"
#include "engine/ParserString.h"
#include "formula/FormulaFakes.h"
#include "formula/nodes/DisplayTextVisitor.h"
#include "formula/nodes/EngineTextVisitor.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/nodes/caret/CaretStop.h"
#include "formula/tree/CFormulaTree.h"
#include "numbers/ErrorCodes.h"

namespace tq::fuzz {
namespace {

constexpr std::uint8_t kFieldEnd = 0x1E;
constexpr std::uint8_t kRepeatMark = 0x1D;
constexpr std::uint8_t kUnitEscape = 0xFF;
// Lines stay below this many units, so that one input never takes seconds
// for its length alone.
constexpr std::size_t kMaxLine = 1 << 10;
constexpr std::int32_t kKey = 2;
// The group of the entries made for kind codes the catalogue lacks.
constexpr std::int32_t kMadeGroup = 9;

// What every input shares: options in a temporary folder, the program's
// texts and catalogue, and one window holding the engine, which runs no
// worker (an equation's results file their expressions, which nothing
// evaluates, so that an input runs the same way every time).
struct Environment {
    test::FormulaServices services;
    test::FakeHost host{services, false};
    // Every catalogue entry, in catalogue order.
    std::vector<NodeSymbol*> entries;

    Environment() {
        CNodeSymbols& catalogue = *host.catalogue;
        for (const NodeSymbol& symbol : catalogue.Symbols())
            if (NodeSymbol* entry = catalogue.FindByName(symbol.Name(), symbol.Group());
                entry && std::find(entries.begin(), entries.end(), entry) == entries.end())
                entries.push_back(entry);
    }
};

Environment& Env() {
    static Environment environment;
    return environment;
}

// The input's fields, each a UTF-16 text with the repeat marks kept apart.
struct Field {
    std::u16string text;
    // Where each raw repeat mark stood in `text`, and the count byte after
    // the first.
    std::vector<std::size_t> marks;
    std::uint8_t count = 0;
};

std::vector<Field> ReadFields(const std::uint8_t* data, std::size_t size) {
    std::vector<Field> fields(1);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        Field& field = fields.back();
        if (b == kFieldEnd) {
            fields.emplace_back();
        } else if (b == kUnitEscape && i + 2 < size) {
            field.text.push_back(static_cast<char16_t>((data[i + 1] << 8) | data[i + 2]));
            i += 2;
        } else if (b == kRepeatMark && fields.size() == 1 && field.marks.size() < 2) {
            field.marks.push_back(field.text.size());
            if (field.marks.size() == 1 && i + 1 < size)
                field.count = data[++i];
        } else {
            field.text.push_back(static_cast<char16_t>(b));
        }
    }
    return fields;
}

// prefix^n middle suffix^n, n from the count byte (up to 382: deeper than
// a formula may nest).
std::u16string LineOf(const Field& field) {
    if (field.marks.size() < 2)
        return field.text.substr(0, kMaxLine);
    const std::u16string prefix = field.text.substr(0, field.marks[0]);
    const std::u16string middle =
        field.text.substr(field.marks[0], field.marks[1] - field.marks[0]);
    const std::u16string suffix = field.text.substr(field.marks[1]);
    std::size_t times = field.count < 128 ? field.count : 128 + (field.count - 128) * 2u;
    const std::size_t each = prefix.size() + suffix.size();
    if (each > 0)
        times = std::min(times, (kMaxLine - std::min(kMaxLine, middle.size())) / each);
    std::u16string line;
    line.reserve(times * each + middle.size());
    for (std::size_t i = 0; i < times; ++i)
        line += prefix;
    line += middle;
    for (std::size_t i = 0; i < times; ++i)
        line += suffix;
    return line;
}

// Input forms given for one input and taken back after it, whatever
// happens in between.
class FormsScope {
public:
    explicit FormsScope(Environment& env) : env_(env) {}
    ~FormsScope() {
        for (NodeSymbol* entry : changed_)
            entry->SetInputForm(u"");
        for (const std::u16string& name : made_)
            env_.host.catalogue->RemoveSymbol(name, kMadeGroup);
    }
    FormsScope(const FormsScope&) = delete;
    FormsScope& operator=(const FormsScope&) = delete;

    void Give(std::uint8_t choice, std::u16string_view form) {
        NodeSymbol* entry = nullptr;
        CNodeSymbols& catalogue = *env_.host.catalogue;
        if (choice >= 64) {
            if (env_.entries.empty())
                return;
            entry = env_.entries[(choice - 64u) % env_.entries.size()];
        } else if (!(entry = catalogue.FindByKind(choice))) {
            const std::u16string name = u"fuzz" + std::u16string(1, u'a' + (choice & 15)) +
                                        std::u16string(1, u'a' + (choice >> 4));
            if (!catalogue.FindByName(name, kMadeGroup)) {
                catalogue.AddSymbol(NodeSymbol(choice, -1, kMadeGroup, nullptr, -1, name));
                made_.push_back(name);
            }
            entry = catalogue.FindByName(name, kMadeGroup);
        }
        if (!entry)
            return;
        entry->SetInputForm(form);
        changed_.push_back(entry);
    }

private:
    Environment& env_;
    std::vector<NodeSymbol*> changed_;
    std::vector<std::u16string> made_;
};

// One formula of the fake window, gone with its caret stops at the end.
class Formula {
public:
    explicit Formula(test::FakeHost& host) : host_(host) {
        tree_ = std::make_unique<CFormulaTree>(&host_, kKey);
        host_.formulas[kKey] = tree_.get();
        host_.positions[kKey] = 1;
        tree_->CreateRoot(NODE_TYPE_ROOT);
    }
    ~Formula() {
        host_.caret.SetCurrentStop(nullptr);
        tree_.reset();
        host_.formulas.erase(kKey);
        host_.positions.erase(kKey);
        host_.caret.RemoveStopList(kKey);
        // What the results posted as they submitted.
        host_.messages.Take();
    }
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    CFormulaTree& Tree() { return *tree_; }

    void LayoutAtStart() {
        CaretSnapshot start;
        start.SetToFormulaStart(tree_.get());
        tree_->RelayoutToSnapshot(start, RelayoutReason::Layout);
    }

private:
    test::FakeHost& host_;
    std::unique_ptr<CFormulaTree> tree_;
};

void Require(bool property, const char* what) {
    if (!property) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

void CheckShape(const CFormulaTree& tree, const char* what) {
    const ShapeVerdict verdict = tree.CheckShape();
    if (!verdict.IsSound())
        std::fprintf(stderr, "shape fault %d at node %d of type %d\n",
                     static_cast<int>(verdict.fault), verdict.nodeId,
                     verdict.node ? verdict.node->GetType() : -1);
    Require(verdict.IsSound(), what);
}

bool Equal(const CFormulaNode* a, const CFormulaNode* b) {
    return a && b && a->IsEqual(b) && b->IsEqual(a);
}

// Parent links, parent ids and trees agree, and once laid out the indices
// in the parents too; ids are unique, and the counter is not below the
// largest.
// The nodes by id.
std::unordered_map<std::int32_t, const CFormulaNode*> CheckLinks(const CFormulaTree& tree,
                                                                 bool laidOut) {
    std::unordered_map<std::int32_t, const CFormulaNode*> ids;
    std::int32_t largest = 0;
    std::vector<const CFormulaNode*> pending{tree.GetRoot()};
    Require(pending.back() && !pending.back()->GetParent(), "the root has no parent");
    while (!pending.empty()) {
        const CFormulaNode* node = pending.back();
        pending.pop_back();
        Require(node->GetTree() == &tree && node->GetFormulaKey() == tree.GetKey(),
                "every node belongs to its tree");
        Require(ids.emplace(node->GetNodeId(), node).second, "node ids are unique");
        largest = std::max(largest, node->GetNodeId());
        std::int32_t flat = 0;
        for (const auto& row : node->GetRows()) {
            Require(row->GetOwner() == node, "a row's owner is its node");
            for (std::int32_t i = 0; i < row->GetCount(); ++i, ++flat) {
                const CFormulaNode* child = row->GetAt(i);
                Require(child->GetParent() == node && child->GetParentId() == node->GetNodeId(),
                        "a child's parent and parent id are its row's owner's");
                Require(!laidOut || child->GetIndexInParent() == flat,
                        "a child's index is its place");
                pending.push_back(child);
            }
        }
    }
    Require(tree.GetNodeIdCounter() >= largest, "the id counter is not below the largest id");
    return ids;
}

// The layout in pre-order: each node's row counts, then its subtree and own
// rectangles. Two are equal when the nodes stand in the same places with
// the same rectangles; a result's display is made anew at every layout, with
// new ids in the same places, so ids take no part.
std::vector<std::int64_t> LayoutOf(const CFormulaNode& root) {
    std::vector<std::int64_t> out;
    std::vector<const CFormulaNode*> pending{&root};
    while (!pending.empty()) {
        const CFormulaNode* node = pending.back();
        pending.pop_back();
        const NodeRowList& rows = node->GetRows();
        out.push_back(rows.GetCount());
        for (const LayoutBox& rect : {node->GetSubtreeRect(), node->GetOwnRect()})
            out.insert(out.end(),
                       {rect.left.Raw(), rect.top.Raw(), rect.right.Raw(), rect.bottom.Raw()});
        for (std::int32_t r = rows.GetCount() - 1; r >= 0; --r) {
            const NodeRow& row = *rows.GetAt(r);
            out.push_back(row.GetCount());
            for (std::int32_t i = row.GetCount() - 1; i >= 0; --i)
                pending.push_back(row.GetAt(i));
        }
    }
    return out;
}

// The stops of the formula: each on a node of it; the chain the arrow keys
// follow has one start, links both ways, stays within the list and meets
// each linked stop once (a row beside the chain points out to its
// neighbours without their pointing back).
void CheckCaretStops(const std::unordered_map<std::int32_t, const CFormulaNode*>& nodes,
                     const CaretStopList& stops) {
    std::unordered_set<const CaretStop*> members;
    for (std::int32_t i = 0; i < stops.GetCount(); ++i) {
        const CaretStop* stop = stops.GetAt(i);
        const auto found = stop->GetNode() ? nodes.find(stop->GetNode()->GetNodeId()) : nodes.end();
        Require(found != nodes.end() && found->second == stop->GetNode(),
                "every stop is on a node of the formula");
        members.insert(stop);
    }
    const CaretStop* head = nullptr;
    for (const CaretStop* stop : members) {
        Require((!stop->GetNext() || members.count(stop->GetNext())) &&
                    (!stop->GetPrev() || members.count(stop->GetPrev())),
                "the stops link within the list");
        if (!stop->GetPrev() && (!stop->GetNext() || stop->GetNext()->GetPrev() == stop)) {
            Require(!head, "the caret chain has one start");
            head = stop;
        }
    }
    Require(members.empty() || head, "the caret chain has a start");
    std::unordered_set<const CaretStop*> visited;
    for (const CaretStop* stop = head; stop; stop = stop->GetNext()) {
        Require(visited.insert(stop).second, "the caret chain meets each stop once");
        Require(!stop->GetNext() || stop->GetNext()->GetPrev() == stop,
                "the caret chain links both ways");
    }
    for (const CaretStop* stop : members) {
        const bool linked = (stop->GetPrev() && stop->GetPrev()->GetNext() == stop) ||
                            (stop->GetNext() && stop->GetNext()->GetPrev() == stop);
        Require(!linked || visited.count(stop), "every linked stop is on the chain");
    }
}

ParserString EngineText(const CFormulaTree& tree) {
    ParserString out;
    const NodeRow* row = tree.GetRoot()->GetRows().GetAt(0);
    for (std::int32_t i = 0; row && i < row->GetCount(); ++i)
        AppendEngineText(*row->GetAt(i), &out, &i);
    return out;
}

std::u16string DisplayText(const CFormulaTree& tree) {
    std::u16string out;
    std::int32_t index = 0;
    AppendDisplayText(*tree.GetRoot(), &out, &index);
    return out;
}

}  // namespace
}  // namespace tq::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tq;
    using namespace tq::fuzz;
    Environment& env = Env();
    const std::vector<Field> fields = ReadFields(data, size);
    const std::u16string line = LineOf(fields[0]);

    FormsScope forms(env);
    for (std::size_t i = 1; i < fields.size() && i <= 16; ++i)
        if (!fields[i].text.empty())
            forms.Give(static_cast<std::uint8_t>(fields[i].text[0]),
                       std::u16string_view(fields[i].text).substr(1));

    Formula formula(env.host);
    CFormulaTree& tree = formula.Tree();
    const CFormulaNode* before = tree.GetRoot();
    const std::unique_ptr<CFormulaNode> copyBefore = before->Clone(&tree);
    const std::int32_t code = tree.SetFromText(line);
    if (code != 0) {
        // Refused for its size or depth only, the formula as it was.
        if (code != err::kLineTooLong && code != err::kLineTooDeep)
            std::fprintf(stderr, "refused with code %d\n", code);
        Require(code == err::kLineTooLong || code == err::kLineTooDeep,
                "a line is refused for its size or depth only");
        Require(tree.GetRoot() == before && Equal(before, copyBefore.get()),
                "a refused line leaves the formula");
        return 0;
    }
    CheckShape(tree, "the conversion passes the shape check");
    CheckLinks(tree, false);

    // The same line converts to the same formula, whatever stood before.
    const std::unique_ptr<CFormulaNode> converted = tree.GetRoot()->Clone(&tree);
    Require(tree.SetFromText(line) == 0 && Equal(tree.GetRoot(), converted.get()),
            "the line converts the same way again");

    formula.LayoutAtStart();
    CheckShape(tree, "the laid-out formula passes the shape check");
    CheckLinks(tree, true);
    const std::vector<std::int64_t> laidOut = LayoutOf(*tree.GetRoot());
    tree.Relayout(RelayoutReason::Layout);
    const std::vector<std::int64_t> again = LayoutOf(*tree.GetRoot());
    if (again != laidOut) {
        const auto [at, _] =
            std::mismatch(laidOut.begin(), laidOut.end(), again.begin(), again.end());
        std::fprintf(stderr, "the layouts part at entry %td of %zu\n", at - laidOut.begin(),
                     laidOut.size());
    }
    Require(again == laidOut, "a second layout moves nothing");
    // The results' displays were made anew, with new ids.
    const auto nodes = CheckLinks(tree, true);

    const ParserString engineText = EngineText(tree);
    for (std::int32_t i = 0; i < engineText.GetLength(); ++i) {
        const std::int32_t source = engineText.GetSource(i);
        Require(source == 0 || nodes.count(source),
                "the engine text comes from the formula's nodes");
    }
    const std::u16string displayText = DisplayText(tree);
    if (const CaretStopList* stops = env.host.caret.FindStopList(kKey))
        CheckCaretStops(nodes, *stops);

    const std::unique_ptr<CFormulaTree> clone = tree.Clone();
    Require(Equal(clone->GetRoot(), tree.GetRoot()), "the clone equals the formula");
    Require(CheckFormulaShape(clone->GetRoot(), clone.get()).IsSound(),
            "the clone passes the shape check");
    Require(EngineText(*clone) == engineText && DisplayText(*clone) == displayText,
            "the clone gives the same texts");
    return 0;
}
