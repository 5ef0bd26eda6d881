#include "formula/document/FormulaSkim.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <cstring>
#include <memory>

#include "formula/document/ArchiveClasses.h"
#include "formula/document/ArchiveInput.h"
#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRowList.h"
#include "formula/nodes/NodeShape.h"
#include "formula/tree/FormulaShape.h"
#include "formula/tree/NodeKinds.h"
#include "numbers/Real.h"

namespace tq {

namespace {

// The reader's smallest bodies, so that its counts fail where the reader's do.
constexpr std::size_t kMinChildBytes = 8;
constexpr std::size_t kMinRowBytes = 4;
// A node's class, preamble, id and construct data: fewer than any node and
// what follows it in a formula take (its body's row count and text, its
// edit flags or the formula's end).
constexpr std::size_t kMinNodeBytes = 18;
// Parts of a body before its node base (the archive's deepest chain is two).
constexpr std::size_t kMaxBodyParts = 4;
// The most marks a node takes before its children: its class and id, its
// formula's id, and each body part's class and id.
constexpr std::size_t kNodeMarks = 3 + 2 * kMaxBodyParts;
// A result's records' classes.
constexpr std::size_t kRecordMarks = 4;

// What normalising does to a kind, as far as the skim follows it. Every
// kind not named here is left to the reader.
enum class Rule : std::uint8_t {
    Refused,
    // Rows restructured element by element, nothing else.
    Plain,
    // An editable text: a placeholder's text becomes one blank.
    Text,
    // A read-only text: an empty one becomes one blank.
    String,
    // Every row gets a placeholder when empty.
    Filled,
    // Filled, the index's elements one size smaller.
    NthRoot,
    // Filled, a base of several elements bracketed, the script's elements
    // one size smaller.
    Scripted,
    // Filled, an argument of several elements bracketed.
    Factorial,
    Open,
    Close,
    // Filled, and bracketed unless alone in its row.
    Assignment,
    Equation,
    ResultsList,
    // Its shown value made anew from the engine.
    Result,
    IntegerResult,
};

constexpr std::size_t kTypeSlots = 64;
constexpr std::size_t kMaxRows = 4;
using TypeSet = std::bitset<kTypeSlots>;

struct RowRule {
    std::int32_t minCount = 0;
    std::int32_t maxCount = 0;
    TypeSet allowed;
    // Its elements one size below the node's.
    bool smaller = false;
};

struct KindRule {
    Rule rule = Rule::Refused;
    std::int32_t rowCount = 0;
    std::array<RowRule, kMaxRows> rows{};
};

Rule RuleOf(FormulaNodeType type) {
    switch (type) {
        case NODE_TYPE_ROOT:
        case NODE_TYPE_ROW:
        case NODE_TYPE_SYMBOL:
        case NODE_TYPE_PLUS:
        case NODE_TYPE_MINUS:
        case NODE_TYPE_MULTIPLICATION:
        case NODE_TYPE_COMMA:
        case NODE_TYPE_COLLECTION:
            return Rule::Plain;
        case NODE_TYPE_EDIT_STRING:
        case NODE_TYPE_TEXT_STRING:
            return Rule::Text;
        case NODE_TYPE_STRING:
            return Rule::String;
        case NODE_TYPE_DIVISION:
        case NODE_TYPE_SQUARE_ROOT:
        case NODE_TYPE_MODULUS:
            return Rule::Filled;
        case NODE_TYPE_NTH_ROOT:
            return Rule::NthRoot;
        case NODE_TYPE_POWER_TO:
        case NODE_TYPE_SUBSCRIPT:
            return Rule::Scripted;
        case NODE_TYPE_FACTORIAL:
            return Rule::Factorial;
        case NODE_TYPE_OPEN_BRACE:
            return Rule::Open;
        case NODE_TYPE_CLOSE_BRACE:
            return Rule::Close;
        case NODE_TYPE_ASSIGNMENT:
            return Rule::Assignment;
        case NODE_TYPE_EQUATION:
            return Rule::Equation;
        case NODE_TYPE_RESULTS_UNIFICATION:
            return Rule::ResultsList;
        case NODE_TYPE_REAL_NUMBER_TYPE:
        case NODE_TYPE_RATIONAL_NUMBER_TYPE:
        case NODE_TYPE_COMPLEX_NUMBER_TYPE:
        case NODE_TYPE_AUTO_ADVANCE:
            return Rule::Result;
        case NODE_TYPE_INTEGER_NUMBER_TYPE:
            return Rule::IntegerResult;
        default:
            return Rule::Refused;
    }
}

// The kinds' shapes as their own nodes state them, read once.
class RuleTable {
public:
    RuleTable() {
        TypeSet anyElement;
        for (const NodeKind& kind : NodeKinds())
            if (Fits(kind.type) && !HeldOnlyByItsKind(kind.type))
                anyElement.set(static_cast<std::size_t>(kind.type));
        for (const NodeKind& kind : NodeKinds()) {
            const Rule rule = RuleOf(kind.type);
            if (rule == Rule::Refused || !Fits(kind.type))
                continue;
            const std::unique_ptr<CFormulaNode> made = kind.makeIn(nullptr, 0);
            const NodeShape& shape = made->GetShape();
            // A kind whose node is made with other rows than its shape names
            // would write back rows the archive did not hold.
            if (shape.rows.size() > kMaxRows ||
                made->GetRows().GetCount() != static_cast<std::int32_t>(shape.rows.size()))
                continue;
            KindRule& entry = kinds_[static_cast<std::size_t>(kind.type)];
            entry.rowCount = static_cast<std::int32_t>(shape.rows.size());
            for (std::size_t r = 0; r < shape.rows.size(); ++r) {
                RowRule& row = entry.rows[r];
                row.minCount = shape.rows[r].minCount;
                row.maxCount = shape.rows[r].maxCount;
                row.allowed = shape.rows[r].allowed.empty() ? anyElement : TypeSet{};
                for (FormulaNodeType allowed : shape.rows[r].allowed)
                    if (Fits(allowed))
                        row.allowed.set(static_cast<std::size_t>(allowed));
            }
            entry.rule = rule;
            entry.rows[0].smaller = rule == Rule::NthRoot;
            entry.rows[1].smaller = rule == Rule::Scripted;
        }
        for (std::size_t c = 0; c < nodeRules_.size(); ++c) {
            const FormulaNodeType type = classes_[c].nodeType;
            if (type != NODE_TYPE_NONE && Of(type).rule != Rule::Refused)
                nodeRules_[c] = &Of(type);
        }
    }

