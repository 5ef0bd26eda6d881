/*
 * Cuts each input form of the catalogue at its placeholders into literal pieces and finds those
 * pieces, in order, in a line of text. BuildPatternGroups turns the symbols into patterns and
 * fixes their order, which matters because the converter takes the first pattern that matches
 * within a pass. PatternText reads its text once for bracket depths and pairs, and keeps the
 * places of each piece it is asked for. Matches on any stretch of that text then share these
 * tables and need only binary searches. Depth is what keeps a separator inside a nested bracket
 * from ending an outer argument.
 */
#include "formula/tree/TextPatterns.h"

#include <algorithm>

#include "catalogue/NodeSymbol.h"

namespace tq {

namespace {

// Only round brackets change the depth here; square ones pass as ordinary characters.
std::int32_t DepthChange(char16_t c) {
    return c == u'(' ? 1 : c == u')' ? -1 : 0;
}

// The index of the first entry equal to `value`; -1 when none is.
std::int32_t IndexOf(const std::vector<std::int32_t>& values, std::int32_t value) {
    const auto found = std::find(values.begin(), values.end(), value);
    return found == values.end() ? -1 : static_cast<std::int32_t>(found - values.begin());
}

// The sort in BuildPatternGroups ranks these same kinds; one added here without a rank there would
// sort beside the equations.
bool IsDefinitionKind(FormulaNodeType kind) {
    return kind == NODE_TYPE_EQUATION || kind == NODE_TYPE_ASSIGNMENT || kind == NODE_TYPE_MEASURE;
}

}  // namespace

// Example: "pow(,)" with positions {4, 5} gives the pieces "pow(" with row -1, "," with row 0 and
// ")" with row 1, and neither edge row. "/" with positions {0, 1} gives one piece, rowAtStart 0
// and rowAtEnd 1.
TextPattern::TextPattern(FormulaNodeType kind, std::u16string name, std::u16string text,
                         std::vector<std::int32_t> positions)
    : kind(kind), name(std::move(name)), text(std::move(text)), positions(std::move(positions)) {
    // The parameters hide the members and have been moved from, so the body must go through
    // `this->`.
    const auto length = static_cast<std::int32_t>(this->text.size());
    for (std::int32_t& position : this->positions)
        position = std::clamp(position, 0, length);
    rowAtStart = IndexOf(this->positions, 0);
    rowAtEnd = IndexOf(this->positions, length);

    // The rows come from the pattern's own positions: the argument before a
    // piece is the one whose placeholder stood where the piece starts.
    std::vector<std::int32_t> cuts = this->positions;
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(length);
    std::int32_t from = 0;
    // Skipping cuts that do not advance drops a placeholder at 0 and repeated positions, so no
    // piece is ever empty and Match may read its first character.
    for (const std::int32_t cut : cuts) {
        if (cut <= from)
            continue;
        pieces.push_back({this->text.substr(static_cast<std::size_t>(from),
                                            static_cast<std::size_t>(cut - from)),
                          pieces.empty() ? -1 : IndexOf(this->positions, from)});
        from = cut;
    }
}

bool TextPattern::IsDefinition() const {
    return IsDefinitionKind(kind);
}

PatternGroups BuildPatternGroups(const std::list<NodeSymbol>& symbols,
                                 bool (*canMake)(FormulaNodeType)) {
    std::vector<TextPattern> definitions;
    std::vector<TextPattern> rest;
    for (const NodeSymbol& symbol : symbols) {
        const auto kind = static_cast<FormulaNodeType>(symbol.Kind());
        if (symbol.InputForm().empty() || !canMake(kind))
            continue;
        const auto& alternatives = symbol.InputAlternatives();
        const auto& positions = symbol.InputPositions();
        for (std::size_t j = 0; j < alternatives.size(); ++j) {
            // Nothing to look for: such a form could match anywhere or nowhere.
            if (alternatives[j].empty())
                continue;
            // An alternative without a position list becomes plain text to find: one piece and no
            // arguments.
            TextPattern pattern(kind, symbol.Name(), alternatives[j],
                                j < positions.size() ? positions[j] : std::vector<std::int32_t>{});
            (IsDefinitionKind(kind) ? definitions : rest).push_back(std::move(pattern));
        }
    }

    // A closed pattern moves up unless a later one with more placeholders
    // has a name inside its name. Decided from the back, keeping for each
    // name met so far the most placeholders a pattern of that name has.
    std::vector<bool> movesUp(rest.size(), false);
    // Points at names inside `rest`, so `rest` must stay unchanged until the loop is done; its
    // patterns are moved out only afterwards.
    std::vector<std::pair<const std::u16string*, std::size_t>> mostAfter;
    for (std::size_t i = rest.size(); i-- > 0;) {
        const TextPattern& pattern = rest[i];
        if (pattern.IsClosed()) {
            movesUp[i] = std::none_of(mostAfter.begin(), mostAfter.end(), [&](const auto& later) {
                return later.second > pattern.positions.size() &&
                       pattern.name.find(*later.first) != std::u16string::npos;
            });
        }
        // Entered after the test above, so a pattern is not weighed against itself. A later one of
        // the same name does count: a closed form with one placeholder stays down when its
        // namesake further on has two.
        const auto same = std::find_if(mostAfter.begin(), mostAfter.end(), [&](const auto& later) {
            return *later.first == pattern.name;
        });
        if (same == mostAfter.end())
            mostAfter.emplace_back(&pattern.name, pattern.positions.size());
        else
            same->second = std::max(same->second, pattern.positions.size());
    }

    // A unit definition's "::=" holds an assignment's ":=", which holds an
    // equation's "=": the longer signs are looked for first.
    std::stable_sort(
        definitions.begin(), definitions.end(), [](const TextPattern& a, const TextPattern& b) {
            const auto rank = [](FormulaNodeType kind) {
                return kind == NODE_TYPE_MEASURE ? 0 : kind == NODE_TYPE_ASSIGNMENT ? 1 : 2;
            };
            // Equal ranks keep the order of the symbols, as the sort is stable.
            return rank(a.kind) < rank(b.kind);
        });
    PatternGroups groups(2);
    groups[0] = std::move(definitions);
    std::vector<TextPattern> withoutPlaceholders;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (movesUp[i])
            groups[0].push_back(std::move(rest[i]));
        else if (rest[i].positions.empty())
            withoutPlaceholders.push_back(std::move(rest[i]));
        else
            groups[1].push_back(std::move(rest[i]));
    }
    // Last of all, so that within a pass a form with placeholders gets the text before a bare sign
    // does.
    for (TextPattern& pattern : withoutPlaceholders)
        groups[1].push_back(std::move(pattern));
    return groups;
}

