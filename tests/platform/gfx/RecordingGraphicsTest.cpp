/*
 * Draws on a RecordingGraphics and compares the list of DrawCall records it keeps with the
 * expected one. A record holds the call's arguments together with the smoothing in force at that
 * moment, so the order of SetSmoothing and the drawing calls matters. Pictures made by a recording
 * write into the same list, told apart by a number, and can be drawn only by the recording that
 * made them. The last test covers which text metrics a recording and its pictures measure with.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ArgbImage.h"
#include "platform/gfx/QtBackend.h"
#include "platform/gfx/RecordingGraphics.h"
#include "platform/gfx/TextMetrics.h"

namespace tq::gfx {
namespace {

constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kHalfBlue = 0x800000FF;

TEST(RecordingGraphics, KeepsEveryCallWithItsGeometryColourAndSmoothing) {
    RecordingGraphics g;
    Path path;
    path.AddLine({1, 2}, {3, 4});
    path.CloseFigure();
    const Font font{u"Times New Roman", 10, Font::kItalic};
    // The image is 7 wide and 5 high, so it needs 35 pixels.
    const ArgbImage image{7, 5, std::vector<Argb>(35)};

    g.DrawLine({kRed, PenStyle::Dotted}, {1.5, 2}, {9, 2});
    // Setting the smoothing adds no record of its own; it shows only in the records of the calls
    // that follow, up to the next change.
    g.SetSmoothing(Smoothing::HighQuality);
    g.DrawRectangle({kRed}, {1, 2, 3, 4});
    g.DrawArc({kHalfBlue}, {0, 10, 3, 3}, 180, 180);
    g.DrawPath({kRed}, path);
    g.FillPath(kHalfBlue, path);
    g.SetSmoothing(Smoothing::None);
    g.FillRectangle(kRed, {0.5, 1, 2, 3});
    g.FillEllipse(kHalfBlue, {4, 5, 6, 6});
    g.DrawString(u"x+1", font, kRed, {3, 0});
    const std::vector<double> lefts{0, 4, 9};
    g.DrawCharacters(u"abc", font, kRed, {2, 1}, lefts);
    // Three lefts for two characters do not match, so this call leaves no record and the list
    // below goes from "abc" straight to the image.
    g.DrawCharacters(u"ab", font, kRed, {2, 1}, lefts);  // not one left per character
    g.DrawImage(image, {11, 12});

    // Fields not named here keep the defaults of DrawCall, so the comparison also fails when a
    // call fills in a field that does not belong to it. DrawCharacters is expected as a DrawString
    // record whose lefts are set, and an image as its position with its own size.
    const std::vector<DrawCall> want = {
        {.kind = CallKind::DrawLine,
         .colour = kRed,
         .penStyle = PenStyle::Dotted,
         .from = {1.5, 2},
         .to = {9, 2}},
        {.kind = CallKind::DrawRectangle,
         .smoothing = Smoothing::HighQuality,
         .colour = kRed,
         .rect = {1, 2, 3, 4}},
        {.kind = CallKind::DrawArc,
         .smoothing = Smoothing::HighQuality,
         .colour = kHalfBlue,
         .rect = {0, 10, 3, 3},
         .startAngle = 180,
         .sweepAngle = 180},
        {.kind = CallKind::DrawPath,
         .smoothing = Smoothing::HighQuality,
         .colour = kRed,
         .path = path.Points()},
        {.kind = CallKind::FillPath,
         .smoothing = Smoothing::HighQuality,
         .colour = kHalfBlue,
         .path = path.Points()},
        {.kind = CallKind::FillRectangle, .colour = kRed, .rect = {0.5, 1, 2, 3}},
        {.kind = CallKind::FillEllipse, .colour = kHalfBlue, .rect = {4, 5, 6, 6}},
        {.kind = CallKind::DrawString,
         .colour = kRed,
         .from = {3, 0},
         .text = u"x+1",
         .font = font},
        {.kind = CallKind::DrawString,
         .colour = kRed,
         .from = {2, 1},
         .text = u"abc",
         .font = font,
         .lefts = lefts},
        {.kind = CallKind::DrawImage, .rect = {11, 12, 7, 5}},
    };
    ASSERT_EQ(g.Calls().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(g.Calls()[i], want[i]) << "call " << i;

    g.ClearCalls();
    EXPECT_TRUE(g.Calls().empty());
}

TEST(RecordingGraphics, PicturesRecordIntoTheSameListUnderTheirOwnNumber) {
    RecordingGraphics g;
    auto first = g.CreatePicture(20, 10);
    // A picture whose size is refused is still created, recorded and numbered: it takes number 2,
    // and its record keeps the default rectangle, not -4 by 3.
    auto second = g.CreatePicture(-4, 3);
    auto third = g.CreatePicture(kMaxPictureSide + 1, 2);
    EXPECT_EQ(first->Width(), 20);
    EXPECT_EQ(first->Height(), 10);
    EXPECT_EQ(second->Width(), 0) << "a negative size gives an empty picture";
    EXPECT_EQ(third->Height(), 0) << "so does one beyond the bounds";

    first->Canvas().SetSmoothing(Smoothing::HighQuality);
    first->Canvas().FillRectangle(kRed, {0, 0, 20, 10});
    // The record combines the given position with the picture's size: (5, 6) and 20 by 10.
    g.DrawPicture(*first, {5, 6});
    g.FillRectangle(kRed, {1, 1, 1, 1});
    EXPECT_EQ(g.GetSmoothing(), Smoothing::None) << "pictures keep their own smoothing";

    // Records appear in the order of the calls, whichever surface they were made on. A call on a
    // picture's canvas carries that picture's number as its surface, while calls on the recording
    // itself leave the field at its default.
    const std::vector<DrawCall> want = {
        {.kind = CallKind::CreatePicture, .rect = {0, 0, 20, 10}, .picture = 1},
        {.kind = CallKind::CreatePicture, .picture = 2},
        {.kind = CallKind::CreatePicture, .picture = 3},
        {.kind = CallKind::FillRectangle,
         .surface = 1,
         .smoothing = Smoothing::HighQuality,
         .colour = kRed,
         .rect = {0, 0, 20, 10}},
        {.kind = CallKind::DrawPicture, .rect = {5, 6, 20, 10}, .picture = 1},
        {.kind = CallKind::FillRectangle, .colour = kRed, .rect = {1, 1, 1, 1}},
    };
    EXPECT_EQ(g.Calls(), want);
}

TEST(RecordingGraphics, PicturesOfAnotherKindAreNotCopied) {
    ArgbImage target{4, 4, std::vector<Argb>(16)};
    ImageGraphics screen(target);
    auto foreign = screen.CreatePicture(2, 2);
    RecordingGraphics g;
    EXPECT_FALSE(g.CanDraw(*foreign));
    // Drawing a picture that CanDraw refuses is ignored and leaves no record.
    g.DrawPicture(*foreign, {0, 0});
    EXPECT_TRUE(g.Calls().empty());

    // A picture of another recording is no picture of this one: a painter
    // that keeps pictures draws anew for each recording.
    RecordingGraphics other;
    // The picture is a temporary that lives until the end of the full expression, long enough for
    // CanDraw to look at it.
    EXPECT_TRUE(g.CanDraw(*g.CreatePicture(2, 2)));
    EXPECT_FALSE(g.CanDraw(*other.CreatePicture(2, 2)));
    EXPECT_FALSE(screen.CanDraw(*other.CreatePicture(2, 2)));
    EXPECT_TRUE(screen.CanDraw(*foreign));
}

TEST(RecordingGraphics, ARemadePictureIsRecordedAsANewOne) {
    RecordingGraphics g;
    auto picture = g.CreatePicture(4, 3);
    // The old picture is handed over and its replacement returned, so the result has to be stored
    // back before the picture is used again.
    picture = g.RemakePicture(std::move(picture), 5, 3);
    ASSERT_EQ(g.Calls().size(), 2u);
    // Record 0 is the first creation. The remade picture gets the new number 2, so earlier records
    // that name picture 1 keep their meaning. The parentheses round the DrawCall stop the macro
    // from splitting it at its commas.
    EXPECT_EQ(g.Calls()[1],
              (DrawCall{.kind = CallKind::CreatePicture, .rect = {0, 0, 5, 3}, .picture = 2}));
    EXPECT_EQ(picture->Width(), 5);
}

TEST(RecordingGraphics, MeasuresWithTheMetricsItIsGiven) {
    const Font font{u"", 12, 0};
    RecordingGraphics fake;
    // With the default metrics a letter is half the point size wide and a line one and a half
    // times as high: 2 * 6 = 12 and 1.5 * 12 = 18.
    EXPECT_EQ(fake.Metrics().MeasureString(font, u"ab"), (SizeF{12, 18}));
    auto picture = fake.CreatePicture(1, 1);
    // Addresses are compared, not values: a picture's canvas must measure with the very object its
    // recording uses.
    EXPECT_EQ(&picture->Canvas().Metrics(), &fake.Metrics());

    // The recording refers to these metrics without copying them, so they must outlive it;
    // declared first, they are destroyed last.
    QtTextMetrics screen;
    RecordingGraphics real(screen);
    EXPECT_EQ(&real.Metrics(), &screen);
}

}  // namespace
}  // namespace tq::gfx
