#pragma once
// The process-wide cache of the resource library's texts. Each id is read from
// the library once; the GUI thread and the engine worker share the cache.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "platform/InstanceRef.h"

namespace tq {

class CStringTable {
public:
    // Texts are cut where a 256-unit load buffer would cut them.
    static constexpr std::size_t kMaxTextLength = 255;

    static CStringTable* GetInstance();
    // Drops one reference; the last one destroys the cache.
    void Release();

    // The text of a string id; empty when the library has none. Either way the
    // answer is cached and the library is not asked again.
    std::u16string GetString(std::int32_t id);

    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

private:
    // Only the process-wide slot can make the instance.
    struct Key {
        explicit Key() = default;
    };
    friend struct StringTableSlot;

public:
    explicit CStringTable(Key) {}

private:
    std::atomic<std::int32_t> refCount_{0};
    std::map<std::int32_t, std::u16string> texts_;
};

using StringTableRef = InstanceRef<CStringTable>;

}  // namespace tq
