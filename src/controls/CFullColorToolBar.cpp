/*
 * Builds a toolbar's normal and disabled icons from a single picture strip. CreateFullColor puts
 * the desktop's face colour into the strip, greys a copy, cuts both into cells and hands them to
 * FillToolBar with the layout items. The face must be replaced before greying, because
 * GreyedForDisabled leaves alone just the pixels that equal the background it is given.
 */
#include "controls/CFullColorToolBar.h"

#include <QApplication>
#include <QPalette>
#include <QPixmap>

#include "controls/CommandWidgets.h"
#include "controls/ResourceImages.h"
#include "platform/ResourceLibrary.h"

namespace tq {

namespace {

// Maps v from 0..1 onto shadow..255, truncated. With shadow 160 and a mean of 128, v is about
// 0.502 and the result is 207.
int Grey(double v, int shadow) {
    return static_cast<int>(v * (255 - shadow) + shadow);
}

}  // namespace

QImage GreyedForDisabled(const QImage& image, QRgb background, QRgb shadow) {
    QImage greyed = image.convertToFormat(QImage::Format_RGB32);
    // Pixels of an RGB32 image read back with full alpha, so the background needs it too or the
    // comparison would fail.
    const QRgb plainBackground = background | 0xFF000000u;
    for (int x = 0; x < greyed.width(); ++x) {
        for (int y = 0; y < greyed.height(); ++y) {
            const QRgb c = greyed.pixel(x, y);
            if (c == plainBackground)
                continue;
            // The division truncates, so a nearly black pixel such as (0, 0, 2) has mean 0 and
            // becomes the plain shadow.
            const int mean = (qRed(c) + qGreen(c) + qBlue(c)) / 3;
            const double v = mean / 255.0;
            if (v > 0)
                greyed.setPixel(
                    x, y,
                    qRgb(Grey(v, qRed(shadow)), Grey(v, qGreen(shadow)), Grey(v, qBlue(shadow))));
            else
                greyed.setPixel(x, y, shadow | 0xFF000000u);
        }
    }
    return greyed;
}

// Only exact matches change; a shade one step away from the colour stays.
QImage ReplaceColour(const QImage& image, QRgb from, QRgb to) {
    QImage replaced = image.convertToFormat(QImage::Format_RGB32);
    const QRgb plainFrom = from | 0xFF000000u;
    const QRgb plainTo = to | 0xFF000000u;
    for (int y = 0; y < replaced.height(); ++y)
        for (int x = 0; x < replaced.width(); ++x)
            if (replaced.pixel(x, y) == plainFrom)
                replaced.setPixel(x, y, plainTo);
    return replaced;
}

std::vector<QIcon> CutIcons(const QImage& normal, const QImage& disabled, int width) {
    std::vector<QIcon> icons;
    // A width of 0 would keep the loop below from advancing.
    if (width <= 0)
        return icons;
    // Only whole cells are cut: a strip 50 wide with cells of 16 gives three icons, and the last 2
    // columns are dropped. The disabled strip is cut at the same offsets, so it must have the same
    // layout.
    for (int left = 0; left + width <= normal.width(); left += width) {
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(normal.copy(left, 0, width, normal.height())),
                       QIcon::Normal);
        if (!disabled.isNull())
            icon.addPixmap(QPixmap::fromImage(disabled.copy(left, 0, width, disabled.height())),
                           QIcon::Disabled);
        icons.push_back(icon);
    }
    return icons;
}

bool CFullColorToolBar::CreateFullColor(CommandRouting& routing, std::int32_t toolbarId,
                                        std::int32_t bitmapId, int width, int height) {
    const QImage strip = LoadResourceImage(bitmapId);
    if (strip.isNull())
        return CreateToolBarFromData(*this, toolbarId, width, routing);
    std::vector<CommandLayoutItem> items;
    try {
        // The layout is loaded before the toolbar is touched, so a failure here leaves it as it
        // was. Other exceptions pass to the caller.
        items = CommandLayout::Load(CommandLayout::Kind::kToolbar, toolbarId);
    } catch (const ResourceLibraryError&) {
        return false;
    }
    const QPalette palette = QApplication::palette();
    const QRgb face = palette.color(QPalette::Button).rgb();
    const QImage normal = ReplaceColour(strip, kStripButtonFace, face);
    const QImage disabled = GreyedForDisabled(normal, face, palette.color(QPalette::Dark).rgb());
    setIconSize(QSize(width, height));
    FillToolBar(*this, items, CutIcons(normal, disabled, width), routing);
    return true;
}

}  // namespace tq
