/*
 * Turns each drawing call into a DrawCall entry in one shared log, painting no pixels. A target
 * and the canvases of its pictures hold the same log, so their calls interleave in the order they
 * were made, and a surface number tells them apart. The drawing methods get a fresh entry from
 * Record and fill in just the fields their kind uses; the rest keep their defaults, which lets
 * whole entries be compared or printed. Text is measured by the metrics kept in that log.
 */
#include "platform/gfx/RecordingGraphics.h"

#include <QString>
#include <algorithm>
#include <ostream>

#include "platform/ArgbImage.h"
#include "platform/gfx/TextMetrics.h"

namespace tq::gfx {

// Held through shared_ptr by the target and by each picture's canvas, so a picture that outlives
// its target can still record and measure. The pictures field is the last number given out;
// numbering starts at 1 because surface 0 is the target.
struct RecordingGraphics::Log {
    std::shared_ptr<const TextMetrics> metrics;
    std::vector<DrawCall> calls;
    int pictures = 0;
};

// Couples a size and number with a canvas that records under that number. It has no pixels, so
// drawing it elsewhere logs only a reference to the number.
class RecordingGraphics::RecordedPicture final : public Picture {
public:
    RecordedPicture(std::shared_ptr<Log> log, int number, std::int32_t width, std::int32_t height)
        : number_(number), width_(width), height_(height), canvas_(std::move(log), number) {}

    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }
    Graphics& Canvas() override { return canvas_; }
    int Number() const { return number_; }
    // Serves as an identity: two pictures belong to the same family exactly when these pointers
    // are equal.
    const Log* GetLog() const { return canvas_.log_.get(); }

private:
    int number_;
    std::int32_t width_;
    std::int32_t height_;
    RecordingGraphics canvas_;
};

namespace {

const char* Name(CallKind kind) {
    switch (kind) {
        case CallKind::CreatePicture:
            return "CreatePicture";
        case CallKind::DrawPicture:
            return "DrawPicture";
        case CallKind::DrawLine:
            return "DrawLine";
        case CallKind::DrawRectangle:
            return "DrawRectangle";
        case CallKind::DrawArc:
            return "DrawArc";
        case CallKind::DrawPath:
            return "DrawPath";
        case CallKind::FillPath:
            return "FillPath";
        case CallKind::FillRectangle:
            return "FillRectangle";
        case CallKind::FillEllipse:
            return "FillEllipse";
        case CallKind::DrawString:
            return "DrawString";
        case CallKind::DrawImage:
            return "DrawImage";
    }
    return "?";
}

}  // namespace

// Writes one line without a line break. Path, text and lefts appear only when not empty, so a
// DrawString of an empty text shows no font either.
std::ostream& operator<<(std::ostream& out, const DrawCall& call) {
    // The colour is the only number in hexadecimal. The switch back to decimal matters for the
    // integers that follow: without it picture 16 would print as 10.
    out << Name(call.kind) << " on " << call.surface
        << (call.smoothing == Smoothing::HighQuality ? " smooth" : "") << " colour " << std::hex
        << call.colour << std::dec << (call.penStyle == PenStyle::Dotted ? " dotted" : "")
        << " rect (" << call.rect.x << ", " << call.rect.y << ", " << call.rect.width << ", "
        << call.rect.height << ") from (" << call.from.x << ", " << call.from.y << ") to ("
        << call.to.x << ", " << call.to.y << ") angles " << call.startAngle << " "
        << call.sweepAngle << " picture " << call.picture;
    if (!call.path.empty()) {
        out << " path";
        // The kind's numeric value indexes the letters, 0 giving S, 1 L and 2 B, so the enum's
        // values must stay in step with that string. A trailing z marks a point that closes its
        // figure.
        for (const PathPoint& p : call.path)
            out << " "
                << "SLB"[static_cast<int>(p.kind)] << "(" << p.point.x << ", " << p.point.y << ")"
                << (p.closesFigure ? "z" : "");
    }
    if (!call.text.empty())
        out << " text \"" << QString::fromStdU16String(call.text).toStdString() << "\" in "
            << QString::fromStdU16String(call.font.face).toStdString() << " " << call.font.points
            << "pt style " << call.font.style;
    if (!call.lefts.empty()) {
        out << " lefts";
        for (double left : call.lefts)
            out << " " << left;
    }
    return out;
}

RecordingGraphics::RecordingGraphics() : log_(std::make_shared<Log>()) {
    log_->metrics = std::make_shared<FakeTextMetrics>();
}

RecordingGraphics::RecordingGraphics(const TextMetrics& metrics) : log_(std::make_shared<Log>()) {
    // Not owned: the caller keeps it alive.
    log_->metrics = std::shared_ptr<const TextMetrics>(&metrics, [](const TextMetrics*) {});
}

// Makes a picture's canvas: it joins the existing log instead of starting one, and thereby takes
// over its metrics too.
RecordingGraphics::RecordingGraphics(std::shared_ptr<Log> log, int surface)
    : log_(std::move(log)), surface_(surface) {}

RecordingGraphics::~RecordingGraphics() = default;

// A reference to the live list, not a snapshot: later drawing adds to it and may move its entries,
// so copy what must survive further calls.
const std::vector<DrawCall>& RecordingGraphics::Calls() const {
    return log_->calls;
}

