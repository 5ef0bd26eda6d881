#pragma once
// A toolbar whose buttons' pictures come from a 24-bit strip of the resource
// library, with a greyed set computed from it for disabled buttons. The
// strip's (192, 192, 192) is the button face, replaced by the desktop's.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QToolBar>
#include <cstdint>
#include <vector>

#include "controls/CommandRouting.h"

namespace tq {

// The strip's colour that stands for the button face.
inline constexpr QRgb kStripButtonFace = qRgb(192, 192, 192);

// Every pixel other than `background` greyed towards `shadow`: with v the
// pixel's mean of red, green and blue (truncated) over 255, each channel
// becomes trunc(v * (255 - shadow's) + shadow's); black becomes the shadow,
// white stays white.
QImage GreyedForDisabled(const QImage& image, QRgb background, QRgb shadow);

// Every pixel of `from` becomes `to`.
QImage ReplaceColour(const QImage& image, QRgb from, QRgb to);

// The strip cut into cells of `width` x the strip's height, each with its
// normal picture and, when given, its disabled one.
std::vector<QIcon> CutIcons(const QImage& normal, const QImage& disabled, int width);

class CFullColorToolBar : public QToolBar {
public:
    explicit CFullColorToolBar(QWidget* parent = nullptr) : QToolBar(parent) {}

    // Toolbar `toolbarId` of the resource library with the pictures of bitmap
    // `bitmapId` (`width` x `height` each), its commands going to `routing`;
    // without that bitmap the toolbar keeps the pictures of its own. False
    // when the toolbar is missing or malformed.
    bool CreateFullColor(CommandRouting& routing, std::int32_t toolbarId, std::int32_t bitmapId,
                         int width, int height);
};

}  // namespace tq
