/*
 * Lists the outline font families that source_ supplies, each with a mark, its kind as item data
 * and, if wanted, its own font. KindAt and FindFamily read the entries themselves, so they find
 * nothing before Fill. SetOwnFont works before or after it, since Fill applies the flag to new
 * entries and SetOwnFont rewrites those present.
 */
#include "controls/CFontCombo.h"

#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QPixmap>

#include "controls/ResourceImages.h"

namespace tq {

namespace {

constexpr std::int32_t kFontMarksId = 175;
constexpr int kMarkWidth = 15;
constexpr int kOutlineMark = 1;
constexpr int kPointSize = 9;

// The mark is the second cell of the strip, x 15 to 29, so the strip must be at least 30 wide. A
// narrower or null image gives an empty icon.
QIcon OutlineMark() {
    const QImage strip = LoadResourceImage(kFontMarksId);
    if (strip.width() < 2 * kMarkWidth)
        return QIcon();
    QImage mark = strip.copy(kOutlineMark * kMarkWidth, 0, kMarkWidth, strip.height())
                      .convertToFormat(QImage::Format_ARGB32);
    // Magenta is transparent.
    for (int y = 0; y < mark.height(); ++y) {
        for (int x = 0; x < mark.width(); ++x) {
            // The mask leaves alpha out of the comparison. Writing 0 makes the pixel transparent
            // only because the image was converted to a format with alpha.
            if ((mark.pixel(x, y) & 0xFFFFFFu) == 0xFF00FFu)
                mark.setPixel(x, y, 0);
        }
    }
    return QIcon(QPixmap::fromImage(mark));
}

}  // namespace

CFontCombo::CFontCombo(QWidget* parent) : QComboBox(parent), source_(&InstalledFamilies) {
    setIconSize(QSize(kMarkWidth, kMarkWidth));
}

std::vector<FontFamily> CFontCombo::InstalledFamilies() {
    std::vector<FontFamily> families;
    for (const QString& name : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(name))
            continue;
        families.push_back({name, QFontDatabase::isSmoothlyScalable(name)});
    }
    return families;
}

void CFontCombo::Fill() {
    clear();
    const QIcon mark = OutlineMark();
    for (const FontFamily& family : source_()) {
        if (!family.outline)
            continue;
        addItem(mark, family.name, static_cast<int>(FontKind::kOutline));
        if (ownFont_)
            setItemData(count() - 1, QFont(family.name, kPointSize), Qt::FontRole);
    }
    filled_ = true;
}

void CFontCombo::SetOwnFont(bool ownFont) {
    ownFont_ = ownFont;
    for (int i = 0; i < count(); ++i)
        setItemData(i, ownFont_ ? QVariant(QFont(itemText(i), kPointSize)) : QVariant(),
                    Qt::FontRole);
}

CFontCombo::FontKind CFontCombo::KindAt(int index) const {
    if (index < 0 || index >= count())
        return FontKind::kOther;
    return static_cast<FontKind>(itemData(index).toInt());
}

// The exact names get a full pass first, so "Arial" finds its own entry even when "Arial Black"
// stands before it. An empty name is turned away because each entry would count as beginning with
// it.
int CFontCombo::FindFamily(const QString& name) const {
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(name, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

}  // namespace tq