    // The archive's class of that id, which must be one of the table's.
    const ArchiveClassInfo& Class(ArchiveClass id) const {
        return classes_[static_cast<std::size_t>(id)];
    }

    const KindRule& Of(FormulaNodeType type) const {
        return Fits(type) ? kinds_[static_cast<std::size_t>(type)] : kinds_[0];
    }

    // The rule of the nodes of the class a stream names by `id`; null for
    // an id outside the stream's, a class of no node or a kind refused.
    const KindRule* NodeRule(std::int16_t id) const {
        return static_cast<std::uint16_t>(id) < nodeRules_.size()
                   ? nodeRules_[static_cast<std::size_t>(id)]
                   : nullptr;
    }

private:
    static bool Fits(FormulaNodeType type) {
        return type > 0 && static_cast<std::size_t>(type) < kTypeSlots;
    }
    std::array<KindRule, kTypeSlots> kinds_{};
    std::span<const ArchiveClassInfo> classes_ = ArchiveClasses();
    std::array<const KindRule*, kStreamClassCount> nodeRules_{};
};

const RuleTable& Rules() {
    static const RuleTable table;
    return table;
}

struct EditFlags {
    bool editable = false;
    bool deletable = false;
};

// What a node's parent needs to know of it.
struct Skimmed {
    FormulaNodeType type = NODE_TYPE_NONE;
    std::int32_t level = 0;
    // An editable text "~", not a placeholder: a result waiting for its value.
    bool pending = false;
    // A collection: shows nothing, or one pending text at `shownLevel`.
    bool showsNothing = false;
    bool showsPending = false;
    std::int32_t shownLevel = 0;
    // The text shown open to typing or deleting.
    bool shownOpen = false;
};

// The marks of a formula as it is read, at their offsets in the fragment: a
// usual formula's stay in place, in room that is not cleared first; a sum of
// a hundred terms takes the heap once or twice.
class MarkBuffer {
public:
    using Mark = ArchiveFragment::Mark;

