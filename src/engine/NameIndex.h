#pragma once
// Where the records of one list of the symbol table stand, by name: each
// record is listed under its name and its first alias, in list order, so
// that a look-up walks only the records that can match instead of the whole
// list. The owner invalidates it whenever the list changes; it is rebuilt at
// the next look-up.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tq {

template <typename Record>
class NameIndex {
public:
    void Invalidate() { valid_ = false; }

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
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view s) const {
            return std::hash<std::u16string_view>{}(s);
        }
    };

    void Rebuild(const std::vector<Record>& records) {
        positions_.clear();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto at = static_cast<std::uint32_t>(i);
            const std::u16string& name = records[i].GetNameText();
            positions_[name].push_back(at);
            const std::u16string& alias = records[i].GetFirstAlias();
            if (!alias.empty() && alias != name)
                positions_[alias].push_back(at);
        }
        valid_ = true;
    }

    std::unordered_map<std::u16string, std::vector<std::uint32_t>, Hash, std::equal_to<>>
        positions_;
    std::vector<std::uint32_t> none_;
    bool valid_ = false;
};

}  // namespace tq
