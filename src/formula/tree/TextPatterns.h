#pragma once
// The input forms of the node-symbol catalogue as the text conversion uses
// them: one pattern per alternative of a form (the literal text with the
// places where its arguments stand), ordered into the two groups the
// converter tries, and the matching of a pattern at the outermost bracket
// level of a text.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalogue/FormulaNodeType.h"

namespace tq {

class NodeSymbol;

// One alternative of an entry's input form.
class TextPattern {
public:
    // `positions`: per row of the node, where that row's placeholder stood
    // in `text` (rows in ascending order of the argument digit).
    TextPattern(FormulaNodeType kind, std::u16string name, std::u16string text,
                std::vector<std::int32_t> positions);

    struct Piece {
        std::u16string text;
        // The row of the argument that ends where this piece starts; -1 for
        // the first piece.
        std::int32_t rowBefore;
    };

    FormulaNodeType kind;
    // The entry's display name; only orders the patterns.
    std::u16string name;
    // The alternative without placeholders and blanks.
    std::u16string text;
    std::vector<std::int32_t> positions;
    // The literal text cut at the placeholders, empty pieces left out.
    std::vector<Piece> pieces;
    // The row of the placeholder at the very start and at the very end of
    // the text; -1 when there is none there.
    std::int32_t rowAtStart = -1;
    std::int32_t rowAtEnd = -1;

    // No placeholder at either end.
    bool IsClosed() const { return rowAtStart < 0 && rowAtEnd < 0; }
    // A definition's sign, which splits a whole line.
    bool IsDefinition() const;
    // One sign between two placeholders, not a definition's (a fraction's
    // "/"): it binds as the engine's product and quotient do.
    bool IsInfix() const {
        return pieces.size() == 1 && rowAtStart >= 0 && rowAtEnd >= 0 && !IsDefinition();
    }
};

using PatternGroups = std::vector<std::vector<TextPattern>>;

// Group 0: the equations', assignments' and unit definitions' patterns, then
// the closed patterns that move up; group 1: the rest with placeholders,
// then those without. A form without any literal text, or of a kind that
// `canMake` refuses, gives no pattern.
PatternGroups BuildPatternGroups(const std::list<NodeSymbol>& symbols,
                                 bool (*canMake)(FormulaNodeType));

// Where an argument stands in the text, and the node row it fills.
struct ArgumentSpan {
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int32_t row = -1;
};

// A text prepared for matching many patterns in many parts of it: the
// bracket depth before each character and, per literal piece, every place
// it occurs by that depth. Finding a pattern then costs a few searches per
// piece, whatever the length of the text.
class PatternText {
public:
    explicit PatternText(std::u16string text);

    const std::u16string& Text() const { return text_; }
    std::int32_t Length() const { return static_cast<std::int32_t>(text_.size()); }

    // The pattern in [begin, end), walked from `begin` at bracket depth 0:
    // a piece is found only where the walk stands at depth 0 (or where its
    // own leading bracket pairs with the text's), pieces in order, the first
    // place each. The start of the match, or -1; `span` gets the match's
    // start and end, `arguments` the spans between pieces.
    std::int32_t Match(const TextPattern& pattern, std::int32_t begin, std::int32_t end,
                       std::int32_t span[2], std::vector<ArgumentSpan>* arguments);

    // The first bracket in [begin, end); -1 when there is none.
    std::int32_t FirstBracket(std::int32_t begin, std::int32_t end) const;
    // The closing bracket of the opening one at `open`, when it stands
    // before `end`; -1 otherwise.
    std::int32_t ClosingBracket(std::int32_t open, std::int32_t end) const;

private:
    // Every place of a piece, ordered by the depth before it, then by place.
    using Places = std::vector<std::pair<std::int32_t, std::int32_t>>;
    const Places& PlacesOf(const std::u16string& piece);
    // The first place at or after `from` with that depth before it; -1.
    static std::int32_t FirstPlace(const Places& places, std::int32_t depth, std::int32_t from);

    std::u16string text_;
    // Opening minus closing brackets before each index; one more entry than
    // the text has characters.
    std::vector<std::int32_t> depth_;
    std::vector<std::int32_t> nextBracket_;
    std::vector<std::int32_t> closing_;
    std::unordered_map<std::u16string, Places> places_;
};

// The pattern in the whole text.
std::int32_t MatchPattern(std::u16string_view text, const TextPattern& pattern,
                          std::int32_t span[2], std::vector<ArgumentSpan>* arguments);

}  // namespace tq
