#pragma once
// User function bodies an evaluation read once: what their reading by the
// grammar noted, and their compact form (null where the grammar must read
// them). A body holds only at the working precision it was read at and
// under the definitions of that moment: both are its keys here, so no
// evaluation finds one that another precision or other definitions made.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/CompactBody.h"
#include "numbers/ExpressionKey.h"

namespace tq {

class FunctionBodies {
public:
    static constexpr std::size_t kMaxBodies = 16;

    // Where a body was read: its function and the working precision.
    struct Key {
        ExpressionKey function;
        std::int32_t working = 0;
        std::int32_t workingBits = 0;
        bool operator==(const Key&) const = default;
    };
    struct Body {
        Key key;
        std::int32_t literalBits = 0;
        std::int32_t passLiteralBits = 0;
        std::int32_t depth = 0;
        std::shared_ptr<CompactBody> compact;
    };

    // Empties the bodies when a definition changed since they were read (the
    // symbol table's definition generation moved), or when they are full.
    void Follow(std::uint64_t generation) {
        if (generation != generation_ || bodies_.size() >= kMaxBodies) {
            bodies_.clear();
            generation_ = generation;
        }
    }
    const Body* Find(const Key& key) const {
        const auto it = std::find_if(bodies_.begin(), bodies_.end(),
                                     [&](const Body& b) { return b.key == key; });
        return it == bodies_.end() ? nullptr : &*it;
    }
    // The first body of the function with a compact form, at any precision:
    // the checking pass only needs to know there is one.
    const Body* FindCompact(const ExpressionKey& function) const {
        const auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](const Body& b) {
            return b.key.function == function && b.compact;
        });
        return it == bodies_.end() ? nullptr : &*it;
    }
    bool Full() const { return bodies_.size() >= kMaxBodies; }
    // A compact form is filed under the precision it was read at.
    void File(Body body) {
        assert(!body.compact || body.compact->WorkingBits() == body.key.workingBits);
        bodies_.push_back(std::move(body));
    }

private:
    std::vector<Body> bodies_;
    std::uint64_t generation_ = 0;
};

}  // namespace tq
