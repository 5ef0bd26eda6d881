/*
 * Reduces lines, splines and arcs to one list of tagged points holding only starts, line ends and
 * cubic triples. Segments enter through MoveOrJoin, which continues the open figure or starts one,
 * and then append their remaining points. figureOpen_ carries that choice between calls, so the
 * order of calls shapes the outline.
 */
#include "platform/gfx/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tq::gfx {
namespace {

constexpr double kPi = std::numbers::pi;

bool IsFinite(PointF p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

PointF Plus(PointF a, PointF b, double factor) {
    return {a.x + factor * b.x, a.y + factor * b.y};
}

PointF Minus(PointF a, PointF b) {
    return {a.x - b.x, a.y - b.y};
}

// The parametric angle of the ellipse point seen from the centre at `angle`
// (radians), continued across turns so that it grows with `angle`.
double ParametricAngle(double angle, double rx, double ry) {
    // On an ellipse with rx 2 and ry 1, the point seen at 45 degrees has the parameter atan2(2,
    // 1), about 63.4 degrees.
    const double t = std::atan2(rx * std::sin(angle), ry * std::cos(angle));
    // atan2 forgets whole turns, so the nearest equivalent is taken: 405 degrees gives 423.4 here,
    // not 63.4.
    return angle + std::remainder(t - angle, 2 * kPi);
}

}  // namespace

void Path::MoveOrJoin(PointF p) {
    if (figureOpen_) {
        // A segment that starts exactly where the figure ends adds no zero-length line. An open
        // figure has at least its start point, so back() is valid.
        if (points_.back().point != p)
            points_.push_back({p, PathPointKind::Line});
        return;
    }
    points_.push_back({p, PathPointKind::Start});
    figureOpen_ = true;
}

void Path::AddCubic(PointF control1, PointF control2, PointF end) {
    points_.push_back({control1, PathPointKind::Bezier});
    points_.push_back({control2, PathPointKind::Bezier});
    points_.push_back({end, PathPointKind::Bezier});
}

void Path::AddLine(PointF from, PointF to) {
    const PointF both[] = {from, to};
    AddLines(both);
}

void Path::AddLines(std::span<const PointF> points) {
    if (points.empty())
        return;
    MoveOrJoin(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i)
        points_.push_back({points[i], PathPointKind::Line});
}

void Path::AddBezier(PointF start, PointF control1, PointF control2, PointF end) {
    MoveOrJoin(start);
    AddCubic(control1, control2, end);
}

void Path::AddBeziers(std::span<const PointF> points) {
    if (points.size() < 4)
        return;
    MoveOrJoin(points[0]);
    // Seven points give curves from i = 1 and i = 4; an eighth would be left over and ignored.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        AddCubic(points[i], points[i + 1], points[i + 2]);
}

void Path::AddCurve(std::span<const PointF> points, double tension) {
    if (points.size() < 2 || !std::isfinite(tension))
        return;
    // Segment P[i] -> P[i+1] becomes the Bézier P[i], P[i] + t/3 (P[i+1] - P[i-1]),
    // P[i+1] - t/3 (P[i+2] - P[i]), P[i+1]; an end point stands in for its missing neighbour.
    const double k = tension / 3;
    const std::size_t last = points.size() - 1;
    MoveOrJoin(points[0]);
    for (std::size_t i = 0; i < last; ++i) {
        // For (0,0), (30,0), (60,30) at tension 0.5, k is 1/6 and the first segment gets the
        // controls (5,0) and (20,-5).
        const PointF before = points[i == 0 ? 0 : i - 1];
        const PointF after = points[std::min(i + 2, last)];
        AddCubic(Plus(points[i], Minus(points[i + 1], before), k),
                 Plus(points[i + 1], Minus(after, points[i]), -k), points[i + 1]);
    }
}

void Path::AddArc(const RectF& box, double startDegrees, double sweepDegrees) {
    // A NaN would otherwise reach the cast to int below, which is undefined.
    if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees) || !IsFinite({box.x, box.y}) ||
        !IsFinite({box.width, box.height}))
        return;
    sweepDegrees = std::clamp(sweepDegrees, -360.0, 360.0);
    const double rx = box.width / 2;
    const double ry = box.height / 2;
    const PointF centre{box.x + rx, box.y + ry};
    const double startAngle = startDegrees * kPi / 180;
    const double t0 = ParametricAngle(startAngle, rx, ry);
    // A full turn adds the sweep directly, so rounding in a second atan2 cannot leave it short.
    const double t1 = sweepDegrees == 360 || sweepDegrees == -360
                          ? t0 + sweepDegrees * kPi / 180
                          : ParametricAngle(startAngle + sweepDegrees * kPi / 180, rx, ry);

    auto at = [&](double t) {
        return PointF{centre.x + rx * std::cos(t), centre.y + ry * std::sin(t)};
    };
    // Direction of travel at t, scaled to the ellipse.
    auto tangent = [&](double t) { return PointF{-rx * std::sin(t), ry * std::cos(t)}; };

    MoveOrJoin(at(t0));
    // Quarter turns at most per Bézier, each with control arms of 4/3 tan(delta/4).
    const double turn = std::abs(t1 - t0);
    // The small slack keeps a quarter turn that rounds slightly high in one piece; 100 degrees of
    // a circle takes two. A zero sweep adds only the joining point.
    const int pieces =
        turn == 0 ? 0 : std::max(1, static_cast<int>(std::ceil(turn / (kPi / 2) - 1e-9)));
    for (int i = 0; i < pieces; ++i) {
        const double a = t0 + (t1 - t0) * i / pieces;
        const double b = t0 + (t1 - t0) * (i + 1) / pieces;
        // The arm has the sign of the sweep, so a backward arc gets its controls on the correct
        // side; a quarter turn gives about 0.5523.
        const double arm = 4.0 / 3.0 * std::tan((b - a) / 4);
        const PointF end = at(b);
        AddCubic(Plus(at(a), tangent(a), arm), Plus(end, tangent(b), -arm), end);
    }
}

void Path::AddRectangle(const RectF& rect) {
    // Stays false afterwards, so the next segment starts its own figure instead of joining the
    // rectangle's last corner.
    figureOpen_ = false;
    points_.push_back({{rect.x, rect.y}, PathPointKind::Start});
    points_.push_back({{rect.Right(), rect.y}, PathPointKind::Line});
    points_.push_back({{rect.Right(), rect.Bottom()}, PathPointKind::Line});
    points_.push_back({{rect.x, rect.Bottom()}, PathPointKind::Line, true});
}

void Path::StartFigure() {
    figureOpen_ = false;
}

void Path::CloseFigure() {
    // Closing only marks the last point and adds none. After a rectangle or an earlier close no
    // figure is open, and the call changes nothing.
    if (figureOpen_ && !points_.empty())
        points_.back().closesFigure = true;
    figureOpen_ = false;
}

}  // namespace tq::gfx
