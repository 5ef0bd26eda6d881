#include "platform/gfx/QtBackend.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "platform/ArgbImage.h"
#include "platform/gfx/Path.h"

namespace tq::gfx {
namespace {

// 96 pixels per inch.
constexpr int kDotsPerMeter = 3780;
// Larger sizes are drawn at this size; the text engine gives up far beyond it.
constexpr double kMaxPoints = 5000;
// Measured texts kept, counted in characters: a formula measures each text
// several times per layout and once per character while it is painted.
constexpr int kCachedCharacters = 1 << 16;

// Whether the pixels fill the image's size, so that a view of them reads and
// writes nothing beyond them.
bool IsWhole(const ArgbImage& image) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() ==
               static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

// The image's own pixels as a QImage, without a copy.
QImage View(ArgbImage& image) {
    if (!IsWhole(image))
        return QImage();
    QImage view(reinterpret_cast<uchar*>(image.pixels.data()), image.width, image.height,
                qsizetype{image.width} * 4, QImage::Format_ARGB32);
    view.setDotsPerMeterX(kDotsPerMeter);
    view.setDotsPerMeterY(kDotsPerMeter);
    return view;
}

QImage ConstView(const ArgbImage& image) {
    if (!IsWhole(image))
        return QImage();
    return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                  qsizetype{image.width} * 4, QImage::Format_ARGB32);
}

// A fully transparent image, or an empty one when the size is no picture size.
ArgbImage Transparent(std::int32_t width, std::int32_t height) {
    ArgbImage image;
    if (IsPictureSize(width, height)) {
        image.width = width;
        image.height = height;
        image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    }
    return image;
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

// Texts are laid out on a 96-dpi device. The text engine answers a position
// query in time that grows with the line, so a long text is laid out in
// pieces of at most kPieceLength characters, one after the other, ending after
// a blank where one is near so that words keep their shaping. The font of the
// last call and the boxes of recent texts are kept, since a formula measures
// many texts in few fonts, and the same text again and again.
struct QtTextMetrics::Engine {
    static constexpr std::size_t kPieceLength = 256;

    struct Measured {
        SizeF size;
        std::vector<RectF> boxes;
        std::vector<std::size_t> pieceEnds;
        std::vector<double> pieceOrigins;  // where each piece's own origin stands
    };

    QImage device{1, 1, QImage::Format_ARGB32};
    Font lastFont;
    QFont lastQFont = ToQFont(lastFont);
    QCache<QString, Measured> measured{kCachedCharacters};
    // The last text too long for the cache.
    QString longKey;
    Measured longText;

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

    static std::vector<std::size_t> PieceEnds(std::u16string_view text) {
        std::vector<std::size_t> ends;
        std::size_t start = 0;
        while (text.size() - start > kPieceLength) {
            std::size_t end = start + kPieceLength;
            const std::size_t blank = text.rfind(u' ', end - 1);
            if (blank != std::u16string_view::npos && blank >= start + kPieceLength / 2) {
                end = blank + 1;
            } else {
                // Never between the halves of a surrogate pair or before a combining mark.
                while (end > start + 1 &&
                       (QChar::isLowSurrogate(text[end]) || QChar(text[end]).isMark()))
                    --end;
            }
            ends.push_back(end);
            start = end;
        }
        ends.push_back(text.size());
        return ends;
    }

    // One piece on one line; hard line breaks become blanks so that every
    // character stays on it.
    std::unique_ptr<QTextLayout> Layout(const Font& font, std::u16string_view piece) {
        QString s = QString::fromUtf16(piece.data(), static_cast<qsizetype>(piece.size()));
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

    // Face length, face, style, size and text: no two fonts and texts share a key.
    static QString Key(const Font& font, std::u16string_view text) {
        const auto faceLength = std::bit_cast<std::array<char16_t, 4>>(font.face.size());
        const auto points = std::bit_cast<std::array<char16_t, 4>>(font.points);
        const auto style = std::bit_cast<std::array<char16_t, 2>>(font.style);
        QString key;
        key.reserve(static_cast<qsizetype>(10 + font.face.size() + text.size()));
        auto append = [&key](const char16_t* data, std::size_t size) {
            key.append(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size));
        };
        append(faceLength.data(), faceLength.size());
        append(font.face.data(), font.face.size());
        append(style.data(), style.size());
        append(points.data(), points.size());
        append(text.data(), text.size());
        return key;
    }

    void Compute(const Font& font, std::u16string_view text, Measured& result) {
        result.pieceEnds = PieceEnds(text);
        result.boxes.reserve(text.size());
        double offset = 0;
        double height = 0;
        std::size_t start = 0;
        for (std::size_t end : result.pieceEnds) {
            auto layout = Layout(font, text.substr(start, end - start));
            const QTextLine line = layout->lineAt(0);
            std::vector<double> x(end - start + 1);
            for (std::size_t i = 0; i < x.size(); ++i)
                x[i] = line.cursorToX(static_cast<int>(i));
            const auto [left, right] = std::minmax_element(x.begin(), x.end());
            const double origin = offset - *left;
            for (std::size_t i = 0; i + 1 < x.size(); ++i)
                result.boxes.push_back(
                    {origin + std::min(x[i], x[i + 1]), 0, std::abs(x[i + 1] - x[i]), 0});
            result.pieceOrigins.push_back(origin);
            offset += *right - *left;
            height = std::max(height, line.height());
            start = end;
        }
        for (RectF& box : result.boxes)
            box.height = height;
        result.size = {offset, height};
    }

    // The size and boxes of a non-empty text in a usable font.
    const Measured& Measure(const Font& font, std::u16string_view text) {
        QString key = Key(font, text);
        if (const Measured* known = measured.object(key))
            return *known;
        if (text.size() > static_cast<std::size_t>(kCachedCharacters)) {
            if (key != longKey) {
                longText = Measured();
                Compute(font, text, longText);
                longKey = std::move(key);
            }
            return longText;
        }
        auto result = std::make_unique<Measured>();
        Compute(font, text, *result);
        measured.insert(key, result.release(), static_cast<qsizetype>(text.size()));
        return *measured.object(key);
    }

    void Draw(QPainter& painter, const Font& font, std::u16string_view text, PointF origin) {
        const Measured& m = Measure(font, text);
        const std::vector<std::size_t>& ends = m.pieceEnds;
        const std::vector<double>& origins = m.pieceOrigins;
        std::size_t start = 0;
        for (std::size_t k = 0; k < ends.size(); ++k) {
            Layout(font, text.substr(start, ends[k] - start))
                ->draw(&painter, QPointF(origin.x + origins[k], origin.y));
            start = ends[k];
        }
    }
};

QtTextMetrics::QtTextMetrics() : engine_(std::make_unique<Engine>()) {}
QtTextMetrics::~QtTextMetrics() = default;

SizeF QtTextMetrics::MeasureString(const Font& font, std::u16string_view text) const {
    if (text.empty() || UsablePoints(font) == 0)
        return {};
    return engine_->Measure(font, text).size;
}

std::vector<RectF> QtTextMetrics::CharacterBoxes(const Font& font, std::u16string_view text) const {
    if (UsablePoints(font) == 0)
        return std::vector<RectF>(text.size());
    if (text.empty())
        return {};
    return engine_->Measure(font, text).boxes;
}

namespace {

class ImagePicture final : public Picture {
public:
    ImagePicture(std::int32_t width, std::int32_t height)
        : image_(Transparent(width, height)), canvas_(image_) {}

    std::int32_t Width() const override { return image_.width; }
    std::int32_t Height() const override { return image_.height; }
    Graphics& Canvas() override { return canvas_; }
    const ArgbImage& Pixels() const { return image_; }

private:
    ArgbImage image_;
    ImageGraphics canvas_;
};

}  // namespace

struct ImageGraphics::Painter {
    QImage view;
    QPainter painter;
    QtTextMetrics metrics;

    explicit Painter(ArgbImage& target) : view(View(target)) {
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

ImageGraphics::ImageGraphics(ArgbImage& target) : painter_(std::make_unique<Painter>(target)) {}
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
    painter_->painter.setPen(QColor::fromRgba(colour));
    painter_->metrics.engine_->Draw(painter_->painter, font, text, origin);
}

void ImageGraphics::DrawImage(const ArgbImage& image, Point at) {
    if (!IsWhole(image) || !painter_->BeginPixels(QPainter::CompositionMode_SourceOver))
        return;
    painter_->painter.drawImage(QPoint(at.x, at.y), ConstView(image));
}

std::unique_ptr<Picture> ImageGraphics::CreatePicture(std::int32_t width, std::int32_t height) {
    return std::make_unique<ImagePicture>(width, height);
}

void ImageGraphics::DrawPicture(const Picture& picture, Point at) {
    const auto* own = dynamic_cast<const ImagePicture*>(&picture);
    if (!own || own->Pixels().IsNull() || !painter_->BeginPixels(QPainter::CompositionMode_Source))
        return;
    painter_->painter.drawImage(QPoint(at.x, at.y), ConstView(own->Pixels()));
}

}  // namespace tq::gfx
