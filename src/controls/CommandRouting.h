#pragma once
// Where the commands of menus and bars built from data go: the window that
// runs them says which it handles; the others show disabled.

#include <cstdint>

namespace tq {

class CommandRouting {
public:
    virtual ~CommandRouting() = default;
    virtual bool Handles(std::int32_t command) const = 0;
    virtual void Run(std::int32_t command) = 0;
};

}  // namespace tq
