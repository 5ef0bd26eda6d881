#include "platform/gfx/QtBackend.h"

#include <QCache>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <span>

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

}  // namespace

QImage ToQImage(const ArgbImage& image) {
    return ConstView(image).copy();
}

namespace {

std::size_t PixelCount(std::int32_t width, std::int32_t height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// A fully transparent image, or an empty one when the size is no picture
// size; room for `spare` more pixels is kept.
ArgbImage Transparent(std::int32_t width, std::int32_t height, std::size_t spare = 0) {
    ArgbImage image;
    if (IsPictureSize(width, height)) {
        image.width = width;
        image.height = height;
        image.pixels.reserve(PixelCount(width, height) + spare);
        image.pixels.assign(PixelCount(width, height), 0);
    }
    return image;
}

// The device pixels of `logical` pixels at that ratio, whole ones covering it.
std::int32_t DeviceSize(std::int32_t logical, double scale) {
    if (scale == 1.0 || logical <= 0)
        return logical;
    const double device = std::ceil(logical * scale - 1e-9);
    return device < kMaxPictureSide * 2.0 ? static_cast<std::int32_t>(device) : kMaxPictureSide + 1;
}

double UsableScale(double scale) {
    return std::isfinite(scale) && scale >= 1.0 && scale <= 8.0 ? scale : 1.0;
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
        // What each piece's layout draws, from the piece's origin; laid out
        // at the first draw, so that later draws need no layout.
        std::vector<QList<QGlyphRun>> glyphs;
    };

    QImage device{1, 1, QImage::Format_ARGB32};
    Font lastFont;
    QFont lastQFont = ToQFont(lastFont);
    QCache<QString, Measured> measured{kCachedCharacters};
    // The last text too long for the cache.
    QString longKey;
    QString lookupKey;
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

    // Face length, face, style, size and text: no two fonts and texts share a
    // key. Written in place into the key of the last look-up, which only a
    // cache insertion shares: a look-up that finds its text allocates nothing.
    const QString& Key(const Font& font, std::u16string_view text) {
        const auto faceLength = std::bit_cast<std::array<char16_t, 4>>(font.face.size());
        const auto points = std::bit_cast<std::array<char16_t, 4>>(font.points);
        const auto style = std::bit_cast<std::array<char16_t, 2>>(font.style);
        lookupKey.resize(static_cast<qsizetype>(faceLength.size() + font.face.size() +
                                                style.size() + points.size() + text.size()));
        char16_t* out = reinterpret_cast<char16_t*>(lookupKey.data());
        auto put = [&out](const char16_t* data, std::size_t size) {
            out = std::copy_n(data, size, out);
        };
        put(faceLength.data(), faceLength.size());
        put(font.face.data(), font.face.size());
        put(style.data(), style.size());
        put(points.data(), points.size());
        put(text.data(), text.size());
        return lookupKey;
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
    Measured& Measure(const Font& font, std::u16string_view text) {
        const QString& key = Key(font, text);
        if (Measured* known = measured.object(key))
            return *known;
        if (text.size() > static_cast<std::size_t>(kCachedCharacters)) {
            if (key != longKey) {
                longText = Measured();
                Compute(font, text, longText);
                longKey = key;
            }
            return longText;
        }
        auto result = std::make_unique<Measured>();
        Compute(font, text, *result);
        measured.insert(key, result.release(), static_cast<qsizetype>(text.size()));
        return *measured.object(key);
    }

    const std::vector<QList<QGlyphRun>>& Glyphs(const Font& font, std::u16string_view text,
                                                Measured& m) {
        if (m.glyphs.empty()) {
            std::size_t start = 0;
            for (std::size_t end : m.pieceEnds) {
                m.glyphs.push_back(Layout(font, text.substr(start, end - start))->glyphRuns());
                start = end;
            }
        }
        return m.glyphs;
    }

    // Decorations are drawn along a whole glyph run, so a decorated text
    // keeps the layout's own drawing.
    static bool Decorated(const Font& font) { return (font.style & Font::kUnderline) != 0; }

    void Draw(QPainter& painter, const Font& font, std::u16string_view text, PointF origin) {
        Measured& m = Measure(font, text);
        const std::vector<std::size_t>& ends = m.pieceEnds;
        const std::vector<double>& origins = m.pieceOrigins;
        if (Decorated(font)) {
            std::size_t start = 0;
            for (std::size_t k = 0; k < ends.size(); ++k) {
                Layout(font, text.substr(start, ends[k] - start))
                    ->draw(&painter, QPointF(origin.x + origins[k], origin.y));
                start = ends[k];
            }
            return;
        }
        const std::vector<QList<QGlyphRun>>& glyphs = Glyphs(font, text, m);
        for (std::size_t k = 0; k < glyphs.size(); ++k)
            for (const QGlyphRun& run : glyphs[k])
                painter.drawGlyphRun(QPointF(origin.x + origins[k], origin.y), run);
    }

    // Each character where its own layout would draw it; neighbouring glyphs
    // of one font are drawn as one run.
    void DrawCharacters(QPainter& painter, const Font& font, std::u16string_view text,
                        PointF origin, std::span<const double> lefts) {
        if (Decorated(font)) {
            for (std::size_t i = 0; i < text.size(); ++i)
                Draw(painter, font, text.substr(i, 1), {origin.x + lefts[i], origin.y});
            return;
        }
        struct Gathered {
            QRawFont font;
            QList<quint32> indexes;
            QList<QPointF> positions;
        };
        std::vector<Gathered> gathered;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::u16string_view character = text.substr(i, 1);
            // Used before the next measuring, which may drop it from the cache.
            Measured& m = Measure(font, character);
            const QPointF at(origin.x + lefts[i] + m.pieceOrigins.front(), origin.y);
            for (const QGlyphRun& run : Glyphs(font, character, m).front()) {
                // Only neighbours join, so that glyphs are drawn in text order.
                const QRawFont raw = run.rawFont();
                if (gathered.empty() || !(gathered.back().font == raw))
                    gathered.push_back(Gathered{raw, {}, {}});
                gathered.back().indexes.append(run.glyphIndexes());
                for (const QPointF& position : run.positions())
                    gathered.back().positions.append(position + at);
            }
        }
        for (const Gathered& g : gathered) {
            QGlyphRun run;
            run.setRawFont(g.font);
            run.setGlyphIndexes(g.indexes);
            run.setPositions(g.positions);
            painter.drawGlyphRun(QPointF(0, 0), run);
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

RectF QtTextMetrics::CharacterBox(const Font& font, std::u16string_view text,
                                  std::size_t index) const {
    if (index >= text.size() || UsablePoints(font) == 0)
        return {};
    return engine_->Measure(font, text).boxes[index];
}

std::vector<RectF> QtTextMetrics::CharacterBoxes(const Font& font, std::u16string_view text) const {
    if (UsablePoints(font) == 0)
        return std::vector<RectF>(text.size());
    if (text.empty())
        return {};
    return engine_->Measure(font, text).boxes;
}

namespace {

// Its size in logical pixels, its pixels at its maker's device pixel ratio.
class ImagePicture final : public Picture {
public:
    ImagePicture(std::int32_t width, std::int32_t height,
                 std::shared_ptr<const QtTextMetrics> metrics, double scale, std::size_t spare = 0)
        : image_(Transparent(DeviceSize(width, scale), DeviceSize(height, scale), spare)),
          metrics_(std::move(metrics)),
          width_(image_.IsNull() ? 0 : width),
          height_(image_.IsNull() ? 0 : height),
          scale_(scale) {
        canvas_.emplace(image_, *metrics_, scale_);
    }

    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }
    Graphics& Canvas() override { return *canvas_; }
    const ArgbImage& Pixels() const { return image_; }
    double Scale() const { return scale_; }

    // Takes the new size in the pixels it holds, left as they are; false
    // when they are too few or far too many.
    bool Reuse(std::int32_t width, std::int32_t height,
               std::shared_ptr<const QtTextMetrics> metrics) {
        const std::int32_t deviceWidth = DeviceSize(width, scale_);
        const std::int32_t deviceHeight = DeviceSize(height, scale_);
        if (!IsPictureSize(width, height) || !IsPictureSize(deviceWidth, deviceHeight))
            return false;
        const std::size_t needed = PixelCount(deviceWidth, deviceHeight);
        const std::size_t room = image_.pixels.capacity();
        if (needed > room || room / 4 > needed)
            return false;
        // The canvas paints into the old size until it goes.
        canvas_.reset();
        image_.pixels.resize(needed);
        image_.width = deviceWidth;
        image_.height = deviceHeight;
        width_ = width;
        height_ = height;
        metrics_ = std::move(metrics);
        canvas_.emplace(image_, *metrics_, scale_);
        return true;
    }

private:
    ArgbImage image_;
    std::shared_ptr<const QtTextMetrics> metrics_;
    std::int32_t width_;
    std::int32_t height_;
    double scale_;
    std::optional<ImageGraphics> canvas_;
};

}  // namespace

struct ImageGraphics::Painter {
    QImage view;
    QPainter painter;
    std::shared_ptr<const QtTextMetrics> metrics;
    // Device pixels per logical pixel.
    double scale = 1.0;
    // The pixels the view shows; null when they do not fill the image.
    ArgbImage* pixels = nullptr;

    Painter(ArgbImage& target, std::shared_ptr<const QtTextMetrics> textMetrics, double ratio)
        : view(View(target)), metrics(std::move(textMetrics)), scale(ratio) {
        if (!view.isNull()) {
            painter.begin(&view);
            pixels = &target;
        }
    }

    // An opaque rectangle on whole pixels without smoothing is those pixels
    // set to its colour, as the painter would set them; written here, since
    // the painter hands a fill of more than a few rows to its thread pool,
    // whose hand-overs cost more than the fill. False for any other.
    bool FillWholePixels(Argb colour, const RectF& logical, Smoothing smoothing) {
        if (!pixels || smoothing != Smoothing::None || AlphaOf(colour) != 255)
            return false;
        const RectF rect{logical.x * scale, logical.y * scale, logical.width * scale,
                         logical.height * scale};
        const auto whole = [](double v) {
            return std::isfinite(v) && v == std::floor(v) && std::abs(v) < kMaxPictureSide * 4.0;
        };
        if (!whole(rect.x) || !whole(rect.y) || !whole(rect.width) || !whole(rect.height))
            return false;
        const int left = std::max(static_cast<int>(rect.x), 0);
        const int top = std::max(static_cast<int>(rect.y), 0);
        const int right = std::min(static_cast<int>(rect.x + rect.width), pixels->width);
        const int bottom = std::min(static_cast<int>(rect.y + rect.height), pixels->height);
        if (top >= bottom || left >= right)
            return true;
        // One row filled, the others copied from it: a copy of whole rows
        // is one block move each, where a fill loops over every pixel.
        const auto rowAt = [&](int y) {
            return pixels->pixels.begin() + static_cast<std::ptrdiff_t>(y) * pixels->width + left;
        };
        const auto first = rowAt(top);
        std::fill(first, first + (right - left), colour);
        for (int y = top + 1; y < bottom; ++y)
            std::copy(first, first + (right - left), rowAt(y));
        return true;
    }

    // Integer coordinates name pixel centres. Without smoothing the painter
    // already rounds that way; with it, everything moves by half a pixel.
    bool Begin(Smoothing smoothing) {
        if (!painter.isActive())
            return false;
        const bool smooth = smoothing == Smoothing::HighQuality;
        painter.setRenderHint(QPainter::Antialiasing, smooth);
        QTransform transform = QTransform::fromScale(scale, scale);
        if (smooth)
            transform.translate(0.5, 0.5);
        painter.setTransform(transform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return true;
    }

    // Text and bitmaps stand on whole pixels whatever the smoothing; `device`
    // addresses the target's own pixels.
    bool BeginPixels(QPainter::CompositionMode mode, bool device = false) {
        if (!painter.isActive())
            return false;
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setTransform(device ? QTransform() : QTransform::fromScale(scale, scale));
        painter.setCompositionMode(mode);
        return true;
    }
};

ImageGraphics::ImageGraphics(ArgbImage& target)
    : ImageGraphics(target, std::make_shared<const QtTextMetrics>(), 1.0) {}

ImageGraphics::ImageGraphics(ArgbImage& target, const QtTextMetrics& metrics, double scale)
    // Not owned: the caller keeps it alive.
    : ImageGraphics(target,
                    std::shared_ptr<const QtTextMetrics>(&metrics, [](const QtTextMetrics*) {}),
                    scale) {}

ImageGraphics::ImageGraphics(ArgbImage& target, std::shared_ptr<const QtTextMetrics> metrics,
                             double scale)
    : painter_(std::make_unique<Painter>(target, std::move(metrics), UsableScale(scale))) {}

double ImageGraphics::Scale() const {
    return painter_->scale;
}

std::int32_t ImageGraphics::DevicePixels(std::int32_t logical, double scale) {
    return DeviceSize(logical, UsableScale(scale));
}

ImageGraphics::~ImageGraphics() = default;

const TextMetrics& ImageGraphics::Metrics() const {
    return *painter_->metrics;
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
    if (!(rect.width > 0 && rect.height > 0) ||
        painter_->FillWholePixels(colour, rect, GetSmoothing()) || !painter_->Begin(GetSmoothing()))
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
    painter_->metrics->engine_->Draw(painter_->painter, font, text, origin);
}

void ImageGraphics::DrawCharacters(std::u16string_view text, const Font& font, Argb colour,
                                   PointF origin, std::span<const double> lefts) {
    if (text.empty() || lefts.size() != text.size() || UsablePoints(font) == 0 ||
        !painter_->BeginPixels(QPainter::CompositionMode_SourceOver))
        return;
    painter_->painter.setPen(QColor::fromRgba(colour));
    painter_->metrics->engine_->DrawCharacters(painter_->painter, font, text, origin, lefts);
}

void ImageGraphics::DrawImage(const ArgbImage& image, Point at) {
    if (!IsWhole(image) || !painter_->BeginPixels(QPainter::CompositionMode_SourceOver))
        return;
    painter_->painter.drawImage(QPoint(at.x, at.y), ConstView(image));
}

std::unique_ptr<Picture> ImageGraphics::CreatePicture(std::int32_t width, std::int32_t height) {
    return std::make_unique<ImagePicture>(width, height, painter_->metrics, painter_->scale);
}

std::unique_ptr<Picture> ImageGraphics::RemakePicture(std::unique_ptr<Picture> old,
                                                      std::int32_t width, std::int32_t height) {
    if (auto* own = dynamic_cast<ImagePicture*>(old.get());
        own && own->Scale() == painter_->scale && own->Reuse(width, height, painter_->metrics))
        return old;
    old.reset();
    // Room to grow by a quarter: a formula being typed widens a little at
    // every keystroke.
    const std::int32_t deviceWidth = DeviceSize(width, painter_->scale);
    const std::int32_t deviceHeight = DeviceSize(height, painter_->scale);
    const std::size_t spare =
        IsPictureSize(deviceWidth, deviceHeight) ? PixelCount(deviceWidth, deviceHeight) / 4 : 0;
    return std::make_unique<ImagePicture>(width, height, painter_->metrics, painter_->scale, spare);
}

bool ImageGraphics::CanDraw(const Picture& picture) const {
    // A picture of another ratio (the window moved to another screen) is
    // drawn anew.
    const auto* own = dynamic_cast<const ImagePicture*>(&picture);
    return own && own->Scale() == painter_->scale;
}

void ImageGraphics::DrawPicture(const Picture& picture, Point at) {
    const auto* own = dynamic_cast<const ImagePicture*>(&picture);
    if (!own || !CanDraw(picture) || own->Pixels().IsNull() ||
        !painter_->BeginPixels(QPainter::CompositionMode_Source, true))
        return;
    // Pixel for pixel, at the device position of its logical one.
    const double scale = painter_->scale;
    painter_->painter.drawImage(QPoint(static_cast<int>(std::lround(at.x * scale)),
                                       static_cast<int>(std::lround(at.y * scale))),
                                ConstView(own->Pixels()));
}

}  // namespace tq::gfx
