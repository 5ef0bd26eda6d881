/*
 * Builds the fonts of formula nodes from the settings and shares them, so that nodes of one size
 * level can use one NodeFont and its measured sizes. NodeFontStore keeps three slots by size level
 * and replaces a slot's font only when the description or the em has changed. Each NodeFont
 * remembers the sizes of short texts and the box of a dot for the text metrics it was last asked
 * with. The text and node colours are not part of a font and are read anew on every request.
 */
#include "formula/nodes/NodeFont.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "settings/CSettings.h"

namespace tq {

namespace {

// Strike-out and character set are not carried into the drawing font.
gfx::Font FontFor(const FontDescription& description) {
    const int style = (description.weight >= FontDescription::kBoldWeight ? gfx::Font::kBold : 0) |
                      (description.italic ? gfx::Font::kItalic : 0) |
                      (description.underline ? gfx::Font::kUnderline : 0);
    return {description.face, static_cast<double>(description.pointSize), style};
}

// FontDescription's equality, the face compared as bytes: every node asks.
// A field added to the description must be compared here too.
static_assert(sizeof(FontDescription) == sizeof(std::u16string) + 4 * sizeof(std::int32_t));
bool AlikeFace(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}
// Covers every field but the face, also those FontFor leaves out, so a change in one of them still
// makes a new font.
bool AlikeStyle(const FontDescription& a, const FontDescription& b) {
    return a.pointSize == b.pointSize && a.weight == b.weight && a.italic == b.italic &&
           a.underline == b.underline && a.strikeOut == b.strikeOut && a.charset == b.charset;
}
bool Alike(const FontDescription& a, const FontDescription& b) {
    return AlikeStyle(a, b) && AlikeFace(a.face, b.face);
}

}  // namespace

std::shared_ptr<const NodeFont> NodeFont::Make(const CSettings& settings, std::int32_t sizeLevel,
                                               ColorRef* textColor, ColorRef* nodeColor) {
    auto made = std::make_shared<NodeFont>();
    settings.GetNodeFont(made->description, *textColor, *nodeColor, sizeLevel);
    made->font = FontFor(made->description);
    // The em follows the formula's main size, not the size of this level, so gaps around small
    // scripts keep the formula's proportions.
    made->em = FormulaEm::OfPoints(settings.Format.Size);
    return made;
}

// Measured sizes hold for one metrics object at a time, told apart by address. Both caches must be
// dropped together when it changes, or sizes from one device would be used on another.
void NodeFont::Keep(const gfx::TextMetrics& metrics) const {
    if (metrics_ == &metrics)
        return;
    metrics_ = &metrics;
    shortTextCount_ = 0;
    dot_.reset();
}

gfx::SizeF NodeFont::ShortTextSize(const gfx::TextMetrics& metrics,
                                   std::u16string_view text) const {
    // Only texts of one or two code units are kept; longer ones are measured on each call.
    if (text.size() > 2)
        return metrics.MeasureString(font, text);
    Keep(metrics);
    for (std::size_t i = 0; i < shortTextCount_; ++i) {
        const ShortText& kept = shortTexts_[i];
        if (kept.length == text.size() && std::equal(text.begin(), text.end(), kept.text.begin()))
            return kept.size;
    }
    const gfx::SizeF size = metrics.MeasureString(font, text);
    // A full cache evicts nothing: further texts are measured each time until Keep empties it for
    // other metrics.
    if (shortTextCount_ < kShortTexts) {
        ShortText& kept = shortTexts_[shortTextCount_++];
        std::copy(text.begin(), text.end(), kept.text.begin());
        kept.length = text.size();
        kept.size = size;
    }
    return size;
}

gfx::RectF NodeFont::DotBox(const gfx::TextMetrics& metrics) const {
    Keep(metrics);
    if (!dot_)
        dot_ = metrics.CharacterBox(font, u".", 0);
    return *dot_;
}

// The reference returned is to the store's slot, which a later call may refill; a caller that must
// keep this font copies the pointer.
const std::shared_ptr<const NodeFont>& NodeFontStore::Get(const CSettings& settings,
                                                          std::int32_t sizeLevel,
                                                          ColorRef* textColor,
                                                          ColorRef* nodeColor) {
    // The settings' levels: 0, 1 and every other.
    const std::size_t slot = sizeLevel == 0 ? 0 : sizeLevel == 1 ? 1 : 2;
    // Held steady, only the levels themselves: a face scales the others
    // from its own level, so they may differ from the slot's font.
    const bool steady =
        steady_ > 0 && sizeLevel >= 0 && static_cast<std::size_t>(sizeLevel) == slot;
    // While held steady, a slot already compared with these settings is returned without another
    // comparison; only the colours are read.
    if (steady && checked_[slot] == &settings) {
        settings.GetNodeColors(*textColor, *nodeColor);
        return fonts_[slot];
    }
    const std::shared_ptr<const NodeFont>& font =
        Compare(settings, sizeLevel, slot, textColor, nodeColor);
    // A level that merely shares the slot clears the mark. After level 3 has refilled slot 2, the
    // next request for level 2 therefore compares again instead of returning level 3's font.
    checked_[slot] = steady ? &settings : nullptr;
    return font;
}

const std::shared_ptr<const NodeFont>& NodeFontStore::Compare(const CSettings& settings,
                                                              std::int32_t sizeLevel,
                                                              std::size_t slot, ColorRef* textColor,
                                                              ColorRef* nodeColor) {
    std::shared_ptr<const NodeFont>& kept = fonts_[slot];
    // The usual case, the font kept still the settings' one, without
    // reading the face's name into a description first.
    if (!face_ && kept && kept->em == FormulaEm::OfPoints(settings.Format.Size) &&
        AlikeStyle(kept->description, settings.GetNodeFontStyle(sizeLevel)) &&
        AlikeFace(kept->description.face, FontDescription::FittedFace(settings.Format.FontName))) {
        settings.GetNodeColors(*textColor, *nodeColor);
        return kept;
    }
    settings.GetNodeFont(read_, *textColor, *nodeColor, sizeLevel);
    // A face with a positive size sets the em too; otherwise the settings' main size does.
    const FormulaEm em = FormulaEm::OfPoints(face_ && face_->pointSize > 0 ? face_->pointSize
                                                                           : settings.Format.Size);
    if (face_) {
        std::int32_t base = read_.pointSize;
        if (face_->sizeLevel != sizeLevel) {
            // Copies take the colours of this second reading, so the caller's keep those of the
            // level asked for.
            ColorRef text = *textColor;
            ColorRef node = *nodeColor;
            settings.GetNodeFont(base_, text, node, face_->sizeLevel);
            base = base_.pointSize;
        }
        // Scales the face's size by the settings' ratio between the two levels, rounded to
        // nearest. With settings of 12 at the face's level and 8 at this one, a face of 10 gives
        // (80 + 6) / 12 = 7. The product is taken in 64 bits so that it cannot overflow, and a
        // base of 0 or less falls back to the face's own size.
        const std::int64_t scaled =
            base > 0 ? (std::int64_t{read_.pointSize} * face_->pointSize + base / 2) / base
                     : face_->pointSize;
        // Never below one point, however small the ratio.
        read_.pointSize = static_cast<std::int32_t>(std::max<std::int64_t>(1, scaled));
        read_.SetFace(face_->face);
    }
    if (!kept || !Alike(kept->description, read_) || kept->em != em) {
        // A new object rather than a change to the old one: whoever still shares the old font
        // keeps it with measurements that match it.
        auto made = std::make_shared<NodeFont>();
        made->description = read_;
        made->font = FontFor(read_);
        made->em = em;
        kept = std::move(made);
    }
    return kept;
}

}  // namespace tq
