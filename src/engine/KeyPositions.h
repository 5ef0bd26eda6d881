#pragma once
// Where the first record of each key stands in one of the symbol table's
// lists, so that a look-up by key does not scan a list that grows with the
// document. The list stays the owner and keeps its order; the index follows
// each append and removal, and a change it is not told of in detail
// (Invalidate) has it rebuilt at the next look-up. A short list is scanned
// instead, cheaper than a hash, and no index is kept for it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "numbers/ExpressionKey.h"

namespace tq {

class KeyPositions {
public:
    KeyPositions() = default;
    // For a list that never holds a key twice (the pending list): an erased
    // key is not looked for again.
    explicit KeyPositions(bool uniqueKeys) : uniqueKeys_(uniqueKeys) {}

    // `keyOf(record)` gives a record's key; the list is a vector or a deque.
    template <typename List, typename KeyOf>
    std::optional<std::size_t> Find(const List& list, const ExpressionKey& key, KeyOf keyOf) {
        if (list.size() <= kScannedLength) {
            if (!stale_)
                Invalidate();
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (keyOf(list[i]) == key)
                    return i;
            }
            return std::nullopt;
        }
        if (stale_)
            Rebuild(list, keyOf);
        const auto found = first_.find(Pack(key));
        if (found == first_.end())
            return std::nullopt;
        return found->second - taken_;
    }

    // A record of the key was appended at `position`.
    void Appended(const ExpressionKey& key, std::size_t position) {
        if (!stale_)
            first_.try_emplace(Pack(key), position + taken_);
    }

    // The record at `position` was erased from the list (already shorter):
    // the records after it moved one place up, and a later record of the
    // same key, if any, is now the first.
    template <typename List, typename KeyOf>
    void Erased(const List& list, const ExpressionKey& key, std::size_t position, KeyOf keyOf) {
        if (stale_)
            return;
        const std::uint64_t packed = Pack(key);
        const auto found = first_.find(packed);
        if (found == first_.end() || found->second != position + taken_) {
            // Not the first of its key: cheaper to rebuild than to reason about.
            Invalidate();
            return;
        }
        first_.erase(found);
        std::optional<std::size_t> nextOfKey;
        if (position == 0) {
            // The front taken, as a queue is worked through: every record
            // moved one place up, which the count of records taken says
            // for all of them at once.
            ++taken_;
            for (std::size_t i = 0; !uniqueKeys_ && i < list.size() && !nextOfKey; ++i)
                if (keyOf(list[i]) == key)
                    nextOfKey = i;
        } else {
            // Only the records after it moved: as many look-ups as the erase
            // moved records.
            for (std::size_t i = position; i < list.size(); ++i) {
                const ExpressionKey moved = keyOf(list[i]);
                if (moved == key && !uniqueKeys_) {
                    if (!nextOfKey)
                        nextOfKey = i;
                    continue;
                }
                const auto entry = first_.find(Pack(moved));
                if (entry != first_.end() && entry->second == i + 1 + taken_)
                    entry->second = i + taken_;
            }
        }
        if (nextOfKey)
            first_.emplace(packed, *nextOfKey + taken_);
    }

    void Invalidate() {
        stale_ = true;
        first_.clear();
        taken_ = 0;
    }

    // The list was emptied.
    void Clear() {
        stale_ = false;
        first_.clear();
        taken_ = 0;
    }

private:
    // The longest list that is scanned: the one evaluation's own result and
    // pending key, and a few more, need no hashing.
    static constexpr std::size_t kScannedLength = 8;

    static std::uint64_t Pack(const ExpressionKey& key) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.formulaKey)) << 32 |
               static_cast<std::uint32_t>(key.nodeId);
    }

    template <typename List, typename KeyOf>
    void Rebuild(const List& list, KeyOf keyOf) {
        first_.clear();
        first_.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            first_.try_emplace(Pack(keyOf(list[i])), i);
        stale_ = false;
        taken_ = 0;
    }

    // Each entry is the record's position plus the records taken from the
    // front since the index was made.
    std::unordered_map<std::uint64_t, std::size_t> first_;
    std::size_t taken_ = 0;
    bool stale_ = false;
    bool uniqueKeys_ = false;
};

}  // namespace tq