    MarkBuffer() = default;
    MarkBuffer(const MarkBuffer&) = delete;
    MarkBuffer& operator=(const MarkBuffer&) = delete;

    // Room for `count` more marks: a node makes it once for the marks it
    // pushes before its children's.
    void Reserve(std::size_t count) {
        if (static_cast<std::size_t>(end_ - next_) < count)
            Grow(count);
    }
    // Within the room reserved.
    void Push(std::uint32_t offset, ArchiveClass introduced) { *next_++ = {offset, introduced}; }
    std::span<Mark> Marks() { return {data_, static_cast<std::size_t>(next_ - data_)}; }

private:
    [[gnu::cold]] void Grow(std::size_t count) {
        const auto size = static_cast<std::size_t>(next_ - data_);
        const std::size_t capacity =
            std::max(2 * static_cast<std::size_t>(end_ - data_), size + count);
        auto larger = std::make_unique_for_overwrite<Mark[]>(capacity);
        std::copy(data_, next_, larger.get());
        heap_ = std::move(larger);
        data_ = heap_.get();
        next_ = data_ + size;
        end_ = data_ + capacity;
    }

    static constexpr std::size_t kInline = 192;
    std::array<Mark, kInline> inline_;
    std::unique_ptr<Mark[]> heap_;
    Mark* data_ = inline_.data();
    Mark* next_ = data_;
    Mark* end_ = data_ + kInline;
};

// Reads the formula's bytes itself, as the archive's reader would, and
// hands the archive only the outcome: any byte it is unsure of (the data
// ending early among them) ends the skim without a fragment.
class FormulaSkimmer {
public:
    FormulaSkimmer(ArchiveInput& in, FragmentRoom* room)
        : in_(in),
          room_(room),
          rules_(Rules()),
          begin_(in.Rest().data()),
          end_(begin_ + in.Rest().size()),
          at_(begin_),
          base_(in.NextObjectId()),
          nextId_(base_) {}

    std::optional<ArchiveFragment> Formula() {
        Introduce(ArchiveClass::FormulaTree);
        formulaId_ = nextId_;
        NewId();
        Skimmed root;
        if (!Pointer(1, 0, ArchiveClass::Root, root) || !ok_)
            return std::nullopt;
        ArchiveFragment fragment = Fragment();
        in_.PassOver(Read(), introduced_, nextId_);
        return fragment;
    }

private:
    // The bytes read so far, and those left.
    std::size_t Read() const { return static_cast<std::size_t>(at_ - begin_); }
    std::size_t Left() const { return static_cast<std::size_t>(end_ - at_); }
    // The primitives: a shortfall reads as zero and fails the skim.
    bool Has(std::size_t count) {
        if (Left() >= count)
            return true;
        ok_ = false;
        return false;
    }
    std::uint8_t U8() { return Has(1) ? *at_++ : 0; }
    static std::int16_t Load16(const std::uint8_t* from) {
        return static_cast<std::int16_t>(from[0] | (from[1] << 8));
    }
    static std::uint32_t Load32(const std::uint8_t* from) {
        std::uint32_t value = 0;
        std::memcpy(&value, from, 4);
        if constexpr (std::endian::native == std::endian::big)
            value = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) |
                    (value << 24);
        return value;
    }
    static void Store32(std::uint8_t* to, std::uint32_t value) {
        if constexpr (std::endian::native == std::endian::big)
            value = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) |
                    (value << 24);
        std::memcpy(to, &value, 4);
    }
    std::uint32_t U32() {
        if (!Has(4))
            return 0;
        const std::uint32_t value = Load32(at_);
        at_ += 4;
        return value;
    }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    bool Flag() {
        const std::uint8_t value = U8();
        ok_ = ok_ && value <= 1;
        return value == 1;
    }
    // An element's flags, open to typing and to deleting, after one check.
    EditFlags Flags() {
        if (!Has(2))
            return {};
        const std::uint8_t editable = at_[0];
        const std::uint8_t deletable = at_[1];
        at_ += 2;
        ok_ = ok_ && (editable | deletable) <= 1;
        return {editable == 1, deletable == 1};
    }
    // ArchiveInput::Count's bound.
    std::int32_t Count(std::size_t itemBytes) {
        const std::int32_t count = I32();
        if (count < 0 || static_cast<std::size_t>(count) > Left() / itemBytes) {
            ok_ = false;
            return 0;
        }
        return count;
    }
    // A text's length and units, passed over; its one unit, or a unit no
    // text has where it has another length.
    char16_t Text() {
        const std::uint32_t length = U32();
        if (!Has(std::size_t{length} * 2))
            return u'\xFFFF';
        const char16_t first = length == 1 ? static_cast<char16_t>(at_[0] | (at_[1] << 8))
                                           : (length == 0 ? u'\0' : u'\xFFFF');
        at_ += std::size_t{length} * 2;
        return first;
    }

