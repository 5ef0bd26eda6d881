// CSymbolTable: the index of who uses each name, kept as records are filed,
// changed and removed, and the dependants of a definition found through it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "engine/CSymbolTable.h"

namespace tq {

// The index maps a name to the set of packed keys whose records use it. Noting a record twice is
// harmless, but records at the same key share one entry.
void CSymbolTable::NoteUses(const ParserExpression& record) {
    const std::uint64_t key = KeyIndex::Pack(record.GetKey());
    for (const std::u16string& name : record.GetNamesUsed()) {
        auto it = users_.find(name);
        if (it == users_.end())
            it = users_.emplace(name, std::unordered_set<std::uint64_t>()).first;
        it->second.insert(key);
    }
}

// Must run while the record still holds the names it was noted with; names changed earlier would
// leave stale entries. Since a key stands once per name, this also drops the name for other
// records at that key, until they are noted again.
void CSymbolTable::ForgetUses(const ParserExpression& record) {
    const std::uint64_t key = KeyIndex::Pack(record.GetKey());
    for (const std::u16string& name : record.GetNamesUsed()) {
        // An emptied entry stays: the same text, submitted again, notes the
        // same names at once, without making them anew.
        if (auto it = users_.find(name); it != users_.end())
            it->second.erase(key);
    }
}

template <typename Visit>
void CSymbolTable::ForEachRecordAt(const ExpressionKey& key, Visit visit) {
    // A key is filed once among the results (AddResultExpression).
    if (ParserExpression* result = FindResult(key))
        visit(*result);
    for (std::uint32_t i : variableKeys_.At(variables_, key))
        visit(variables_[i]);
    for (std::uint32_t i : functionKeys_.At(functions_, key))
        visit(functions_[i]);
    // Keeps the costly walk over all units for keys known to hold one.
    if (!unitLists_.contains(KeyIndex::Pack(key)))
        return;
    for (auto& [category, list] : units_) {
        for (CVariableExpression& unit : list) {
            if (unit.GetKey() == key)
                visit(unit);
        }
    }
}

void CSymbolTable::NoteUsesAt(const ExpressionKey& key) {
    ForEachRecordAt(key, [&](const ParserExpression& record) { NoteUses(record); });
}

void CSymbolTable::ForgetUsesAt(const ExpressionKey& key) {
    ForEachRecordAt(key, [&](const ParserExpression& record) { ForgetUses(record); });
}

void CSymbolTable::RebuildUses() {
    users_.clear();
    // These pointers are reset together with the index that was just emptied, so no lookup goes on
    // using them.
    for (RecentUsers& recent : recentUsers_)
        recent.keys = nullptr;
    unitLists_.clear();
    for (const ParserExpression& r : results_)
        NoteUses(r);
    for (const ParserExpression& r : autoResults_)
        NoteUses(r);
    for (const ParserExpression& v : variables_)
        NoteUses(v);
    for (const ParserExpression& f : functions_)
        NoteUses(f);
    for (const auto& [category, list] : units_) {
        for (const CVariableExpression& unit : list) {
            // Built-in units are entered neither in the unit lists nor among the users, so a
            // search by name never leads to them.
            if (unit.GetKind() == EXPRESSION_BUILTIN_UNIT)
                continue;
            NoteUnitList(unit.GetKey(), category);
            NoteUses(unit);
        }
    }
}

std::int32_t CSymbolTable::ResultIndexOf(const ExpressionKey& key) {
    const auto keyOf = [](const ParserExpression& r) { return r.GetKey(); };
    if (const auto at = resultPositions_.Find(results_, key, keyOf))
        return static_cast<std::int32_t>(*at);
    // Both result lists share one numbering, the automatic ones after the others: with 10 results,
    // automatic result 2 gets index 12. An index therefore holds only until results_ changes its
    // size.
    if (const auto at = autoResultPositions_.Find(autoResults_, key, keyOf))
        return static_cast<std::int32_t>(results_.size() + *at);
    return -1;
}

void CSymbolTable::CollectResultsUsing(std::u16string_view name, std::vector<std::int32_t>& out) {
    // From the name to the keys that use it, and from the user definitions
    // at those keys to the keys that use their names: the ways DependsOn
    // walks, backwards.
    std::vector<std::u16string> names{std::u16string(name)};
    // Each name is followed once, which also ends the walk when definitions refer to each other in
    // a circle.
    std::unordered_set<std::u16string, NameHash, std::equal_to<>> namesSeen{names.front()};
    std::unordered_set<std::uint64_t> keysSeen;
    const std::size_t first = out.size();
    auto follow = [&](const auto& definition, ExpressionKind kind) {
        // Only definitions of the given user kind pass the search on. If variable b uses a and a
        // result uses b, asking for a reaches b's key first, then b's name, and through it the
        // result.
        if (definition.GetKind() == kind && namesSeen.insert(definition.GetNameText()).second)
            names.push_back(definition.GetNameText());
    };
    while (!names.empty()) {
        const std::u16string used = std::move(names.back());
        names.pop_back();
        const auto it = users_.find(used);
        if (it == users_.end())
            continue;
        for (const std::uint64_t packed : it->second) {
            // Counts each link looked at, including those to keys already handled.
            ++dependencyVisits_;
            if (!keysSeen.insert(packed).second)
                continue;
            const ExpressionKey key = KeyIndex::Unpack(packed);
            if (const std::int32_t at = ResultIndexOf(key); at >= 0)
                out.push_back(at);
            for (std::uint32_t i : variableKeys_.At(variables_, key))
                follow(variables_[i], EXPRESSION_USER_VARIABLE);
            for (std::uint32_t i : functionKeys_.At(functions_, key))
                follow(functions_[i], EXPRESSION_USER_FUNCTION);
        }
    }
    // Only the part added by this call is sorted; earlier contents stay in place. Duplicates
    // cannot arise within it, since each key is handled once and gives at most one index.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

template <typename Record>
void CSymbolTable::CollectUsingOrNamed(std::vector<Record>& list, KeyIndex& keys,
                                       NameIndex<Record>& names, std::u16string_view name,
                                       std::vector<std::int32_t>& out) {
    // Unlike CollectResultsUsing this goes one step only: records that use the name directly, and
    // those filed under it.
    const std::size_t first = out.size();
    if (const auto it = users_.find(name); it != users_.end()) {
        for (const std::uint64_t packed : it->second) {
            for (std::uint32_t i : keys.At(list, KeyIndex::Unpack(packed))) {
                ++dependencyVisits_;
                out.push_back(static_cast<std::int32_t>(i));
            }
        }
    }
    for (std::uint32_t i : names.Candidates(list, name)) {
        ++dependencyVisits_;
        out.push_back(static_cast<std::int32_t>(i));
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    // A record that bears the name and also uses it, such as a recursive function, is found by
    // both searches. Sorting brings the two equal indices together, as std::unique needs.
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(first), out.end()), out.end());
}

void CSymbolTable::CollectFunctionsUsingOrNamed(std::u16string_view name,
                                                std::vector<std::int32_t>& out) {
    // The indices refer to functions_, not to the shared numbering of results.
    CollectUsingOrNamed(functions_, functionKeys_, functionIndex_, name, out);
}

void CSymbolTable::CollectVariablesUsingOrNamed(std::u16string_view name,
                                                std::vector<std::int32_t>& out) {
    CollectUsingOrNamed(variables_, variableKeys_, variableIndex_, name, out);
}

}  // namespace tq
