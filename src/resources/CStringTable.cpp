/*
 * Answers a text by its id from a map and fills the map from the resource library on a miss, under
 * one lock.
 */
#include "resources/CStringTable.h"

#include "platform/CriticalSection.h"
#include "platform/ResourceLibrary.h"

namespace tq {

std::u16string CStringTable::GetString(std::int32_t id) {
    CriticalSectionGuard guard(InstanceLock());
    auto it = texts_.find(id);
    if (it == texts_.end()) {
        std::u16string text;
        if (auto library = ResourceLibrary::Application()) {
            if (auto found = library->FindString(id))
                text = found->substr(0, kMaxTextLength);
        }
        it = texts_.emplace(id, std::move(text)).first;
    }
    // The copy is made before the guard releases the lock.
    return it->second;
}

}  // namespace tq