    // The fragment marks where the class first appears in it; the preamble,
    // if the archive reads one here, stays out.
    void Introduce(ArchiveClass id) {
        if (!seen_[static_cast<std::size_t>(id)])
            IntroduceFirst(id);
    }
    void IntroduceFirst(ArchiveClass id) {
        seen_[static_cast<std::size_t>(id)] = true;
        MarkHere(id);
        if (!in_.IsIntroduced(id))
            Preamble(id);
    }
    // Only the archive's first formula to hold the class reads it.
    [[gnu::cold]] void Preamble(ArchiveClass id) {
        introduced_[static_cast<std::size_t>(id)] = true;
        preambles_.push_back(static_cast<std::uint32_t>(Read()));
        const std::uint8_t tracked = U8();
        const std::uint8_t version = U8();
        ok_ = ok_ && tracked == (rules_.Class(id).tracked ? 1 : 0) && version == 0;
    }
    // A mark at the next byte read, at its offset in the bytes read until
    // the fragment is made (Fragment).
    void MarkHere(ArchiveClass introduced) {
        marks_.Push(static_cast<std::uint32_t>(Read()), introduced);
    }
    void MarkId() { MarkHere(ArchiveClass::None); }
    void NewId() {
        MarkId();
        ok_ = ok_ && U32() == nextId_;
        ++nextId_;
    }

    // The bytes read with the preambles left out and the ids counted from
    // the fragment's first object; the marks were taken where they fall.
    ArchiveFragment Fragment() {
        const std::span<MarkBuffer::Mark> marks = marks_.Marks();
        if (!preambles_.empty())
            LeavePreamblesOut(marks);
        const std::size_t byteCount = Read() - 2 * preambles_.size();
        ArchiveFragment fragment = room_
                                       ? ArchiveFragment(*room_, byteCount, marks, nextId_ - base_)
                                       : ArchiveFragment(byteCount, marks, nextId_ - base_);
        std::uint8_t* const out = fragment.WritableBytes().data();
        std::uint8_t* to = out;
        std::size_t from = 0;
        for (const std::uint32_t preamble : preambles_) {
            to = std::copy(begin_ + from, begin_ + preamble, to);
            from = preamble + 2;
        }
        std::copy(begin_ + from, at_, to);
        const std::uint32_t base = base_;
        for (const MarkBuffer::Mark& mark : marks)
            if (mark.introduced == ArchiveClass::None)
                Store32(out + mark.offset, Load32(out + mark.offset) - base);
        return fragment;
    }
    // A mark after a preamble falls that much earlier in the fragment; one
    // at a preamble, where the class is introduced, stays before it.
    [[gnu::cold]] void LeavePreamblesOut(std::span<MarkBuffer::Mark> marks) const {
        std::size_t before = 0;
        for (MarkBuffer::Mark& mark : marks) {
            while (before < preambles_.size() && preambles_[before] < mark.offset)
                ++before;
            mark.offset -= static_cast<std::uint32_t>(2 * before);
        }
    }

