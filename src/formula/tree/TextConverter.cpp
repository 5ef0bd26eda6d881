#include "formula/tree/TextConverter.h"

#include <utility>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRow.h"
#include "formula/nodes/NodeTree.h"

namespace tq {

namespace {

// The row of its parent that holds a node just put there (at its end, but
// for a kind that fills a slot in place).
NodeRow* RowHolding(const CFormulaNode& node) {
    CFormulaNode* parent = node.GetParent();
    if (!parent)
        return nullptr;
    for (const auto& row : parent->GetRows())
        if (row->GetCount() > 0 && row->GetAt(row->GetCount() - 1) == &node)
            return row.get();
    return parent->GetRows().FindRowOf(&node);
}

// A line of text the way the engine groups it: bracket depth and where a
// sum's sign, a product's sign and a list's separator stand.
bool IsOpening(char16_t c) {
    return c == u'(' || c == u'[';
}
bool IsClosing(char16_t c) {
    return c == u')' || c == u']';
}

// A '+' or '-' that joins two terms: not a sign in front of an operand and
// not the sign of a number's exponent (2e-9).
bool IsSumSign(const std::u16string& text, std::int32_t at, std::int32_t begin) {
    const char16_t c = text[static_cast<std::size_t>(at)];
    if (c != u'+' && c != u'-')
        return false;
    std::int32_t before = at - 1;
    while (before >= begin && text[static_cast<std::size_t>(before)] == u' ')
        --before;
    if (before < begin)
        return false;
    const char16_t previous = text[static_cast<std::size_t>(before)];
    if (std::u16string_view(u"+-*/^(,;=:[").find(previous) != std::u16string_view::npos)
        return false;
    if ((previous == u'e' || previous == u'E') && before > begin) {
        const char16_t mantissa = text[static_cast<std::size_t>(before - 1)];
        if ((mantissa >= u'0' && mantissa <= u'9') || mantissa == u'.')
            return false;
    }
    return true;
}

bool EndsTerm(const std::u16string& text, std::int32_t at, std::int32_t begin) {
    const char16_t c = text[static_cast<std::size_t>(at)];
    return c == u',' || c == u';' || c == u'=' || c == u':' || IsSumSign(text, at, begin);
}

}  // namespace

TextConverter::TextConverter(NodeTree& tree, const PatternGroups& groups, std::u16string text,
                             std::int32_t maxNodes)
    : tree_(tree), groups_(groups), text_(std::move(text)), maxNodes_(maxNodes) {}

bool TextConverter::ConvertInto(NodeRow& row) {
    pending_.push_back({0, text_.Length(), NewSink({Sink::Kind::Append, &row})});
    while (!pending_.empty()) {
        const Job job = pending_.back();
        pending_.pop_back();
        if (!Convert(job)) {
            pending_.clear();
            return false;
        }
    }
    return true;
}

TextConverter::Sink* TextConverter::NewSink(Sink sink) {
    sinks_.push_back(sink);
    return &sinks_.back();
}

TextConverter::Sink* TextConverter::Effective(Sink* sink) {
    Sink* last = sink;
    while (last->refuses && last->fallback)
        last = last->fallback;
    // Shortened, so that a long chain of refusing rows is walked once.
    while (sink != last) {
        Sink* next = sink->fallback;
        sink->fallback = last;
        sink = next;
    }
    return last;
}

CFormulaNode* TextConverter::OwnerOf(const Sink& sink) const {
    switch (sink.kind) {
        case Sink::Kind::Append:
            return sink.row->GetOwner();
        case Sink::Kind::IntoNode:
            return sink.node;
        case Sink::Kind::BeforeNode:
            return sink.node->GetParent();
    }
    return nullptr;
}

std::int32_t TextConverter::LevelOf(const Sink& sink) const {
    switch (sink.kind) {
        case Sink::Kind::Append:
            return sink.row->GetOwner() ? sink.row->GetOwner()->GetSizeLevel() : 0;
        case Sink::Kind::IntoNode:
            return sink.node->GetChildSizeLevel(sink.number);
        case Sink::Kind::BeforeNode:
            return sink.node->GetSizeLevel();
    }
    return 0;
}

std::unique_ptr<CFormulaNode> TextConverter::Make(FormulaNodeType type, const Sink& sink) {
    if (made_ >= maxNodes_)
        return nullptr;
    ++made_;
    return tree_.CreateNode(OwnerOf(sink), type, LevelOf(sink));
}

NodeRow* TextConverter::Put(Sink* sink, std::unique_ptr<CFormulaNode> node, bool emptySlot) {
    if (emptySlot && Effective(sink) != sink)
        return nullptr;
    while (node) {
        Sink* target = Effective(sink);
        const std::int32_t level = LevelOf(*target);
        if (node->GetSizeLevel() != level)
            node->SetSizeLevel(level);
        switch (target->kind) {
            case Sink::Kind::Append:
                target->row->Append(std::move(node));
                return target->row;
            case Sink::Kind::BeforeNode: {
                // The node stands near the end: only the structures whose
                // text before them is being converted follow it.
                NodeRow* row = target->row;
                std::int32_t at = row->GetCount();
                while (at > 0 && row->GetAt(at - 1) != target->node)
                    --at;
                row->InsertAt(std::move(node), at > 0 ? at - 1 : row->GetCount());
                return row;
            }
            case Sink::Kind::IntoNode: {
                const CFormulaNode& placed = *node;
                node = target->node->InsertIntoRow(target->number, std::move(node));
                if (!node)
                    return RowHolding(placed);
                // A row the kind lacks: the text stays beside the node.
                target->refuses = true;
                if (!target->fallback || emptySlot)
                    return nullptr;
                break;
            }
        }
    }
    return nullptr;
}

bool TextConverter::Convert(const Job& job) {
    Sink* sink = job.sink;
    if (job.closeBracket || job.begin == job.end) {
        // An empty text is an empty slot.
        std::unique_ptr<CFormulaNode> node = Make(
            job.closeBracket ? NODE_TYPE_CLOSE_BRACE : NODE_TYPE_EDIT_STRING, *Effective(sink));
        if (!node)
            return false;
        Put(sink, std::move(node), !job.closeBracket);
        return true;
    }
    // A definition's sign splits the line first. An infix form comes before
    // the closed forms, so that a closed form beside it (2/pow(10, 9))
    // becomes its operand instead of leaving it an empty slot.
    enum class Pass { Definitions, Infix, Rest };
    std::int32_t span[2] = {-1, -1};
    for (const Pass pass : {Pass::Definitions, Pass::Infix, Pass::Rest})
        for (const auto& group : groups_)
            for (const TextPattern& pattern : group) {
                const Pass of = pattern.IsDefinition() ? Pass::Definitions
                                : pattern.IsInfix()    ? Pass::Infix
                                                       : Pass::Rest;
                if (of != pass || text_.Match(pattern, job.begin, job.end, span, &arguments_) < 0)
                    continue;
                if (pass == Pass::Infix)
                    return ConvertInfix(job, pattern, span);
                return ConvertByPattern(job, pattern, span, arguments_);
            }

    const std::int32_t bracket = text_.FirstBracket(job.begin, job.end);
    if (bracket < 0)
        return PutWords(job.begin, job.end, sink);
    // Pushed last first: they run in the order of the text.
    if (text_.Text()[static_cast<std::size_t>(bracket)] == u')') {
        if (bracket + 1 < job.end)
            pending_.push_back({bracket + 1, job.end, sink});
        pending_.push_back({bracket, bracket, sink, true});
        pending_.push_back({job.begin, bracket, sink});
        return true;
    }
    if (!PutWords(job.begin, bracket, sink))
        return false;
    const std::int32_t close = text_.ClosingBracket(bracket, job.end);
    if (bracket == job.begin && close == job.end - 1 && IsGroupedFraction(bracket)) {
        pending_.push_back({bracket + 1, close, sink});
        return true;
    }
    std::unique_ptr<CFormulaNode> open = Make(NODE_TYPE_OPEN_BRACE, *Effective(sink));
    if (!open)
        return false;
    Put(sink, std::move(open));
    if (close >= 0) {
        if (close + 1 < job.end)
            pending_.push_back({close + 1, job.end, sink});
        pending_.push_back({close, close, sink, true});
    }
    pending_.push_back({bracket + 1, close >= 0 ? close : job.end, sink});
    return true;
}

bool TextConverter::ConvertByPattern(const Job& job, const TextPattern& pattern,
                                     const std::int32_t span[2],
                                     const std::vector<ArgumentSpan>& arguments) {
    if (made_ >= maxNodes_)
        return false;
    std::unique_ptr<CFormulaNode> node = Make(pattern.kind, *Effective(job.sink));
    if (!node)  // a kind the factory does not make: the text stays text
        return PutWords(job.begin, job.end, job.sink);
    node->AddDefaultParts();
    CFormulaNode* made = node.get();
    // The node goes first, so that what it refuses can stand beside it.
    NodeRow* landed = Put(job.sink, std::move(node));
    if (!landed)
        return true;
    Sink* before = NewSink({Sink::Kind::BeforeNode, landed, made});
    auto into = [&](std::int32_t row, Sink* fallback) {
        return NewSink({Sink::Kind::IntoNode, nullptr, made, row, fallback});
    };
    if (pattern.rowAtEnd >= 0)
        pending_.push_back({span[1], job.end, into(pattern.rowAtEnd, job.sink)});
    else if (span[1] < job.end)
        pending_.push_back({span[1], job.end, job.sink});
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument)
        pending_.push_back({argument->start, argument->end, into(argument->row, job.sink)});
    if (pattern.rowAtStart >= 0)
        pending_.push_back({job.begin, span[0], into(pattern.rowAtStart, before)});
    else if (span[0] > job.begin)
        pending_.push_back({job.begin, span[0], before});
    return true;
}

