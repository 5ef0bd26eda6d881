#pragma once
// A drawing target that draws nothing and keeps every call with its exact
// coordinates and colours, so that tests can check geometry. Pictures made by
// it record into the same list, each call marked with the surface it went to.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Graphics.h"
#include "platform/gfx/Path.h"

namespace tq::gfx {

enum class CallKind : std::uint8_t {
    CreatePicture,  // picture: the new picture's number; rect: (0, 0, width, height), empty if too
                    // large
    DrawPicture,    // picture; rect: position and size
    DrawLine,       // pen; from, to
    DrawRectangle,  // pen; rect
    DrawArc,        // pen; rect: the box; startAngle, sweepAngle
    DrawPath,       // pen; path
    FillPath,       // colour; path
    FillRectangle,  // colour; rect
    FillEllipse,    // colour; rect: the box
    DrawString,     // colour; text, font; from: origin; lefts: those of DrawCharacters, else
                    // empty
    DrawImage,      // rect: position and natural size
};

struct DrawCall {
    CallKind kind = CallKind::DrawLine;
    // 0 for the target itself, n for the n-th picture made from it.
    int surface = 0;
    Smoothing smoothing = Smoothing::None;
    Argb colour = 0;  // of the pen or the fill
    PenStyle penStyle = PenStyle::Solid;
    RectF rect{};
    PointF from{};
    PointF to{};
    double startAngle = 0;
    double sweepAngle = 0;
    std::vector<PathPoint> path{};
    std::u16string text{};
    Font font{};
    std::vector<double> lefts{};
    int picture = 0;

    bool operator==(const DrawCall&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DrawCall& call);

class RecordingGraphics final : public Graphics {
public:
    // Measures with fixed fake metrics.
    RecordingGraphics();
    // Measures with `metrics`, which must outlive the graphics and its pictures.
    explicit RecordingGraphics(const TextMetrics& metrics);
    ~RecordingGraphics() override;
    RecordingGraphics(const RecordingGraphics&) = delete;
    RecordingGraphics& operator=(const RecordingGraphics&) = delete;

    // Every call so far, on the target and on its pictures, in order.
    const std::vector<DrawCall>& Calls() const;
    void ClearCalls();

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
    void DrawCharacters(std::u16string_view text, const Font& font, Argb colour, PointF origin,
                        std::span<const double> lefts) override;
    void DrawImage(const ArgbImage& image, Point at) override;
    std::unique_ptr<Picture> CreatePicture(std::int32_t width, std::int32_t height) override;
    bool CanDraw(const Picture& picture) const override;
    void DrawPicture(const Picture& picture, Point at) override;

private:
    struct Log;
    class RecordedPicture;
    RecordingGraphics(std::shared_ptr<Log> log, int surface);
    DrawCall& Record(CallKind kind);

    std::shared_ptr<Log> log_;
    int surface_ = 0;
};

}  // namespace tq::gfx