    bool Pointer(std::int32_t depth, std::int32_t parentLevel, ArchiveClass expected,
                 Skimmed& node) {
        // Every node of a formula that reads is followed by at least this
        // many bytes from its first: the header below is read unchecked.
        if (!ok_ || depth > kMaxFormulaDepth || Left() < kMinNodeBytes)
            return false;
        const std::int16_t id = Load16(at_);
        at_ += 2;
        const KindRule* kind = rules_.NodeRule(id);
        if (!kind)
            return false;
        const ArchiveClassInfo* info = &rules_.Class(ArchiveClass{id});
        if (expected != ArchiveClass::None && info->id != expected)
            return false;
        marks_.Reserve(kNodeMarks);
        Introduce(info->id);
        MarkId();
        const bool inSequence = Load32(at_) == nextId_++;
        at_ += 4;
        node.type = info->nodeType;
        node.level = parentLevel;
        if (info->constructData) {
            const std::int16_t formula = Load16(at_);
            at_ += 2;
            MarkId();
            const std::uint32_t formulaId = Load32(at_);
            node.level = static_cast<std::int32_t>(Load32(at_ + 4));
            at_ += 8;
            if (formula != static_cast<std::int16_t>(ArchiveClass::FormulaTree) ||
                formulaId != formulaId_ || node.level < 0 || node.level > 2)
                return false;
        }
        return inSequence && Body(*info, *kind, node, depth);
    }

    // The base parts lead a body, each with its class and id; the node base
    // comes innermost, and each part's own fields follow it, the outermost
    // part's last.
    bool Body(const ArchiveClassInfo& info, const KindRule& kind, Skimmed& node,
              std::int32_t depth) {
        std::array<BodyLayout, kMaxBodyParts> tails;
        std::size_t count = 0;
        for (const ArchiveClassInfo* part = &info; part->layout != BodyLayout::NodeBase;) {
            if (count == tails.size())
                return false;
            tails[count++] = part->layout;
            part = &rules_.Class(part->bodyBase);
            Introduce(part->id);
            NewId();
        }
        if (!NodeBase(kind, node, depth))
            return false;
        while (count > 0)
            if (!Tail(tails[--count], node))
                return false;
        return true;
    }

    // A part's own fields after its base part.
    bool Tail(BodyLayout layout, Skimmed& node) {
        switch (layout) {
            case BodyLayout::TextLeaf: {
                const bool placeholder = Flag();
                // Normalising gives a placeholder's text one blank.
                if (placeholder && text_ != TextForm::Blank)
                    return false;
                node.pending =
                    !placeholder && text_ == TextForm::Tilde && node.type == NODE_TYPE_EDIT_STRING;
                return true;
            }
            case BodyLayout::NumberType:
                return Unit();
            case BodyLayout::Result:
                return Records(node.type);
            case BodyLayout::BasePart:
                return true;
            default:
                return false;
        }
    }

    bool NodeBase(const KindRule& kind, Skimmed& node, std::int32_t depth) {
        // Fewer rows than the kind's would be written back in full.
        if (Count(kMinRowBytes) != kind.rowCount)
            return false;
        for (std::int32_t r = 0; r < kind.rowCount; ++r) {
            const RowRule& row = kind.rows[static_cast<std::size_t>(r)];
            const std::int32_t children = Count(kMinChildBytes);
            if (children < row.minCount || children > row.maxCount)
                return false;
            if (!Row(kind, row, r, children, node, depth))
                return false;
        }
        const char16_t text = Text();
        text_ = text == u'\0'  ? TextForm::Empty
                : text == u' ' ? TextForm::Blank
                : text == u'~' ? TextForm::Tilde
                               : TextForm::Other;
        // Normalising gives an empty read-only text one blank.
        return !(kind.rule == Rule::String && text_ == TextForm::Empty);
    }

