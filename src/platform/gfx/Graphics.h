#pragma once
// A drawing target in place of a GDI+ Graphics: pens one pixel wide, solid
// fills, alternate-filled paths, text and bitmaps, and off-screen pictures
// that are drawn once and copied to the target. Integer coordinates name
// pixel centres. The smoothing mode stays set until it is changed; a fresh
// target starts without smoothing.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/gfx/Colour.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

namespace tq {
struct ArgbImage;
}

namespace tq::gfx {

class Graphics;
class Path;
class TextMetrics;

// A picture keeps its pixels in memory: one of a size that is not positive or
// beyond these bounds is empty.
constexpr std::int32_t kMaxPictureSide = 1 << 16;
constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 26;

constexpr bool IsPictureSize(std::int32_t width, std::int32_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           std::int64_t{width} * height <= kMaxPicturePixels;
}

enum class Smoothing : std::uint8_t { None, HighQuality };

enum class PenStyle : std::uint8_t {
    Solid,
    Dotted,  // one pixel drawn, one left out
};

// Always one pixel wide.
struct Pen {
    Argb colour = kOpaqueBlack;
    PenStyle style = PenStyle::Solid;
    bool operator==(const Pen&) const = default;
};

// An off-screen picture made by a target for copying back to it. A new one
// starts fully transparent; one remade from an older picture keeps whatever
// that one held, so its maker draws every pixel it copies.
class Picture {
public:
    virtual ~Picture() = default;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    // Draws into the picture.
    virtual Graphics& Canvas() = 0;
};

class Graphics {
public:
    virtual ~Graphics() = default;

    void SetSmoothing(Smoothing mode) { smoothing_ = mode; }
    Smoothing GetSmoothing() const { return smoothing_; }

    // The metrics by which text is measured and drawn on this target.
    virtual const TextMetrics& Metrics() const = 0;

    virtual void DrawLine(const Pen& pen, PointF from, PointF to) = 0;
    virtual void DrawRectangle(const Pen& pen, const RectF& rect) = 0;
    // Angles as Path::AddArc takes them.
    virtual void DrawArc(const Pen& pen, const RectF& box, double startDegrees,
                         double sweepDegrees) = 0;
    virtual void DrawPath(const Pen& pen, const Path& path) = 0;
    virtual void FillPath(Argb colour, const Path& path) = 0;
    // Rectangles and ellipses of no width or height fill nothing.
    virtual void FillRectangle(Argb colour, const RectF& rect) = 0;
    virtual void FillEllipse(Argb colour, const RectF& box) = 0;
    // The text on one line whose layout box has its top left at `origin`.
    virtual void DrawString(std::u16string_view text, const Font& font, Argb colour,
                            PointF origin) = 0;
    // Each character of `text` as DrawString draws it alone, the layout box
    // of character i with its top left at (origin.x + lefts[i], origin.y):
    // a run placed character by character, drawn in one call. Nothing is
    // drawn unless there is one left per character.
    virtual void DrawCharacters(std::u16string_view text, const Font& font, Argb colour,
                                PointF origin, std::span<const double> lefts) = 0;
    // The image at its natural size, blended over the target; an image whose
    // pixels do not fill its size is not drawn.
    virtual void DrawImage(const ArgbImage& image, Point at) = 0;

    // An off-screen picture of this target's kind.
    virtual std::unique_ptr<Picture> CreatePicture(std::int32_t width, std::int32_t height) = 0;
    // The same, where the target may take the memory of `old`, a picture it
    // no longer needs: a picture redrawn at every change need not cost a new
    // allocation each time.
    virtual std::unique_ptr<Picture> RemakePicture(std::unique_ptr<Picture> old, std::int32_t width,
                                                   std::int32_t height) {
        old.reset();
        return CreatePicture(width, height);
    }
    // Whether DrawPicture copies that picture: it was made by this kind of
    // target (a recording: by this recording).
    virtual bool CanDraw(const Picture& picture) const = 0;
    // Copies a picture made by this kind of target, replacing the pixels
    // under it; a picture of another kind is not drawn.
    virtual void DrawPicture(const Picture& picture, Point at) = 0;

private:
    Smoothing smoothing_ = Smoothing::None;
};

}  // namespace tq::gfx
