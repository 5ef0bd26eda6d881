#pragma once
// A node's font at one size level, as the settings describe it and as the
// drawing layer takes it, shared by every node of a formula at that level;
// and the formula's store of the three, which gives the same font again
// while the settings describe the same one. Sharing spares each new node
// the copies of the face's name.
//
// GUI thread only, like the formula that holds the store.

#include <array>
#include <cstdint>
#include <memory>

#include "platform/ColorRef.h"
#include "platform/FontDescription.h"
#include "platform/gfx/Font.h"

namespace tq {

class CSettings;

struct NodeFont {
    FontDescription description;
    gfx::Font font;

    // The settings' font of the level (and its colours), made anew.
    static std::shared_ptr<const NodeFont> Make(const CSettings& settings, std::int32_t sizeLevel,
                                                ColorRef* textColor, ColorRef* nodeColor);
};

class NodeFontStore {
public:
    // The settings' font of the level, the one given before while the
    // settings describe it alike; the colours as the settings give them.
    const std::shared_ptr<const NodeFont>& Get(const CSettings& settings, std::int32_t sizeLevel,
                                               ColorRef* textColor, ColorRef* nodeColor);

private:
    std::array<std::shared_ptr<const NodeFont>, 3> fonts_;
    // The settings' description read into one place, so that comparing
    // makes no copy of the face's name.
    FontDescription read_;
};

}  // namespace tq