    // One row of `node`, and what normalising demands of it as it stands.
    bool Row(const KindRule& kind, const RowRule& row, std::int32_t r, std::int32_t children,
             Skimmed& node, std::int32_t depth) {
        if (!CountFits(kind.rule, r, children, node))
            return false;
        for (std::int32_t i = 0; i < children; ++i) {
            Skimmed child;
            if (!Pointer(depth + 1, node.level, ArchiveClass::None, child))
                return false;
            const EditFlags flags = Flags();
            if (!ChildFits(kind.rule, row, r, children, i, child, flags, node))
                return false;
        }
        if (node.type == NODE_TYPE_COLLECTION && children == 0)
            node.showsNothing = true;
        return true;
    }

    // Whether the row holds as many elements as normalising leaves there.
    static bool CountFits(Rule rule, std::int32_t r, std::int32_t children, const Skimmed& node) {
        switch (rule) {
            case Rule::Filled:
            case Rule::NthRoot:
            case Rule::Assignment:
                if (children == 0)
                    return false;
                break;
            case Rule::Scripted:
                if (children == 0 || (r == 0 && children != 1))
                    return false;
                break;
            case Rule::Factorial:
                if (children != 1)
                    return false;
                break;
            case Rule::Equation:
                // The left side filled, the results list there.
                if (r == 0 ? children == 0 : children != 1)
                    return false;
                break;
            case Rule::Open:
                // Content, then the closing bracket.
                if (children < 2)
                    return false;
                break;
            case Rule::Close:
                // Only a matched one, which holds nothing.
                if (children != 0)
                    return false;
                break;
            case Rule::Result:
            case Rule::IntegerResult:
                if (children != 1)
                    return false;
                break;
            default:
                // Every formula written holds an element.
                if (node.type == NODE_TYPE_ROOT && children == 0)
                    return false;
                break;
        }
        return true;
    }

    // Whether element `i` of the row stands as normalising leaves it.
    static bool ChildFits(Rule rule, const RowRule& row, std::int32_t r, std::int32_t children,
                          std::int32_t i, const Skimmed& child, EditFlags flags, Skimmed& node) {
        const bool editable = flags.editable;
        const bool deletable = flags.deletable;
        const bool last = i + 1 == children;
        const auto type = static_cast<std::size_t>(child.type);
        if (!row.allowed[type])
            return false;
        // A definition or an equation not alone in its row is bracketed.
        if ((child.type == NODE_TYPE_ASSIGNMENT || child.type == NODE_TYPE_EQUATION) &&
            !(children == 1 || (rule == Rule::Open && children == 2 && i == 0)))
            return false;
        if (child.type == NODE_TYPE_CLOSE_BRACE && !(rule == Rule::Open && last))
            return false;
        // Normalising gives an index's or a script's elements the size
        // below the node's.
        if (row.smaller && child.level != (node.level < 2 ? node.level + 1 : 2))
            return false;
        switch (rule) {
            case Rule::Open:
                // A pair that normalising pairs again as it stands: the
                // content at the bracket's level.
                if (last != (child.type == NODE_TYPE_CLOSE_BRACE) || child.level != node.level)
                    return false;
                break;
            case Rule::Equation:
                if (r == 0 && children == 1 && child.type == NODE_TYPE_ASSIGNMENT)
                    return false;
                if (r == 0 && children == 1 && child.type == NODE_TYPE_EQUATION)
                    return false;
                // The list is closed to typing and deleting.
                if (r == 1 && (editable || deletable))
                    return false;
                break;
            case Rule::ResultsList:
                // Each result, and all below it, closed to typing; the
                // result and its value holder open to deleting.
                if (editable || !deletable)
                    return false;
                break;
            case Rule::Result:
                if (editable || !deletable || !child.showsPending ||
                    child.shownLevel != node.level || child.shownOpen)
                    return false;
                break;
            case Rule::IntegerResult:
                if (editable || !deletable || !child.showsNothing)
                    return false;
                break;
            case Rule::Plain:
                if (node.type == NODE_TYPE_COLLECTION && children == 1) {
                    node.showsPending = child.pending;
                    node.shownOpen = editable || deletable;
                    node.shownLevel = child.level;
                }
                break;
            default:
                break;
        }
        return true;
    }

