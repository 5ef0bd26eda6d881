#pragma once
// How many entries of a symbol list carry each name, so that the look for an
// entry equal to a new one (NodeSymbol::IsSame, which compares the names
// among the rest) walks the list only where one may stand: a document of a
// thousand definitions files each without a walk of every entry.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tq {

class SymbolNameCounts {
public:
    void Add(std::u16string_view name) { ++counts_[std::u16string(name)]; }
    void Remove(std::u16string_view name) {
        const auto found = counts_.find(std::u16string(name));
        if (found != counts_.end() && --found->second == 0)
            counts_.erase(found);
    }
    bool Has(std::u16string_view name) const {
        return counts_.find(std::u16string(name)) != counts_.end();
    }

private:
    std::unordered_map<std::u16string, std::int32_t> counts_;
};

}  // namespace tq