// Leaves the picture counter alone, so numbers stay unique for pictures still in use: after two
// pictures and a clear, the next is number 3.
void RecordingGraphics::ClearCalls() {
    log_->calls.clear();
}

const TextMetrics& RecordingGraphics::Metrics() const {
    return *log_->metrics;
}

// Appends an entry stamped with this surface and its current smoothing. The returned reference
// lasts only until the next entry is appended, since the vector may then reallocate; callers fill
// it in at once.
DrawCall& RecordingGraphics::Record(CallKind kind) {
    DrawCall& call = log_->calls.emplace_back();
    call.kind = kind;
    call.surface = surface_;
    call.smoothing = GetSmoothing();
    return call;
}

void RecordingGraphics::DrawLine(const Pen& pen, PointF from, PointF to) {
    DrawCall& call = Record(CallKind::DrawLine);
    call.colour = pen.colour;
    call.penStyle = pen.style;
    call.from = from;
    call.to = to;
}

void RecordingGraphics::DrawRectangle(const Pen& pen, const RectF& rect) {
    DrawCall& call = Record(CallKind::DrawRectangle);
    call.colour = pen.colour;
    call.penStyle = pen.style;
    call.rect = rect;
}

void RecordingGraphics::DrawArc(const Pen& pen, const RectF& box, double startDegrees,
                                double sweepDegrees) {
    DrawCall& call = Record(CallKind::DrawArc);
    call.colour = pen.colour;
    call.penStyle = pen.style;
    call.rect = box;
    call.startAngle = startDegrees;
    call.sweepAngle = sweepDegrees;
}

void RecordingGraphics::DrawPath(const Pen& pen, const Path& path) {
    DrawCall& call = Record(CallKind::DrawPath);
    call.colour = pen.colour;
    call.penStyle = pen.style;
    call.path = path.Points();
}

void RecordingGraphics::FillPath(Argb colour, const Path& path) {
    DrawCall& call = Record(CallKind::FillPath);
    call.colour = colour;
    call.path = path.Points();
}

void RecordingGraphics::FillRectangle(Argb colour, const RectF& rect) {
    DrawCall& call = Record(CallKind::FillRectangle);
    call.colour = colour;
    call.rect = rect;
}

void RecordingGraphics::FillEllipse(Argb colour, const RectF& box) {
    DrawCall& call = Record(CallKind::FillEllipse);
    call.colour = colour;
    call.rect = box;
}

void RecordingGraphics::DrawString(std::u16string_view text, const Font& font, Argb colour,
                                   PointF origin) {
    DrawCall& call = Record(CallKind::DrawString);
    call.colour = colour;
    call.text.assign(text);
    call.font = font;
    call.from = origin;
}

// Logged under the DrawString kind, told apart by its lefts. There must be one left per UTF-16
// unit; on a mismatch nothing is recorded. An empty text with no lefts passes and looks the same
// as an empty DrawString.
void RecordingGraphics::DrawCharacters(std::u16string_view text, const Font& font, Argb colour,
                                       PointF origin, std::span<const double> lefts) {
    if (lefts.size() != text.size())
        return;
    DrawString(text, font, colour, origin);
    // DrawString has just appended its entry, so the last one is the one to complete.
    log_->calls.back().lefts.assign(lefts.begin(), lefts.end());
}

void RecordingGraphics::DrawImage(const ArgbImage& image, Point at) {
    // Only place and size are kept, so different images of equal size at the same point give equal
    // entries.
    DrawCall& call = Record(CallKind::DrawImage);
    call.rect = {static_cast<double>(at.x), static_cast<double>(at.y),
                 static_cast<double>(image.width), static_cast<double>(image.height)};
}

// A refused size still yields a picture, of 0 by 0, along with a number and an entry, so the
// caller never gets null. The entry's surface is the one that made the picture, while its picture
// field holds the new number: the first picture made from the target logs surface 0, picture 1.
std::unique_ptr<Picture> RecordingGraphics::CreatePicture(std::int32_t width, std::int32_t height) {
    if (!IsPictureSize(width, height)) {
        width = 0;
        height = 0;
    }
    const int number = ++log_->pictures;
    DrawCall& call = Record(CallKind::CreatePicture);
    call.picture = number;
    call.rect = {0, 0, static_cast<double>(width), static_cast<double>(height)};
    return std::make_unique<RecordedPicture>(log_, number, width, height);
}

// True only for a picture of this recording type that shares this log, whichever surface of the
// family made it. A picture from another recorder is refused, as its number would mean something
// else here.
bool RecordingGraphics::CanDraw(const Picture& picture) const {
    const auto* own = dynamic_cast<const RecordedPicture*>(&picture);
    return own && own->GetLog() == log_.get();
}

// A picture of another type has no number to log, so the call leaves no entry.
void RecordingGraphics::DrawPicture(const Picture& picture, Point at) {
    const auto* own = dynamic_cast<const RecordedPicture*>(&picture);
    if (!own)
        return;
    DrawCall& call = Record(CallKind::DrawPicture);
    call.picture = own->Number();
    call.rect = {static_cast<double>(at.x), static_cast<double>(at.y),
                 static_cast<double>(own->Width()), static_cast<double>(own->Height())};
}

}  // namespace tq::gfx
