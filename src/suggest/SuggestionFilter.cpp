#include "suggest/SuggestionFilter.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>

namespace tq {

namespace {

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.size() >= part.size() && text.find(part) != std::u16string_view::npos;
}

// The offered entries in the order they first matched.
class Offer {
public:
    void Add(NodeSymbol& entry, std::u16string_view fragment) {
        if (byEntry_.contains(&entry))
            return;
        const Key key{entry.Kind(), entry.CommandId(), entry.Name()};
        if (auto same = byKey_.find(key); same != byKey_.end()) {
            byEntry_.emplace(&entry, same->second);
            return;
        }
        byKey_.emplace(key, matches_.size());
        byEntry_.emplace(&entry, matches_.size());
        matches_.push_back({&entry, std::u16string(fragment)});
    }
    std::vector<SuggestionMatch> Take() { return std::move(matches_); }

private:
    using Key = std::tuple<std::int32_t, std::int32_t, std::u16string_view>;
    std::vector<SuggestionMatch> matches_;
    std::unordered_map<const NodeSymbol*, std::size_t> byEntry_;
    std::map<Key, std::size_t> byKey_;
};

// A prefix or substring pass of `part` over every entry.
template <typename Test>
void MatchPass(std::list<NodeSymbol>& entries, std::u16string_view part, Offer& offer, Test test) {
    for (NodeSymbol& entry : entries) {
        if (test(entry.LowerName(), part)) {
            offer.Add(entry, part);
        } else if (!entry.LowerDescription().empty() && test(entry.LowerDescription(), part)) {
            entry.SetFlag(1);
            offer.Add(entry, part);
        }
    }
}

// The text's pairs of neighbouring code units, sorted.
std::vector<std::uint32_t> PairsOf(std::u16string_view text) {
    std::vector<std::uint32_t> pairs;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        pairs.push_back(static_cast<std::uint32_t>(text[i]) << 16 | text[i + 1]);
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

}  // namespace

bool IsNumberText(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; });
}

std::vector<SuggestionMatch> FilterSuggestions(std::list<NodeSymbol>& entries,
                                               std::u16string_view text) {
    if (text.empty() || IsNumberText(text))
        return {};
    std::size_t longest = 0;
    for (NodeSymbol& entry : entries) {
        entry.SetFlag(0);
        longest = std::max({longest, entry.LowerName().size(), entry.LowerDescription().size()});
    }
    Offer offer;
    MatchPass(entries, text, offer, StartsWith);
    MatchPass(entries, text, offer, Contains);
    for (NodeSymbol& entry : entries) {
        if (Contains(text, entry.LowerName()))
            offer.Add(entry, entry.LowerName());
        if (!entry.LowerDescription().empty() && Contains(text, entry.LowerDescription())) {
            entry.SetFlag(1);
            offer.Add(entry, entry.LowerDescription());
        }
    }
    if (text.size() == 1)
        return offer.Take();

    // With one character dropped the text is still longer than every name
    // and description beyond this length, so those rounds find nothing.
    if (text.size() - 1 <= longest) {
        std::vector<std::u16string> dropped;
        for (std::size_t i = 0; i < text.size(); ++i) {
            std::u16string t(text);
            t.erase(i, 1);
            dropped.push_back(std::move(t));
        }
        for (const std::u16string& t : dropped)
            MatchPass(entries, t, offer, StartsWith);
        for (const std::u16string& t : dropped)
            MatchPass(entries, t, offer, Contains);
    }

    // Pieces of names: every longer piece the text holds begins with a pair
    // the text holds too, and pairs are tried first, so the first piece
    // found is always the name's first pair that occurs in the text.
    const std::vector<std::uint32_t> pairs = PairsOf(text);
    for (NodeSymbol& entry : entries) {
        const std::u16string& name = entry.LowerName();
        if (name.size() < 3)
            continue;
        for (std::size_t k = 0; k + 2 <= name.size(); ++k) {
            const std::uint32_t pair = static_cast<std::uint32_t>(name[k]) << 16 | name[k + 1];
            if (std::binary_search(pairs.begin(), pairs.end(), pair)) {
                offer.Add(entry, std::u16string_view(name).substr(k, 2));
                break;
            }
        }
    }
    return offer.Take();
}

}  // namespace tq
