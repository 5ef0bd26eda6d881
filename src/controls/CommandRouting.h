#pragma once
// Where the commands of menus and bars built from data go: the window that
// runs them says which it handles (the others show disabled) and which
// its menus show checked.

#include <cstdint>
#include <optional>

namespace tq {

class CommandRouting {
public:
    virtual ~CommandRouting() = default;
    virtual bool Handles(std::int32_t command) const = 0;
    virtual void Run(std::int32_t command) = 0;
    // A menu's check mark for the command; nothing for a command without one.
    virtual std::optional<bool> Checked(std::int32_t /*command*/) const { return std::nullopt; }
};

}  // namespace tq
