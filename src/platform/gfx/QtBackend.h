#pragma once
// The drawing layer on the screen's text engine: text measured with the
// installed fonts at a fixed 96 pixels per inch, and drawing into an ArgbImage.
// A QGuiApplication must exist; use from the GUI thread only.

#include <memory>

#include "platform/gfx/Graphics.h"
#include "platform/gfx/TextMetrics.h"

namespace tq::gfx {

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

private:
    friend class ImageGraphics;
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

// Draws into an image's own pixels. The image must outlive the graphics and
// keep its pixels while it is drawn into; nothing is drawn into an image whose
// pixels do not fill its size.
class ImageGraphics final : public Graphics {
public:
    explicit ImageGraphics(ArgbImage& target);
    ~ImageGraphics() override;
    ImageGraphics(const ImageGraphics&) = delete;
    ImageGraphics& operator=(const ImageGraphics&) = delete;

    const TextMetrics& Metrics() const override;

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
    void DrawImage(const ArgbImage& image, Point at) override;
    std::unique_ptr<Picture> CreatePicture(std::int32_t width, std::int32_t height) override;
    void DrawPicture(const Picture& picture, Point at) override;

private:
    struct Painter;
    std::unique_ptr<Painter> painter_;
};

}  // namespace tq::gfx
