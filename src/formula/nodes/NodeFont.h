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
#include <optional>
#include <string>
#include <string_view>

#include "formula/nodes/LayoutGaps.h"
#include "platform/ColorRef.h"
#include "platform/FontDescription.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/TextMetrics.h"

namespace tq {

class CSettings;

struct NodeFont {
    FontDescription description;
    gfx::Font font;
    // The formula's em, which its layout gaps count in: the main size's,
    // whatever the level.
    FormulaEm em;

    // The settings' font of the level (and its colours), made anew.
    static std::shared_ptr<const NodeFont> Make(const CSettings& settings, std::int32_t sizeLevel,
                                                ColorRef* textColor, ColorRef* nodeColor);

    // What `metrics` measure of a text of one or two characters in this
    // font, and the box of its ".", as the metrics last asked gave them:
    // every row, operator and number of a formula asks for the same few
    // (a blank, an operator, the dot), and the metrics' own cache costs a
    // key and a hash each time.
    gfx::SizeF ShortTextSize(const gfx::TextMetrics& metrics, std::u16string_view text) const;
    gfx::RectF DotBox(const gfx::TextMetrics& metrics) const;

private:
    struct ShortText {
        std::array<char16_t, 2> text{};
        std::size_t length = 0;
        gfx::SizeF size;
    };
    static constexpr std::size_t kShortTexts = 16;
    // Forgets what other metrics measured.
    void Keep(const gfx::TextMetrics& metrics) const;
    mutable const gfx::TextMetrics* metrics_ = nullptr;
    mutable std::array<ShortText, kShortTexts> shortTexts_{};
    mutable std::size_t shortTextCount_ = 0;
    mutable std::optional<gfx::RectF> dot_;
};

class NodeFontStore {
public:
    // A face of the interface in place of the formula font's: its size is
    // the one of `sizeLevel`, the other levels keep the settings' ratios to
    // it, and the gaps count in its em.
    struct Face {
        std::u16string face;
        std::int32_t pointSize = 0;
        std::int32_t sizeLevel = 0;
    };
    // For fonts given from now on; the formula's nodes already made keep theirs.
    void SetFace(std::optional<Face> face) {
        face_ = std::move(face);
        checked_ = {};
    }

    // While one lives, the settings are taken to stay as they are (a formula
    // being read): each level's font is compared with them once, and every
    // node after gets it without comparing the face's name again.
    class Steady {
    public:
        explicit Steady(NodeFontStore& store) : store_(store) { ++store_.steady_; }
        ~Steady() {
            if (--store_.steady_ == 0)
                store_.checked_ = {};
        }
        Steady(const Steady&) = delete;
        Steady& operator=(const Steady&) = delete;

    private:
        NodeFontStore& store_;
    };

    // The settings' font of the level, the one given before while the
    // settings describe it alike; the colours as the settings give them.
    const std::shared_ptr<const NodeFont>& Get(const CSettings& settings, std::int32_t sizeLevel,
                                               ColorRef* textColor, ColorRef* nodeColor);

private:
    // Get without the steady settings' short cut.
    const std::shared_ptr<const NodeFont>& Compare(const CSettings& settings,
                                                   std::int32_t sizeLevel, std::size_t slot,
                                                   ColorRef* textColor, ColorRef* nodeColor);

    std::array<std::shared_ptr<const NodeFont>, 3> fonts_;
    // Held steady: the settings each level's font was last compared with.
    std::int32_t steady_ = 0;
    std::array<const CSettings*, 3> checked_{};
    // The settings' description read into one place, so that comparing
    // makes no copy of the face's name.
    FontDescription read_;
    std::optional<Face> face_;
    FontDescription base_;
};

}  // namespace tq
