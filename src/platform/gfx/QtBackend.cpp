#include "platform/gfx/QtBackend.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"

namespace tq::gfx {
namespace {

// 96 pixels per inch.
constexpr int kDotsPerMeter = 3780;
// Larger sizes are drawn at this size; the text engine gives up far beyond it.
constexpr double kMaxPoints = 5000;

QImage View(Image& image) {
    if (image.IsEmpty())
        return QImage();
    QImage view(reinterpret_cast<uchar*>(image.Pixels().data()), image.Width(), image.Height(),
                qsizetype{image.Width()} * 4, QImage::Format_ARGB32);
    view.setDotsPerMeterX(kDotsPerMeter);
    view.setDotsPerMeterY(kDotsPerMeter);
    return view;
}

QImage ConstView(const Image& image) {
    if (image.IsEmpty())
        return QImage();
    return QImage(reinterpret_cast<const uchar*>(image.Pixels().data()), image.Width(),
                  image.Height(), qsizetype{image.Width()} * 4, QImage::Format_ARGB32);
}

double UsablePoints(const Font& font) {
    return std::isfinite(font.points) && font.points > 0 ? std::min(font.points, kMaxPoints) : 0;
}

QFont ToQFont(const Font& font) {
    QFont q;
    QStringList families;
    if (!font.face.empty())
        families << QString::fromStdU16String(font.face);
    families << QStringLiteral("sans-serif");
    q.setFamilies(families);
    q.setStyleHint(QFont::SansSerif);
    if (const double points = UsablePoints(font); points > 0)
        q.setPointSizeF(points);
    q.setBold((font.style & Font::kBold) != 0);
    q.setItalic((font.style & Font::kItalic) != 0);
    q.setUnderline((font.style & Font::kUnderline) != 0);
    q.setKerning(false);
    return q;
}

QPainterPath ToQPath(const Path& path) {
    QPainterPath q;
    q.setFillRule(Qt::OddEvenFill);
    const auto& points = path.Points();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PathPoint& p = points[i];
        switch (p.kind) {
            case PathPointKind::Start:
                q.moveTo(p.point.x, p.point.y);
                break;
            case PathPointKind::Line:
                q.lineTo(p.point.x, p.point.y);
                break;
            case PathPointKind::Bezier:
                if (i + 2 >= points.size())
                    return q;
                q.cubicTo(p.point.x, p.point.y, points[i + 1].point.x, points[i + 1].point.y,
                          points[i + 2].point.x, points[i + 2].point.y);
                i += 2;
                break;
        }
        if (points[i].closesFigure)
            q.closeSubpath();
    }
    return q;
}

QPen ToQPen(const Pen& pen) {
    QPen q(QColor::fromRgba(pen.colour), 1.0);
    q.setCosmetic(true);
    q.setCapStyle(Qt::FlatCap);
    if (pen.style == PenStyle::Dotted)
        q.setDashPattern({1.0, 1.0});
    return q;
}

}  // namespace

// One line of text laid out on a 96-dpi device; the font of the last call is
// kept, since a formula measures many texts in few fonts.
struct QtTextMetrics::Engine {
    QImage device{1, 1, QImage::Format_ARGB32};
    Font lastFont;
    QFont lastQFont = ToQFont(lastFont);

    Engine() {
        device.setDotsPerMeterX(kDotsPerMeter);
        device.setDotsPerMeterY(kDotsPerMeter);
    }

    const QFont& Resolve(const Font& font) {
        if (font != lastFont) {
            lastFont = font;
            lastQFont = ToQFont(font);
        }
        return lastQFont;
    }

    // The layout of `text` on one line; hard line breaks become blanks so that
    // every character stays on it.
    std::unique_ptr<QTextLayout> Layout(const Font& font, std::u16string_view text) {
        QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
        s.replace(QChar::LineSeparator, QLatin1Char(' '));
        s.replace(QChar::ParagraphSeparator, QLatin1Char(' '));
        auto layout = std::make_unique<QTextLayout>(s, Resolve(font), &device);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setUseDesignMetrics(true);
        layout->setTextOption(option);
        layout->beginLayout();
        layout->createLine();
        layout->endLayout();
        return layout;
    }
};

QtTextMetrics::QtTextMetrics() : engine_(std::make_unique<Engine>()) {}
QtTextMetrics::~QtTextMetrics() = default;

SizeF QtTextMetrics::MeasureString(const Font& font, std::u16string_view text) const {
    if (text.empty() || UsablePoints(font) == 0)
        return {};
    auto layout = engine_->Layout(font, text);
    const QTextLine line = layout->lineAt(0);
    double left = line.cursorToX(0);
    double right = left;
    for (qsizetype i = 1; i <= static_cast<qsizetype>(text.size()); ++i) {
        const double x = line.cursorToX(static_cast<int>(i));
        left = std::min(left, x);
        right = std::max(right, x);
    }
    return {right - left, line.height()};
}

std::vector<RectF> QtTextMetrics::CharacterBoxes(const Font& font, std::u16string_view text) const {
    std::vector<RectF> boxes;
    if (text.empty())
        return boxes;
    if (UsablePoints(font) == 0) {
        boxes.resize(text.size());
        return boxes;
    }
    auto layout = engine_->Layout(font, text);
    const QTextLine line = layout->lineAt(0);
    boxes.reserve(text.size());
    double x = line.cursorToX(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const double next = line.cursorToX(static_cast<int>(i + 1));
        boxes.push_back({std::min(x, next), 0, std::abs(next - x), line.height()});
        x = next;
    }
    return boxes;
}