const TextConverter::TermScan& TextConverter::ScanTerm(const Job& job, const std::u16string& sign,
                                                       const std::int32_t span[2]) {
    // A chain a/b/c/d converts one sign per job, each job the left operand
    // of the one before, with the term's start: its signs are found once,
    // else the chain's time grows with its square.
    if (term_.begin == job.begin && term_.sign == sign && job.end <= term_.end &&
        span[0] >= job.begin && span[1] <= job.end)
        return term_;
    const std::u16string& text = text_.Text();
    const auto length = static_cast<std::int32_t>(sign.size());
    term_ = {job.begin, job.end, sign, {}};
    std::int32_t depth = 0;
    for (std::int32_t at = job.begin; at < job.end; ++at) {
        const char16_t c = text[static_cast<std::size_t>(at)];
        if (IsOpening(c))
            ++depth;
        else if (IsClosing(c))
            --depth;
        if (depth != 0 || IsClosing(c))
            continue;
        if (EndsTerm(text, at, job.begin)) {
            if (at < span[0]) {
                term_.begin = at + 1;
                term_.signs.clear();
            } else if (at >= span[1]) {
                term_.end = at;
                break;
            }
        } else if (at + length <= job.end &&
                   text.compare(static_cast<std::size_t>(at), static_cast<std::size_t>(length),
                                sign) == 0) {
            term_.signs.push_back(at);
            at += length - 1;
        }
    }
    return term_;
}

