#pragma once
// Where every record of each key stands in a list of definitions, so that a
// look-up by key neither scans a list that grows with the document nor
// misses a second record filed under the same key. Built-ins, which all
// share one key, are left out. The index follows appends; any other change
// of the list has it rebuilt at the next look-up.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/ExpressionTypes.h"
#include "numbers/ExpressionKey.h"

namespace tq {

class KeyIndex {
public:
    // The positions in `records` (ascending) of the records of the key.
    template <typename Record>
    const std::vector<std::uint32_t>& At(const std::vector<Record>& records,
                                         const ExpressionKey& key) {
        if (!valid_)
            Rebuild(records);
        auto it = positions_.find(Pack(key));
        return it == positions_.end() ? none_ : it->second;
    }

    // `record` was appended at `position`.
    template <typename Record>
    void Appended(const Record& record, std::size_t position) {
        if (valid_ && !IsBuiltinKind(record.GetKind()))
            positions_[Pack(record.GetKey())].push_back(static_cast<std::uint32_t>(position));
    }

    void Invalidate() {
        valid_ = false;
        positions_.clear();
    }

    // A key as one number, and back.
    static std::uint64_t Pack(const ExpressionKey& key) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.formulaKey)) << 32 |
               static_cast<std::uint32_t>(key.nodeId);
    }
    static ExpressionKey Unpack(std::uint64_t packed) {
        return {static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32)),
                static_cast<std::int32_t>(static_cast<std::uint32_t>(packed))};
    }

private:
    template <typename Record>
    void Rebuild(const std::vector<Record>& records) {
        positions_.clear();
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (!IsBuiltinKind(records[i].GetKind()))
                positions_[Pack(records[i].GetKey())].push_back(static_cast<std::uint32_t>(i));
        }
        valid_ = true;
    }

    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> positions_;
    std::vector<std::uint32_t> none_;
    bool valid_ = false;
};

}  // namespace tq