    [[gnu::noinline]] bool Unit() {
        const std::int32_t type = I32();
        Text();
        // A unit's number texts are left to the reader.
        return type == 0;
    }

    // A record's fields, read after one check: zeros when the bytes end.
    template <std::size_t N>
    std::array<std::int32_t, N> Fields() {
        std::array<std::int32_t, N> fields{};
        if (!Has(4 * N))
            return fields;
        for (std::int32_t& field : fields) {
            field = static_cast<std::int32_t>(Load32(at_));
            at_ += 4;
        }
        return fields;
    }
    static bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
        return value >= low && value <= high;
    }
    // Each record ends in reserved fields, which a node read takes from its
    // defaults.
    bool RealRecord() {
        Introduce(ArchiveClass::RealParams);
        const auto f = Fields<6>();
        return InRange(f[0], 0, Real::kMaxDisplayCount) &&
               InRange(f[1], 0, Real::kMaxDisplayCount) && InRange(f[2], 0, 2) && f[4] == 0 &&
               f[5] == 0;
    }
    bool IntegerRecord() {
        Introduce(ArchiveClass::IntegerParams);
        const auto f = Fields<3>();
        return InRange(f[0], 0, 3) && f[1] == 0 && f[2] == 0;
    }
    bool RationalRecord() {
        Introduce(ArchiveClass::RationalParams);
        const auto f = Fields<3>();
        return InRange(f[0], 0, 1) && f[1] == 0 && f[2] == 0;
    }
    bool ComplexRecord() {
        Introduce(ArchiveClass::ComplexParams);
        const auto f = Fields<7>();
        return InRange(f[0], 0, Real::kMaxDisplayCount) &&
               InRange(f[1], 0, Real::kMaxDisplayCount) && InRange(f[2], 0, 2) &&
               InRange(f[4], 0, 2) && InRange(f[5], 1, 100) && f[6] == 0;
    }
    [[gnu::noinline]] bool Records(FormulaNodeType type) {
        marks_.Reserve(kRecordMarks);
        switch (type) {
            case NODE_TYPE_REAL_NUMBER_TYPE:
                return RealRecord();
            case NODE_TYPE_INTEGER_NUMBER_TYPE:
                return IntegerRecord();
            case NODE_TYPE_RATIONAL_NUMBER_TYPE:
                return RationalRecord();
            case NODE_TYPE_COMPLEX_NUMBER_TYPE:
                return ComplexRecord();
            default:
                return RealRecord() && IntegerRecord() && RationalRecord() && ComplexRecord();
        }
    }

    enum class TextForm : std::uint8_t { Empty, Blank, Tilde, Other };

    ArchiveInput& in_;
    FragmentRoom* room_;
    const RuleTable& rules_;
    // The bytes from the formula's first on, and the next to read.
    const std::uint8_t* begin_;
    const std::uint8_t* end_;
    const std::uint8_t* at_;
    // Whether every byte read so far is one the skim is sure of.
    bool ok_ = true;
    // The archive's id of the fragment's first object, and the next id.
    std::uint32_t base_;
    std::uint32_t nextId_;
    std::uint32_t formulaId_ = 0;
    // The classes seen in the formula, and those of them whose preambles
    // were read.
    std::bitset<kArchiveClassCount> seen_;
    std::bitset<kArchiveClassCount> introduced_;
    // Where the fragment differs from the bytes read.
    MarkBuffer marks_;
    // Where the preambles read start, each two bytes.
    boost::container::small_vector<std::uint32_t, 16> preambles_;
    // The text of the node base body read last.
    TextForm text_ = TextForm::Empty;
};

}  // namespace

std::optional<ArchiveFragment> SkimFormula(ArchiveInput& in, FragmentRoom* room) {
    return FormulaSkimmer(in, room).Formula();
}

}  // namespace tq
