#pragma once
// Turns one line of plain text into formula nodes: where a pattern of the
// catalogue's input forms matches, the node of its kind with the text at each
// placeholder converted into the row of that argument; elsewhere bracket
// nodes (flat, for the next normalisation to nest) and edit texts.
//
// It works from an explicit list of pending parts, never recursing, so a
// line of any nesting converts in constant stack. Every node goes into its
// row through the receiving node's InsertIntoRow; what a kind has no row for
// stays beside it in the row that holds it.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/FormulaNodeType.h"
#include "formula/tree/TextPatterns.h"

namespace tq {

class CFormulaNode;
class NodeRow;
class NodeTree;

class TextConverter {
public:
    // `maxNodes` bounds the nodes one conversion makes.
    TextConverter(NodeTree& tree, const PatternGroups& groups, std::u16string text,
                  std::int32_t maxNodes);

    // Appends the nodes of the whole text to the row, at the level of the
    // row's owner. False, with the row holding what was made so far, when
    // the text would make more than `maxNodes` nodes.
    bool ConvertInto(NodeRow& row);

private:
    // Where converted nodes go.
    struct Sink {
        enum class Kind : std::uint8_t {
            Append,     // appended to `row`
            IntoNode,   // handed to `node`'s InsertIntoRow with `number`
            BeforeNode  // put before `node` in `row`
        };
        Kind kind;
        NodeRow* row = nullptr;
        CFormulaNode* node = nullptr;
        std::int32_t number = -1;
        // IntoNode: where what the node has no row for goes.
        Sink* fallback = nullptr;
        // The node once gave back a node for this row: all goes to the
        // fallback.
        bool refuses = false;
    };
    struct Job {
        std::int32_t begin;
        std::int32_t end;
        Sink* sink;
        // Puts a closing bracket instead of converting.
        bool closeBracket = false;
    };

    Sink* NewSink(Sink sink);
    // The sink itself, or where its refusals lead.
    Sink* Effective(Sink* sink);
    CFormulaNode* OwnerOf(const Sink& sink) const;
    std::int32_t LevelOf(const Sink& sink) const;
    // A new node for the sink, counted; null past the bound.
    std::unique_ptr<CFormulaNode> Make(FormulaNodeType type, const Sink& sink);
    // Puts the node where the sink leads; the row it landed in. An empty
    // slot for a row the receiving kind lacks is no text to keep: with
    // `emptySlot` it goes.
    NodeRow* Put(Sink* sink, std::unique_ptr<CFormulaNode> node, bool emptySlot = false);
    // False past the bound.
    bool Convert(const Job& job);
    bool ConvertByPattern(const Job& job, const TextPattern& pattern, const std::int32_t span[2],
                          const std::vector<ArgumentSpan>& arguments);
    // An infix form found in the job: converted with only its operands
    // (the text beside them stays beside the node).
    bool ConvertInfix(const Job& job, const TextPattern& pattern, const std::int32_t span[2]);
    // The term around an infix sign at the job's depth: where it begins and
    // ends, and the places of that sign in it.
    struct TermScan {
        std::int32_t begin = -1;
        std::int32_t end = -1;
        std::u16string sign;
        std::vector<std::int32_t> signs;
    };
    const TermScan& ScanTerm(const Job& job, const std::u16string& sign,
                             const std::int32_t span[2]);
    // The bracket opened at `open` holds one fraction and follows a
    // product's sign.
    bool IsGroupedFraction(std::int32_t open) const;
    // The words of [begin, end) split at blanks, each an edit text.
    bool PutWords(std::int32_t begin, std::int32_t end, Sink* sink);

    NodeTree& tree_;
    const PatternGroups& groups_;
    PatternText text_;
    std::int32_t made_ = 0;
    std::int32_t maxNodes_;
    std::deque<Sink> sinks_;
    std::vector<Job> pending_;
    std::vector<ArgumentSpan> arguments_;
    TermScan term_;
};

}  // namespace tq
