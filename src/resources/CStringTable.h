#pragma once
// The process-wide cache of the resource library's texts. Each id is read from
// the library once; the GUI thread and the engine worker share the cache.

#include <cstdint>
#include <map>
#include <string>

#include "platform/InstanceRef.h"
#include "platform/SharedInstance.h"

namespace tq {

class CStringTable : public SharedInstance<CStringTable> {
public:
    // Texts are cut where a 256-unit load buffer would cut them.
    static constexpr std::size_t kMaxTextLength = 255;

    explicit CStringTable(Key) {}

    // The text of a string id; empty when the library has none. Either way the
    // answer is cached and the library is not asked again.
    std::u16string GetString(std::int32_t id);

private:
    // Guarded by the instance lock, held for the whole of each look-up.
    std::map<std::int32_t, std::u16string> texts_;
};

using StringTableRef = InstanceRef<CStringTable>;

}  // namespace tq
