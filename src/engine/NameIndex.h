#pragma once
// Where the records of one list of the symbol table stand, by name: each
// record is listed under its name and its first alias, in list order, so
// that a look-up walks only the records that can match instead of the whole
// list. The owner tells it of a record appended, and invalidates it at any
// other change of the list; it is then rebuilt at the next look-up.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tq {

// Hashes a name for the look-ups by view.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const {
        return std::hash<std::u16string_view>{}(s);
    }
};

template <typename Record>
class NameIndex {
public:
    void Invalidate() { valid_ = false; }

    // `record` was appended at `position`.
    void Appended(const Record& record, std::size_t position) {
        if (valid_)
            Add(record, static_cast<std::uint32_t>(position));
    }

    // The positions in `records` (ascending) of the records whose name or
    // first alias is `name`.
    const std::vector<std::uint32_t>& Candidates(const std::vector<Record>& records,
                                                 std::u16string_view name) {
        if (!valid_)
            Rebuild(records);
        auto it = positions_.find(name);
        return it == positions_.end() ? none_ : it->second;
    }

private:
    void Rebuild(const std::vector<Record>& records) {
        positions_.clear();
        for (std::size_t i = 0; i < records.size(); ++i)
            Add(records[i], static_cast<std::uint32_t>(i));
        valid_ = true;
    }

    void Add(const Record& record, std::uint32_t at) {
        const std::u16string& name = record.GetNameText();
        positions_[name].push_back(at);
        const std::u16string& alias = record.GetFirstAlias();
        if (!alias.empty() && alias != name)
            positions_[alias].push_back(at);
    }

    std::unordered_map<std::u16string, std::vector<std::uint32_t>, NameHash, std::equal_to<>>
        positions_;
    std::vector<std::uint32_t> none_;
    bool valid_ = false;
};

}  // namespace tq