namespace {

class ImagePicture final : public Picture {
public:
    ImagePicture(std::int32_t width, std::int32_t height)
        : image_(width, height), canvas_(image_) {}

    std::int32_t Width() const override { return image_.Width(); }
    std::int32_t Height() const override { return image_.Height(); }
    Graphics& Canvas() override { return canvas_; }
    const Image& Pixels() const { return image_; }

private:
    Image image_;
    ImageGraphics canvas_;
};

}  // namespace

struct ImageGraphics::Painter {
    QImage view;
    QPainter painter;
    QtTextMetrics metrics;

    explicit Painter(Image& target) : view(View(target)) {
        if (!view.isNull())
            painter.begin(&view);
    }

    // Integer coordinates name pixel centres. Without smoothing the painter
    // already rounds that way; with it, everything moves by half a pixel.
    bool Begin(Smoothing smoothing) {
        if (!painter.isActive())
            return false;
        const bool smooth = smoothing == Smoothing::HighQuality;
        painter.setRenderHint(QPainter::Antialiasing, smooth);
        painter.setTransform(smooth ? QTransform::fromTranslate(0.5, 0.5) : QTransform());
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return true;
    }

    // Text and bitmaps stand on whole pixels whatever the smoothing.
    bool BeginPixels(QPainter::CompositionMode mode) {
        if (!painter.isActive())
            return false;
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setTransform(QTransform());
        painter.setCompositionMode(mode);
        return true;
    }
};

ImageGraphics::ImageGraphics(Image& target) : painter_(std::make_unique<Painter>(target)) {}
ImageGraphics::~ImageGraphics() = default;

const TextMetrics& ImageGraphics::Metrics() const {
    return painter_->metrics;
}

void ImageGraphics::DrawLine(const Pen& pen, PointF from, PointF to) {
    if (!painter_->Begin(GetSmoothing()))
        return;
    painter_->painter.setPen(ToQPen(pen));
    painter_->painter.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void ImageGraphics::DrawRectangle(const Pen& pen, const RectF& rect) {
    if (!painter_->Begin(GetSmoothing()))
        return;
    painter_->painter.setPen(ToQPen(pen));
    painter_->painter.setBrush(Qt::NoBrush);
    painter_->painter.drawRect(QRectF(rect.x, rect.y, rect.width, rect.height));
}

void ImageGraphics::DrawArc(const Pen& pen, const RectF& box, double startDegrees,
                            double sweepDegrees) {
    Path arc;
    arc.AddArc(box, startDegrees, sweepDegrees);
    DrawPath(pen, arc);
}

void ImageGraphics::DrawPath(const Pen& pen, const Path& path) {
    if (!painter_->Begin(GetSmoothing()))
        return;
    painter_->painter.strokePath(ToQPath(path), ToQPen(pen));
}

void ImageGraphics::FillPath(Argb colour, const Path& path) {
    if (!painter_->Begin(GetSmoothing()))
        return;
    painter_->painter.fillPath(ToQPath(path), QColor::fromRgba(colour));
}

void ImageGraphics::FillRectangle(Argb colour, const RectF& rect) {
    if (!(rect.width > 0 && rect.height > 0) || !painter_->Begin(GetSmoothing()))
        return;
    painter_->painter.fillRect(QRectF(rect.x, rect.y, rect.width, rect.height),
                               QColor::fromRgba(colour));
}

void ImageGraphics::FillEllipse(Argb colour, const RectF& box) {
    if (!(box.width > 0 && box.height > 0) || !painter_->Begin(GetSmoothing()))
        return;
    painter_->painter.setPen(Qt::NoPen);
    painter_->painter.setBrush(QColor::fromRgba(colour));
    painter_->painter.drawEllipse(QRectF(box.x, box.y, box.width, box.height));
}

void ImageGraphics::DrawString(std::u16string_view text, const Font& font, Argb colour,
                               PointF origin) {
    if (text.empty() || UsablePoints(font) == 0 ||
        !painter_->BeginPixels(QPainter::CompositionMode_SourceOver))
        return;
    auto layout = painter_->metrics.engine_->Layout(font, text);
    painter_->painter.setPen(QColor::fromRgba(colour));
    layout->draw(&painter_->painter, QPointF(origin.x, origin.y));
}

void ImageGraphics::DrawImage(const Image& image, Point at) {
    if (image.IsEmpty() || !painter_->BeginPixels(QPainter::CompositionMode_SourceOver))
        return;
    painter_->painter.drawImage(QPoint(at.x, at.y), ConstView(image));
}

std::unique_ptr<Picture> ImageGraphics::CreatePicture(std::int32_t width, std::int32_t height) {
    return std::make_unique<ImagePicture>(width, height);
}

void ImageGraphics::DrawPicture(const Picture& picture, Point at) {
    const auto* own = dynamic_cast<const ImagePicture*>(&picture);
    if (!own || own->Pixels().IsEmpty() || !painter_->BeginPixels(QPainter::CompositionMode_Source))
        return;
    painter_->painter.drawImage(QPoint(at.x, at.y), ConstView(own->Pixels()));
}

}  // namespace tq::gfx
