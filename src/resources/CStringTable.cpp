#include "resources/CStringTable.h"

#include <optional>

#include "platform/CriticalSection.h"
#include "platform/ResourceLibrary.h"

namespace tq {

// The one instance and the lock that guards it, its creation, destruction and
// cache, held for the whole of each operation.
struct StringTableSlot {
    CriticalSection lock;
    std::optional<CStringTable> instance;

    static StringTableSlot& Get() {
        static StringTableSlot slot;
        return slot;
    }
    void Create() { instance.emplace(CStringTable::Key{}); }
};

CStringTable* CStringTable::GetInstance() {
    auto& slot = StringTableSlot::Get();
    CriticalSectionGuard guard(slot.lock);
    if (!slot.instance)
        slot.Create();
    ++slot.instance->refCount_;
    return &*slot.instance;
}

void CStringTable::Release() {
    auto& slot = StringTableSlot::Get();
    CriticalSectionGuard guard(slot.lock);
    if (--refCount_ <= 0 && slot.instance && &*slot.instance == this)
        slot.instance.reset();
}

std::u16string CStringTable::GetString(std::int32_t id) {
    CriticalSectionGuard guard(StringTableSlot::Get().lock);
    auto it = texts_.find(id);
    if (it == texts_.end()) {
        std::u16string text;
        if (auto library = ResourceLibrary::Application()) {
            if (auto found = library->FindString(id))
                text = found->substr(0, kMaxTextLength);
        }
        it = texts_.emplace(id, std::move(text)).first;
    }
    return it->second;
}

}  // namespace tq