PatternText::PatternText(std::u16string text) : text_(std::move(text)) {
    const std::size_t length = text_.size();
    // depth_[i] is the depth before character i, with one entry more for the end of the text. It
    // may go below zero: "a)(b" gives 0, 0, -1, 0, 0.
    depth_.resize(length + 1);
    depth_[0] = 0;
    for (std::size_t i = 0; i < length; ++i)
        depth_[i + 1] = depth_[i] + DepthChange(text_[i]);

    nextBracket_.resize(length + 1);
    // The text's length stands for "no bracket from here on", which FirstBracket rejects because
    // it is not below the end.
    nextBracket_[length] = static_cast<std::int32_t>(length);
    for (std::size_t i = length; i-- > 0;)
        nextBracket_[i] =
            DepthChange(text_[i]) != 0 ? static_cast<std::int32_t>(i) : nextBracket_[i + 1];

    // A bracket without a partner keeps -1: in "(a(b)" the one at 2 closes at 4 and the one at 0
    // stays open.
    closing_.assign(length, -1);
    std::vector<std::int32_t> open;
    for (std::size_t i = 0; i < length; ++i) {
        if (text_[i] == u'(') {
            open.push_back(static_cast<std::int32_t>(i));
        } else if (text_[i] == u')' && !open.empty()) {
            closing_[static_cast<std::size_t>(open.back())] = static_cast<std::int32_t>(i);
            open.pop_back();
        }
    }
}

