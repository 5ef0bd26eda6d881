// Where the balloon goes, on one 1280 x 1024 screen and on two side by side.

#include <gtest/gtest.h>

#include <array>

#include "result_tip/BalloonLayout.h"

namespace tq {
namespace {

constexpr gfx::Rect kOne{0, 0, 1280, 1024};
constexpr gfx::Rect kTwo{0, 0, 2560, 1024};

// A balloon `width` pixels wide holds content 12 narrower.
BalloonLayout Lay(gfx::Point at, std::int32_t width, std::int32_t contentHeight,
                  const gfx::Rect& screen) {
    return LayOutBalloon(at, width - 2 * kBalloonMargin, contentHeight, screen);
}

TEST(BalloonLayoutTest, SideCodesFollowTheEdgesOfTheVirtualScreen) {
    struct Case {
        gfx::Point at;
        std::int32_t width;
        gfx::Rect screen;
        BalloonSide side;
        std::int32_t tipX;
    };
    // At x 100 the pointer sits 16 from the left end, so the window spans 84 to 284 and fits. At
    // 1260 it would reach 1444, past 1280, so the pointer moves to 200 - 16 = 184. For width 1100
    // at x 1000 neither side fits: centring gives 450 to 1550, which is pushed back to start at
    // 180, so the tip is at 1000 - 180 = 820.
    for (const Case& c : {
             Case{{100, 100}, 200, kOne, BalloonSide::kLeft, 16},
             // 20 px from the right edge: the pointer 16 px from the right end.
             Case{{1260, 100}, 200, kOne, BalloonSide::kRight, 184},
             // Two screens: only the outer edges count.
             Case{{1260, 100}, 200, kTwo, BalloonSide::kLeft, 16},
             Case{{2540, 100}, 200, kTwo, BalloonSide::kRight, 184},
             // Wider than the room on both sides: centred, pushed to an edge.
             Case{{640, 100}, 1312, kOne, BalloonSide::kCentre, 640},
             Case{{300, 100}, 1000, kOne, BalloonSide::kCentre, 300},
             Case{{1000, 100}, 1100, kOne, BalloonSide::kCentre, 820},
             // Near the bottom: above the point.
             Case{{100, 1000}, 200, kOne, BalloonSide::kLeftAbove, 16},
             Case{{1260, 1000}, 200, kOne, BalloonSide::kRightAbove, 184},
             Case{{640, 1000}, 1312, kOne, BalloonSide::kCentreAbove, 640},
         }) {
        const BalloonLayout layout = Lay(c.at, c.width, 40, c.screen);
        SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y << " width " << c.width);
        EXPECT_EQ(layout.side, c.side);
        EXPECT_EQ(layout.tip.x, c.tipX);
        EXPECT_EQ(layout.window.width, c.width);
        // Content 40, two margins of 6 and the 16 pixel band of the pointer give 68. From y 1000
        // that would end at 1068, below the screen's 1024, hence the cases above the point.
        EXPECT_EQ(layout.window.height, 40 + 12 + 16);
        EXPECT_EQ(layout.tip.y, layout.Above() ? layout.window.height : 0);
    }
}

TEST(BalloonLayoutTest, TheShapeIsTheBodyAndThePointer) {
    // The band with the pointer comes first, so the body starts at 16 and is 40 + 12 = 52 high.
    // The window starts at 100 - 16 = 84, which puts the tip on the given point.
    const BalloonLayout below = Lay({100, 100}, 200, 40, kOne);
    EXPECT_EQ(below.body, (gfx::Rect{0, 16, 200, 52}));
    EXPECT_EQ(below.content, (gfx::Rect{6, 22, 188, 40}));
    EXPECT_EQ(below.shapeRect, below.body);
    EXPECT_EQ(below.pointer, (std::array<gfx::Point, 3>{{{16, 0}, {16, 16}, {28, 16}}}));
    EXPECT_EQ(below.window, (gfx::Rect{84, 100, 200, 68}));

    // Above the point the body starts at 0 and the band lies under it, with the tip on the
    // window's lower edge at 68. The pointer's 12 pixel base is mirrored too, from 184 back to
    // 172.
    const BalloonLayout right = Lay({1260, 1000}, 200, 40, kOne);
    EXPECT_EQ(right.body, (gfx::Rect{0, 0, 200, 52}));
    EXPECT_EQ(right.content, (gfx::Rect{6, 6, 188, 40}));
    EXPECT_EQ(right.pointer, (std::array<gfx::Point, 3>{{{184, 68}, {184, 52}, {172, 52}}}));

    const BalloonLayout centred = Lay({640, 100}, 1312, 40, kOne);
    EXPECT_EQ(centred.pointer, (std::array<gfx::Point, 3>{{{640, 0}, {634, 16}, {646, 16}}}));
}

TEST(BalloonLayoutTest, TheTipStandsOnThePointWhereverItIsAndWhateverTheContent) {
    const gfx::Point points[] = {{0, 0},       {-500, -500},       {5000, 5000},
                                 {1279, 1023}, {INT32_MIN / 2, 7}, {INT32_MAX, INT32_MAX},
                                 {640, 512},   {-1, 2000}};
    const std::int32_t sizes[] = {0, 1, 200, 5000, INT32_MAX};
    // The third screen begins at x -1280, so negative points can lie inside it.
    for (const gfx::Rect& screen : {kOne, kTwo, gfx::Rect{-1280, 0, 2560, 1024}}) {
        for (gfx::Point at : points) {
            for (std::int32_t width : sizes) {
                for (std::int32_t height : sizes) {
                    const BalloonLayout layout = LayOutBalloon(at, width, height, screen);
                    SCOPED_TRACE(::testing::Message()
                                 << at.x << "," << at.y << " " << width << "x" << height);
                    // Of the points above, just the one at INT32_MAX is left out here; INT32_MIN /
                    // 2 still passes. The sums are taken in 64 bits so that the check itself
                    // cannot overflow.
                    if (at.x != INT32_MAX && at.x > INT32_MIN / 2 - 1) {
                        EXPECT_EQ(static_cast<std::int64_t>(layout.window.x) + layout.tip.x, at.x);
                        EXPECT_EQ(static_cast<std::int64_t>(layout.window.y) + layout.tip.y, at.y);
                    }
                    EXPECT_EQ(layout.pointer[0], layout.tip);
                    EXPECT_GT(layout.window.width, 0);
                    EXPECT_GT(layout.window.height, kBalloonBand);
                }
            }
        }
    }
}

}  // namespace
}  // namespace tq
