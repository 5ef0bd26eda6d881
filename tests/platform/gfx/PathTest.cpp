/*
 * Builds paths through their drawing calls and compares the points that come out with points
 * worked out beforehand, covering how segments join into figures, how arcs and cardinal splines
 * turn into cubic Béziers, and which input adds nothing. The table-driven suites share one
 * pattern: a row holds the input and the expected points, the test parameter is the row's index,
 * and ExpectPoints compares the two lists. In such a list a figure begins with a Start point, a
 * cubic adds three Bezier points after the current one, and closing a figure sets a flag on its
 * last point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/Path.h"
#include "support/CaseRows.h"

namespace tq::gfx {
namespace {

using K = PathPointKind;

// S and B leave closesFigure at the default of PathPoint, so in the expected lists only an L can
// mark the end of a closed figure.
PathPoint S(double x, double y) {
    return {{x, y}, K::Start};
}
PathPoint L(double x, double y, bool closes = false) {
    return {{x, y}, K::Line, closes};
}
PathPoint B(double x, double y) {
    return {{x, y}, K::Bezier};
}

// Kinds and closing flags must match exactly, while coordinates may differ by 1e-9 because arcs
// and splines are computed in floating point. The size check comes first so that the loop cannot
// read past the shorter list; a failing ASSERT leaves this helper only, and the calling test goes
// on.
void ExpectPoints(const std::vector<PathPoint>& actual, const std::vector<PathPoint>& expected,
                  const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].kind, expected[i].kind) << what << ", point " << i;
        EXPECT_NEAR(actual[i].point.x, expected[i].point.x, 1e-9) << what << ", point " << i;
        EXPECT_NEAR(actual[i].point.y, expected[i].point.y, 1e-9) << what << ", point " << i;
        EXPECT_EQ(actual[i].closesFigure, expected[i].closesFigure) << what << ", point " << i;
    }
}

constexpr PointF kA{0, 0}, kB{10, 0}, kC{10, 10}, kD{0, 10};

struct SegmentCase {
    const char* what;
    std::function<void(Path&)> build;
    std::vector<PathPoint> expected;
};

// A row's build function receives an empty path, so its first segment begins the first figure with
// a Start point.
const SegmentCase kSegmentCases[] = {
    {"lines that meet share their point",
     [](Path& p) {
         p.AddLine(kA, kB);
         p.AddLine(kB, kC);
     },
     {S(0, 0), L(10, 0), L(10, 10)}},
    {"a gap between lines is joined by a line",
     [](Path& p) {
         p.AddLine(kA, kB);
         // This line starts at (10, 10) while the figure stands at (10, 0), so its start point
         // enters the list as a Line point and not as a second Start.
         p.AddLine(kC, kD);
     },
     {S(0, 0), L(10, 0), L(10, 10), L(0, 10)}},
    {"StartFigure leaves the first figure open and starts another",
     [](Path& p) {
         p.AddLine(kA, kB);
         p.StartFigure();
         p.AddLine(kC, kD);
     },
     {S(0, 0), L(10, 0), S(10, 10), L(0, 10)}},
    {"CloseFigure closes the first figure and starts another",
     [](Path& p) {
         p.AddLine(kA, kB);
         // Closing adds no point back to (0, 0): it sets the flag on the existing last point, (10,
         // 0), and makes the next line begin with a Start.
         p.CloseFigure();
         p.AddLine(kC, kD);
     },
     {S(0, 0), L(10, 0, true), S(10, 10), L(0, 10)}},
    {"a rectangle is a closed figure of its own",
     [](Path& p) {
         p.AddLine(kA, kB);
         // The rectangle is x, y, width, height, so its far corner is (1 + 3, 2 + 4) = (4, 6). It
         // is joined neither to the line before it nor to the one after, although StartFigure is
         // not called.
         p.AddRectangle({1, 2, 3, 4});
         p.AddLine(kC, kD);
     },
     {S(0, 0), L(10, 0), S(1, 2), L(4, 2), L(4, 6), L(1, 6, true), S(10, 10), L(0, 10)}},
    {"a Bézier joins a line",
     [](Path& p) {
         p.AddLine(kA, kB);
         p.AddBezier(kC, {8, 12}, {2, 12}, kD);
     },
     {S(0, 0), L(10, 0), L(10, 10), B(8, 12), B(2, 12), B(0, 10)}},
    {"points that make no whole Bézier are ignored",
     [](Path& p) {
         // The first cubic takes four points and a further one takes three more, since it starts
         // where the last ended. Six points make one cubic and leave two over, which are dropped.
         const PointF points[] = {kA, kB, kC, kD, {5, 5}, {6, 6}};
         p.AddBeziers(points);
     },
     {S(0, 0), B(10, 0), B(10, 10), B(0, 10)}},
    {"fewer than four points make no Bézier",
     [](Path& p) {
         const PointF points[] = {kA, kB, kC};
         p.AddBeziers(points);
     },
     {}},
    {"a polyline of one point only joins the figure",
     [](Path& p) {
         p.AddLine(kA, kB);
         const PointF one[] = {kC};
         // One point makes no segment of its own, yet it still extends the open figure from (10,
         // 0) to (10, 10).
         p.AddLines(one);
     },
     {S(0, 0), L(10, 0), L(10, 10)}},
    {"closing an empty path does nothing",
     [](Path& p) {
         p.CloseFigure();
         p.CloseFigure();
         p.AddLine(kA, kB);
     },
     {S(0, 0), L(10, 0)}},
    {"closing twice marks the figure once",
     [](Path& p) {
         p.AddLine(kA, kB);
         p.CloseFigure();
         p.CloseFigure();
     },
     {S(0, 0), L(10, 0, true)}},
};

class PathSegmentsTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PathSegmentsTest, SegmentsJoinIntoFiguresUntilClosedOrRestarted) {
    const SegmentCase& c = kSegmentCases[GetParam()];
    Path path;
    c.build(path);
    ExpectPoints(path.Points(), c.expected, c.what);
}

INSTANTIATE_TEST_SUITE_P(Builds, PathSegmentsTest, test::Rows(kSegmentCases),
                         test::RowNames(kSegmentCases,
                                        [](const SegmentCase& c) { return std::string(c.what); }));

// Control arm of a quarter circle of radius 1 drawn as one cubic.
const double kQuarter = 4 * (std::sqrt(2.0) - 1) / 3;

struct ArcCase {
    const char* what;
    RectF box;
    double start;
    double sweep;
    std::vector<PathPoint> expected;
};

// Angles are in degrees, with 0 at the right and y growing downwards, so 90 is the bottom, 180 the
// left and -90 the top. The 3-pixel boxes have radius 1.5, which scales the control arm; the one
// at (4, 7) has its centre at (5.5, 8.5). Their half turns are split at the quarter, giving 1 + 2
// * 3 = 7 points.
const ArcCase kArcCases[] = {
    {"left to top",
     {0, 0, 2, 2},
     180,
     90,
     {S(0, 1), B(0, 1 - kQuarter), B(1 - kQuarter, 0), B(1, 0)}},
    {"right to bottom",
     {0, 0, 2, 2},
     0,
     90,
     {S(2, 1), B(2, 1 + kQuarter), B(1 + kQuarter, 2), B(1, 2)}},
    {"right to top, negative sweep",
     {0, 0, 2, 2},
     0,
     -90,
     {S(2, 1), B(2, 1 - kQuarter), B(1 + kQuarter, 0), B(1, 0)}},
    {"upper half of a 3-pixel box",
     {4, 7, 3, 3},
     180,
     180,
     {S(4, 8.5), B(4, 8.5 - 1.5 * kQuarter), B(5.5 - 1.5 * kQuarter, 7), B(5.5, 7),
      B(5.5 + 1.5 * kQuarter, 7), B(7, 8.5 - 1.5 * kQuarter), B(7, 8.5)}},
    {"lower half of a 3-pixel box",
     {7, 7, 3, 3},
     0,
     180,
     {S(10, 8.5), B(10, 8.5 + 1.5 * kQuarter), B(8.5 + 1.5 * kQuarter, 10), B(8.5, 10),
      B(8.5 - 1.5 * kQuarter, 10), B(7, 8.5 + 1.5 * kQuarter), B(7, 8.5)}},
};

class PathArcTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PathArcTest, ArcsTurnClockwiseOnTheScreenForPositiveSweeps) {
    const ArcCase& c = kArcCases[GetParam()];
    Path path;
    // The path is still empty, so the arc begins with a Start point and not with a joining line.
    path.AddArc(c.box, c.start, c.sweep);
    ExpectPoints(path.Points(), c.expected, c.what);
}

INSTANTIATE_TEST_SUITE_P(Arcs, PathArcTest, test::Rows(kArcCases),
                         test::RowNames(kArcCases,
                                        [](const ArcCase& c) { return std::string(c.what); }));

TEST(Path, ArcAnglesAreSeenFromTheCentreOfAnEllipse) {
    // The ray at 45 degrees from the centre of a 4 x 2 ellipse meets it where
    // (t/2)^2 + t^2 = 1.
    const double t = 2 / std::sqrt(5.0);
    Path path;
    // Here t is about 0.894, so the start is near (2.894, 1.894). Using 45 degrees as the
    // ellipse's parameter would give about (3.414, 1.707) instead. A sweep of zero still adds the
    // start point.
    path.AddArc({0, 0, 4, 2}, 45, 0);
    ExpectPoints(path.Points(), {S(2 + t, 1 + t)}, "start of an empty sweep");

    Path quarter;
    // The sweep runs from -45 to 45 degrees and crosses 0. It is cut there although it spans only
    // 90 degrees, so point 3, where the first cubic ends, is the rightmost point (4, 1).
    quarter.AddArc({0, 0, 4, 2}, -45, 90);
    const auto& points = quarter.Points();
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(points.front().point.x, 2 + t, 1e-9);
    EXPECT_NEAR(points.front().point.y, 1 - t, 1e-9);
    EXPECT_NEAR(points.back().point.x, 2 + t, 1e-9);
    EXPECT_NEAR(points.back().point.y, 1 + t, 1e-9);
    ASSERT_EQ(points.size(), 7u) << "two Béziers, split at the ellipse's right end";
    EXPECT_NEAR(points[3].point.x, 4, 1e-9);
    EXPECT_NEAR(points[3].point.y, 1, 1e-9);
}

TEST(Path, ArcSweepsBeyondATurnAreCutAndBadAnglesAddNothing) {
    Path full;
    // A sweep of 720 is cut to one full turn: a start point and four cubics make 1 + 4 * 3 = 13
    // points, the last falling on the first.
    full.AddArc({0, 0, 2, 2}, 90, 720);
    const auto& points = full.Points();
    ASSERT_EQ(points.size(), 13u) << "four quarter Béziers";
    EXPECT_NEAR(points.front().point.x, points.back().point.x, 1e-9);
    EXPECT_NEAR(points.front().point.y, points.back().point.y, 1e-9);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Only the first element names its type; the braced ones after it are converted to that same
    // pair.
    for (auto [start, sweep] : {std::pair{nan, 90.0}, {0.0, nan}, {inf, 90.0}, {0.0, -inf}}) {
        Path path;
        path.AddArc({0, 0, 2, 2}, start, sweep);
        EXPECT_TRUE(path.IsEmpty()) << start << " " << sweep;
    }
    Path path;
    // The box is checked as well as the angles: one coordinate that is not a number rejects the
    // whole arc.
    path.AddArc({0, nan, 2, 2}, 0, 90);
    EXPECT_TRUE(path.IsEmpty());
}

const PointF kSplinePoints[] = {{0, 0}, {3, 3}, {6, 0}};

struct SplineCase {
    double tension;
    std::vector<PathPoint> expected;
};

// Each control point lies a third of the tangent away from its end. For tension 0.5 the tangent at
// (0, 0) is 0.5 * (3, 3), giving the control (0.5, 0.5); at (3, 3) it is 0.5 * (6, 0) = (3, 0),
// giving (2, 3) and (4, 3). At tension 0 the controls fall on the ends and the pieces are
// straight.
const SplineCase kSplineCases[] = {
    {0.5, {S(0, 0), B(0.5, 0.5), B(2, 3), B(3, 3), B(4, 3), B(5.5, 0.5), B(6, 0)}},
    {1, {S(0, 0), B(1, 1), B(1, 3), B(3, 3), B(5, 3), B(5, 1), B(6, 0)}},
    {0, {S(0, 0), B(0, 0), B(3, 3), B(3, 3), B(3, 3), B(6, 0), B(6, 0)}},
};

class PathSplineTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PathSplineTest, CardinalSplinesBecomeBeziersByTheTensionRule) {
    const SplineCase& c = kSplineCases[GetParam()];
    Path path;
    path.AddCurve(kSplinePoints, c.tension);
    ExpectPoints(path.Points(), c.expected, "tension");
}

INSTANTIATE_TEST_SUITE_P(Tensions, PathSplineTest, test::Rows(kSplineCases),
                         test::RowNames(kSplineCases, [](const SplineCase& c) {
                             std::ostringstream label;
                             label << "tension " << c.tension;
                             return label.str();
                         }));

TEST(Path, ASplinesTensionIsAHalfByDefault) {
    Path byDefault;
    byDefault.AddCurve(kSplinePoints);
    // The lists are compared with ==, without a tolerance, so the default must give the very same
    // numbers as an explicit 0.5.
    EXPECT_EQ(byDefault.Points(), [&] {
        Path p;
        p.AddCurve(kSplinePoints, 0.5);
        return p.Points();
    }());
}

// Weighs the four points by the cubic Bernstein polynomials: t = 0 gives p0, t = 1 gives p3, and t
// = 0.5 weighs them 1/8, 3/8, 3/8 and 1/8.
PointF BezierAt(PointF p0, PointF p1, PointF p2, PointF p3, double t) {
    const double u = 1 - t;
    return {u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y};
}

TEST(Path, SplinePassesThroughTheCardinalCurveOfItsPoints) {
    // The same curve in Hermite form: tangent T (P[i+1] - P[i-1]) at each
    // point, the end points standing in for their missing neighbours.
    const std::vector<PointF> points = {{0, 0}, {4, 7}, {9, 6}, {12, -2}, {20, 1}, {21, 9}};
    const double tension = 0.7;
    Path path;
    path.AddCurve(points, tension);
    const auto& out = path.Points();
    // Six points give five cubics and 16 path points. The loop below reads up to index 3 * 4 + 3 =
    // 15, so a wrong count has to stop the test here.
    ASSERT_EQ(out.size(), 1 + 3 * (points.size() - 1));

    const std::size_t n = points.size();
    auto tangent = [&](std::size_t i) {
        // The test for 0 keeps the unsigned index from wrapping round. At the first point the
        // tangent is 0.7 * ((4, 7) - (0, 0)) = (2.8, 4.9).
        const PointF before = points[i == 0 ? 0 : i - 1];
        const PointF after = points[i + 1 < n ? i + 1 : n - 1];
        return PointF{tension * (after.x - before.x), tension * (after.y - before.y)};
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const PointF m0 = tangent(i), m1 = tangent(i + 1);
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t;
            const double h01 = -2 * t * t * t + 3 * t * t, h11 = t * t * t - t * t;
            const PointF want{h00 * points[i].x + h10 * m0.x + h01 * points[i + 1].x + h11 * m1.x,
                              h00 * points[i].y + h10 * m0.y + h01 * points[i + 1].y + h11 * m1.y};
            // Segment i owns the points 3i to 3i + 3 and shares its last one with the next
            // segment.
            const PointF got = BezierAt(out[3 * i].point, out[3 * i + 1].point,
                                        out[3 * i + 2].point, out[3 * i + 3].point, t);
            EXPECT_NEAR(got.x, want.x, 1e-9) << "segment " << i << " t " << t;
            EXPECT_NEAR(got.y, want.y, 1e-9) << "segment " << i << " t " << t;
        }
    }
}

TEST(Path, SplinesNeedTwoPointsAndAFiniteTension) {
    const PointF one[] = {{1, 1}};
    const PointF two[] = {{1, 1}, {2, 2}};
    Path path;
    path.AddCurve(one);
    path.AddCurve(two, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(path.IsEmpty());
    // The rejected calls must leave the path usable: two points with the default tension give a
    // start and one cubic, four points in all.
    path.AddCurve(two);
    EXPECT_EQ(path.Points().size(), 4u);
}

TEST(Path, TwoSplinesWithoutCloseFormOneFigure) {
    const PointF upper[] = {{0, 0}, {5, -2}, {10, 0}};
    const PointF lower[] = {{10, 2}, {5, 0}, {0, 2}};
    Path path;
    path.AddCurve(upper);
    path.AddCurve(lower);
    const auto& points = path.Points();
    ASSERT_EQ(points.size(), 14u);
    // Three points make a spline of 7 path points, indices 0 to 6. The second spline's first point
    // therefore comes at index 7, as a Line, and its two cubics bring the total to 14.
    EXPECT_EQ(points[7], L(10, 2)) << "the second edge is joined to the first by a line";
    EXPECT_EQ(std::count_if(points.begin(), points.end(),
                            [](const PathPoint& p) { return p.kind == K::Start; }),
              1);
}

}  // namespace
}  // namespace tq::gfx
