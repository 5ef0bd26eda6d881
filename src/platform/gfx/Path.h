#pragma once
// An outline of lines and cubic Béziers, filled by the alternate (even-odd)
// rule. Segments added one after another join into one figure: when the new
// segment does not start where the figure ends, a straight line joins them.
// A rectangle is a closed figure of its own; after CloseFigure or StartFigure
// the next segment begins a new figure. Arcs and cardinal splines are stored
// as Béziers, so every backend strokes and fills the same outline.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace tq::gfx {

enum class PathPointKind : std::uint8_t {
    Start,   // first point of a figure
    Line,    // end of a straight segment
    Bezier,  // one of the three points of a cubic segment: two controls, then the end
};

struct PathPoint {
    PointF point;
    PathPointKind kind = PathPointKind::Start;
    bool closesFigure = false;  // set on the last point of a closed figure
    bool operator==(const PathPoint&) const = default;
};

class Path {
public:
    static constexpr double kDefaultTension = 0.5;

    void AddLine(PointF from, PointF to);
    // A polyline through the points; a single point only joins the figure.
    void AddLines(std::span<const PointF> points);
    void AddBezier(PointF start, PointF control1, PointF control2, PointF end);
    // A run of joined Béziers: a start point, then three points per curve.
    // Points that make no whole curve are ignored.
    void AddBeziers(std::span<const PointF> points);
    // A cardinal spline through the points (at least two).
    void AddCurve(std::span<const PointF> points, double tension = kDefaultTension);
    // A part of the ellipse inscribed in `box`. Angles are in degrees, seen
    // from the centre, 0 pointing right and positive turning clockwise on the
    // screen; a sweep beyond a full turn is cut to one turn.
    void AddArc(const RectF& box, double startDegrees, double sweepDegrees);
    void AddRectangle(const RectF& rect);

    // The next segment begins a new figure; the current one stays open.
    void StartFigure();
    // Closes the current figure with a line back to its start.
    void CloseFigure();

    const std::vector<PathPoint>& Points() const { return points_; }
    bool IsEmpty() const { return points_.empty(); }

private:
    // Continues the open figure at `p` (joining with a line when it ends
    // elsewhere) or starts a new figure there.
    void MoveOrJoin(PointF p);
    void AddCubic(PointF control1, PointF control2, PointF end);

    std::vector<PathPoint> points_;
    bool figureOpen_ = false;
};

}  // namespace tq::gfx