bool TextConverter::ConvertInfix(const Job& job, const TextPattern& pattern,
                                 const std::int32_t span[2]) {
    // a*b/c*d is ((a*b)/c)*d to the engine: the form takes the factors
    // before it back to the term's start and the one factor after it, and
    // of several in one term the last (a/b/c is (a/b)/c).
    const std::u16string& text = text_.Text();
    const std::u16string& sign = pattern.pieces.front().text;
    const auto length = static_cast<std::int32_t>(sign.size());
    const TermScan& term = ScanTerm(job, sign, span);
    const std::int32_t termBegin = term.begin;
    // Within a term scanned before (the left operand of its last sign is
    // this job), the job's end closes the term.
    const std::int32_t termEnd = std::min(term.end, job.end);
    const auto lastSign = std::upper_bound(term.signs.begin(), term.signs.end(), termEnd - length);
    const std::int32_t last = lastSign == term.signs.begin() ? -1 : *std::prev(lastSign);
    if (last < termBegin) {  // bracketed otherwise than the matcher saw it
        return ConvertByPattern(job, pattern, span, {});
    }
    // The operand after the sign ends at the next product's or quotient's sign.
    std::int32_t operandEnd = termEnd;
    std::int32_t depth = 0;
    for (std::int32_t at = last + length; at < termEnd; ++at) {
        const char16_t c = text[static_cast<std::size_t>(at)];
        if (IsOpening(c))
            ++depth;
        else if (IsClosing(c))
            --depth;
        else if (depth == 0 && (c == u'*' || c == u'/' || c == sign.front())) {
            operandEnd = at;
            break;
        }
    }
    if (termBegin == job.begin && operandEnd == job.end) {
        const std::int32_t own[2] = {last, last + length};
        return ConvertByPattern(job, pattern, own, {});
    }
    // Pushed last first: they run in the order of the text. A sum's sign
    // right after the operand goes alone, so that the rest does not read
    // it as the sign of its first operand.
    std::int32_t rest = operandEnd;
    if (rest == termEnd && rest < job.end && IsSumSign(text, rest, job.begin))
        ++rest;
    if (rest < job.end)
        pending_.push_back({rest, job.end, job.sink});
    if (rest > operandEnd)
        pending_.push_back({operandEnd, rest, job.sink});
    pending_.push_back({termBegin, operandEnd, job.sink});
    if (termBegin > job.begin)
        pending_.push_back({job.begin, termBegin, job.sink});
    return true;
}

