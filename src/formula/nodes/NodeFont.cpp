#include "formula/nodes/NodeFont.h"

#include "settings/CSettings.h"

namespace tq {

namespace {

gfx::Font FontFor(const FontDescription& description) {
    const int style = (description.weight >= FontDescription::kBoldWeight ? gfx::Font::kBold : 0) |
                      (description.italic ? gfx::Font::kItalic : 0) |
                      (description.underline ? gfx::Font::kUnderline : 0);
    return {description.face, static_cast<double>(description.pointSize), style};
}

}  // namespace

std::shared_ptr<const NodeFont> NodeFont::Make(const CSettings& settings, std::int32_t sizeLevel,
                                               ColorRef* textColor, ColorRef* nodeColor) {
    auto made = std::make_shared<NodeFont>();
    settings.GetNodeFont(made->description, *textColor, *nodeColor, sizeLevel);
    made->font = FontFor(made->description);
    return made;
}

std::shared_ptr<const NodeFont> NodeFontStore::Get(const CSettings& settings,
                                                   std::int32_t sizeLevel, ColorRef* textColor,
                                                   ColorRef* nodeColor) {
    settings.GetNodeFont(read_, *textColor, *nodeColor, sizeLevel);
    // The settings' levels: 0, 1 and every other.
    const std::size_t slot = sizeLevel == 0 ? 0 : sizeLevel == 1 ? 1 : 2;
    std::shared_ptr<const NodeFont>& kept = fonts_[slot];
    if (!kept || kept->description != read_) {
        auto made = std::make_shared<NodeFont>();
        made->description = read_;
        made->font = FontFor(read_);
        kept = std::move(made);
    }
    return kept;
}

}  // namespace tq