const PatternText::Places& PatternText::PlacesOf(const std::u16string& piece) {
    if (const auto found = places_.find(piece); found != places_.end())
        return found->second;
    // Every place, overlapping ones too, in one pass (Knuth-Morris-Pratt).
    const std::size_t m = piece.size();
    // border[i] is the length of the longest proper prefix of the piece that also ends at i.
    // Falling back to it after a hit finds overlaps: "::" in ":::" stands at 0 and 1.
    std::vector<std::size_t> border(m, 0);
    for (std::size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && piece[i] != piece[k])
            k = border[k - 1];
        if (piece[i] == piece[k])
            ++k;
        border[i] = k;
    }
    Places places;
    for (std::size_t i = 0, k = 0; m > 0 && i < text_.size(); ++i) {
        while (k > 0 && text_[i] != piece[k])
            k = border[k - 1];
        if (text_[i] == piece[k])
            ++k;
        if (k == m) {
            const std::size_t at = i + 1 - m;
            places.emplace_back(depth_[at], static_cast<std::int32_t>(at));
            k = border[k - 1];
        }
    }
    // Ordered by depth, then by position, as the binary search in FirstPlace requires.
    std::sort(places.begin(), places.end());
    return places_.emplace(piece, std::move(places)).first->second;
}

std::int32_t PatternText::FirstPlace(const Places& places, std::int32_t depth, std::int32_t from) {
    // When the depth has no place left, the search lands on a deeper entry or the end, hence the
    // check of the depth.
    const auto found = std::lower_bound(places.begin(), places.end(), std::make_pair(depth, from));
    return found != places.end() && found->first == depth ? found->second : -1;
}

// Each piece takes its first place after the one before, with no second try further on. Example:
// "pow(,)" on "pow(f(1,2),3)" passes the comma at 7, which is one level too deep, takes the one at
// 10, and yields the arguments [4, 10) and [11, 12) and the span [0, 13). On failure `span` is
// untouched, but `arguments` may hold a part of the list.
std::int32_t PatternText::Match(const TextPattern& pattern, std::int32_t begin, std::int32_t end,
                                std::int32_t span[2], std::vector<ArgumentSpan>* arguments) {
    if (arguments)
        arguments->clear();
    if (pattern.pieces.empty() || begin < 0 || end > Length() || begin > end)
        return -1;
    // The walk's depth before index p is depth_[p] + shift. Brackets inside
    // a found piece do not count, and its leading bracket pairs with the
    // text's, so after a piece the walk stands at the depth it had before it.
    std::int32_t shift = -depth_[static_cast<std::size_t>(begin)];
    std::int32_t from = begin;
    std::int32_t start = -1;
    for (const TextPattern::Piece& piece : pattern.pieces) {
        const Places& places = PlacesOf(piece.text);
        // A piece starting with "(" is also tried where that bracket brings
        // the walk from -1 to 0.
        std::int32_t at = FirstPlace(places, -shift, from);
        if (piece.text.front() == u'(') {
            const std::int32_t other = FirstPlace(places, -1 - shift, from);
            if (other >= 0 && (at < 0 || other < at))
                at = other;
        }
        const auto length = static_cast<std::int32_t>(piece.text.size());
        // `at` is the earliest candidate, so if it runs past the end every later one would too.
        if (at < 0 || at > end - length)
            return -1;
        if (start < 0)
            start = at;
        else if (arguments)
            arguments->push_back({from, at, piece.rowBefore});
        shift +=
            depth_[static_cast<std::size_t>(at)] - depth_[static_cast<std::size_t>(at + length)];
        from = at + length;
    }
    // Text outside the span is not among the arguments; ConvertByPattern hands it to the edge rows
    // or leaves it beside the node.
    span[0] = start;
    span[1] = from;
    return start;
}

std::int32_t PatternText::FirstBracket(std::int32_t begin, std::int32_t end) const {
    if (begin < 0 || begin >= end || end > Length())
        return -1;
    const std::int32_t at = nextBracket_[static_cast<std::size_t>(begin)];
    return at < end ? at : -1;
}

// Pairs were made over the whole text, so a partner at or beyond `end` counts as none and Convert
// treats the bracket as unclosed.
std::int32_t PatternText::ClosingBracket(std::int32_t open, std::int32_t end) const {
    if (open < 0 || open >= Length())
        return -1;
    const std::int32_t at = closing_[static_cast<std::size_t>(open)];
    return at >= 0 && at < end ? at : -1;
}

std::int32_t MatchPattern(std::u16string_view text, const TextPattern& pattern,
                          std::int32_t span[2], std::vector<ArgumentSpan>* arguments) {
    // Builds all tables for a single match; to try several patterns on one text, keep a
    // PatternText instead.
    PatternText prepared{std::u16string(text)};
    return prepared.Match(pattern, 0, prepared.Length(), span, arguments);
}

}  // namespace tq