bool TextConverter::IsGroupedFraction(std::int32_t open) const {
    // A fraction's bar groups it: its brackets after a product's sign
    // (a*(b/c)) only keep the engine from regrouping it, and go.
    const std::u16string& text = text_.Text();
    if (open == 0 || text[static_cast<std::size_t>(open - 1)] != u'*')
        return false;
    const std::int32_t close = text_.ClosingBracket(open, text_.Length());
    std::int32_t depth = 0;
    std::int32_t bars = 0;
    for (std::int32_t at = open + 1; at < close; ++at) {
        const char16_t c = text[static_cast<std::size_t>(at)];
        if (IsOpening(c))
            ++depth;
        else if (IsClosing(c))
            --depth;
        else if (depth == 0 && c == u'/')
            ++bars;
        else if (depth == 0 &&
                 std::u16string_view(u"+-*^,;=:").find(c) != std::u16string_view::npos)
            return false;
    }
    return bars == 1 && text[static_cast<std::size_t>(open + 1)] != u'/' &&
           text[static_cast<std::size_t>(close - 1)] != u'/';
}

bool TextConverter::PutWords(std::int32_t begin, std::int32_t end, Sink* sink) {
    const std::u16string& text = text_.Text();
    std::int32_t at = begin;
    while (at < end) {
        while (at < end && text[static_cast<std::size_t>(at)] == u' ')
            ++at;
        std::int32_t stop = at;
        while (stop < end && text[static_cast<std::size_t>(stop)] != u' ')
            ++stop;
        if (stop == at)
            break;
        std::unique_ptr<CFormulaNode> word = Make(NODE_TYPE_EDIT_STRING, *Effective(sink));
        if (!word)
            return false;
        word->SetText(
            text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(stop - at)));
        Put(sink, std::move(word));
        at = stop;
    }
    return true;
}

}  // namespace tq
