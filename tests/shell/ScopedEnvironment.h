/*
 * Copies the variable's present value before the constructor overwrites it, so that the destructor
 * can put that value back, or remove the variable when there was none.
 */
#pragma once
// One environment variable set or unset for a scope, then put back.

#include <cstdlib>
#include <optional>
#include <string>

namespace tq::test {

class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~ScopedEnvironment() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const char* value) { setenv(name_, value, 1); }
    void Unset() { unsetenv(name_); }

private:
    // The pointer itself is stored, so the name's characters must outlive this object.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace tq::test
