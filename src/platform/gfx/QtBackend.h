#pragma once
// The drawing layer on the screen's text engine: text measured with the
// installed fonts at a fixed 96 pixels per inch, and drawing into an ArgbImage.
// A QGuiApplication must exist; use from the GUI thread only.

#include <memory>

#include "platform/ArgbImage.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/TextMetrics.h"

class QImage;

namespace tq::gfx {

// A copy of the pixels as a QImage for a widget to show; a null QImage when
// they do not fill the image's size.
QImage ToQImage(const ArgbImage& image);

// Faces resolve through the system's font configuration, so a face name with
// a metric-compatible substitute gets that substitute; a face with neither
// gets the generic sans-serif face. Kerning is off, so each character's box
// is its own advance whether it is drawn alone or in its text.
class QtTextMetrics final : public TextMetrics {
public:
    QtTextMetrics();
    ~QtTextMetrics() override;
    QtTextMetrics(const QtTextMetrics&) = delete;
    QtTextMetrics& operator=(const QtTextMetrics&) = delete;

    SizeF MeasureString(const Font& font, std::u16string_view text) const override;
    std::vector<RectF> CharacterBoxes(const Font& font, std::u16string_view text) const override;
    // The one box, without copying the text's others.
    RectF CharacterBox(const Font& font, std::u16string_view text,
                       std::size_t index) const override;

private:
    friend class ImageGraphics;
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

// Draws into an image's own pixels. The image must outlive the graphics and
// keep its pixels while it is drawn into; nothing is drawn into an image whose
// pixels do not fill its size. Pictures it makes share its text metrics.
//
// Coordinates and measures are logical pixels (96 per inch); a scale above 1
// (the screen's device pixel ratio) draws them into an image of that many
// device pixels per logical one, so that text and lines are as sharp as the
// screen shows them. Its pictures hold their pixels at the same ratio.
class ImageGraphics final : public Graphics {
public:
    // Measures and draws text with metrics of its own.
    explicit ImageGraphics(ArgbImage& target);
    // Measures and draws text with `metrics` (a window's, whose measured
    // texts it then shares), which must outlive the graphics and its
    // pictures.
    ImageGraphics(ArgbImage& target, const QtTextMetrics& metrics, double scale = 1.0);
    ~ImageGraphics() override;
    ImageGraphics(const ImageGraphics&) = delete;
    ImageGraphics& operator=(const ImageGraphics&) = delete;

    const TextMetrics& Metrics() const override;
    // Device pixels per logical pixel (1 to 8; any other ratio draws at 1).
    double Scale() const;
    // The device pixels that cover `logical` pixels at that ratio.
    static std::int32_t DevicePixels(std::int32_t logical, double scale);

    void DrawLine(const Pen& pen, PointF from, PointF to) override;
    void DrawRectangle(const Pen& pen, const RectF& rect) override;
    void DrawArc(const Pen& pen, const RectF& box, double startDegrees,
                 double sweepDegrees) override;
    void DrawPath(const Pen& pen, const Path& path) override;
    void FillPath(Argb colour, const Path& path) override;
    void FillRectangle(Argb colour, const RectF& rect) override;
    void FillEllipse(Argb colour, const RectF& box) override;
    void DrawString(std::u16string_view text, const Font& font, Argb colour,
                    PointF origin) override;
    void DrawCharacters(std::u16string_view text, const Font& font, Argb colour, PointF origin,
                        std::span<const double> lefts) override;
    void DrawImage(const ArgbImage& image, Point at) override;
    std::unique_ptr<Picture> CreatePicture(std::int32_t width, std::int32_t height) override;
    // Takes the old picture's pixels when they hold the new size and are not
    // more than a few times larger.
    std::unique_ptr<Picture> RemakePicture(std::unique_ptr<Picture> old, std::int32_t width,
                                           std::int32_t height) override;
    bool CanDraw(const Picture& picture) const override;
    void DrawPicture(const Picture& picture, Point at) override;

private:
    struct Painter;
    ImageGraphics(ArgbImage& target, std::shared_ptr<const QtTextMetrics> metrics, double scale);
    std::unique_ptr<Painter> painter_;
};

}  // namespace tq::gfx
