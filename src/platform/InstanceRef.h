#pragma once
// Holds one reference to a reference-counted process-wide service (anything
// with a static GetInstance() and a Release()) for the holder's lifetime.

#include <utility>

namespace tq {

template <typename Service>
class InstanceRef {
public:
    InstanceRef() : service_(Service::GetInstance()) {}
    ~InstanceRef() {
        if (service_)
            service_->Release();
    }
    InstanceRef(const InstanceRef&) = delete;
    InstanceRef& operator=(const InstanceRef&) = delete;
    InstanceRef(InstanceRef&& other) noexcept : service_(std::exchange(other.service_, nullptr)) {}
    InstanceRef& operator=(InstanceRef&& other) noexcept {
        std::swap(service_, other.service_);
        return *this;
    }

    // One more reference to the service this one holds, taken without its
    // lock (none when this holds none).
    InstanceRef Share() const {
        if (service_)
            service_->AddReference();
        return InstanceRef(service_);
    }

    Service* operator->() const { return service_; }
    Service& operator*() const { return *service_; }
    Service* get() const { return service_; }

private:
    explicit InstanceRef(Service* referenced) : service_(referenced) {}

    Service* service_;
};

}  // namespace tq
