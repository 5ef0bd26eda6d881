/*
 * Moves formulas, text and pictures between the program and Qt's clipboard. Replace builds one
 * complete data object before handing it over, while Read and Offers look at the same three
 * formats. Without a clipboard, Replace and Offers return false and Read returns empty content.
 */
#include "formula/window_ui/QtClipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <memory>
#include <new>

namespace tq {

namespace {

// Null when no application object exists or it is one without a GUI, since only QGuiApplication
// has a clipboard.
QClipboard* SystemClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

}  // namespace

bool QtClipboard::Replace(const std::vector<std::uint8_t>& formulas, const std::u16string& text) {
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard || formulas.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    // Both forms are made before the clipboard is touched.
    std::unique_ptr<QMimeData> data;
    // Running out of memory here returns false with the clipboard's former content still in place.
    try {
        data = std::make_unique<QMimeData>();
        data->setData(kFormulasMimeType, QByteArray(reinterpret_cast<const char*>(formulas.data()),
                                                    static_cast<qsizetype>(formulas.size())));
        // Empty text is left out, so that other programs are not offered a text format with
        // nothing in it.
        if (!text.empty())
            data->setText(QString::fromStdU16String(text));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The clipboard takes the data over.
    clipboard->setMimeData(data.release());
    return true;
}

// At most one member of the content is filled: the first format present wins, and later ones are
// not looked at.
ClipboardContent QtClipboard::Read(bool withImage) const {
    ClipboardContent content;
    const QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return content;
    if (data->hasFormat(kFormulasMimeType)) {
        const QByteArray bytes = data->data(kFormulasMimeType);
        content.formulas.emplace(bytes.begin(), bytes.end());
    } else if (data->hasText()) {
        content.text = data->text().toStdU16String();
    } else if (withImage && data->hasImage()) {
        QImage image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull())
            return content;
        // Too large a picture is refused by its size before any pixel is
        // converted.
        if (image.width() > WindowClipboard::kMaxPictureSide ||
            image.height() > WindowClipboard::kMaxPictureSide) {
            // The size is passed on without pixels, so the caller can still tell that a picture
            // was there and how large it is.
            content.image.emplace(ArgbImage{image.width(), image.height(), {}});
            return content;
        }
        // ARGB32 stores each pixel as one QRgb, which the cast of the scan lines below relies on.
        image = image.convertToFormat(QImage::Format_ARGB32);
        ArgbImage argb{image.width(), image.height(), {}};
        argb.pixels.reserve(static_cast<std::size_t>(argb.width) *
                            static_cast<std::size_t>(argb.height));
        // Rows are appended from the top without gaps: a picture 3 wide and 2 high gives 6 pixels,
        // the second row starting at index 3.
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            argb.pixels.insert(argb.pixels.end(), line, line + image.width());
        }
        content.image = std::move(argb);
    }
    return content;
}

// Asks only which formats are present and fetches no data, so a picture that turns out null in
// Read still counts as offered.
bool QtClipboard::Offers(bool withImage) const {
    const QClipboard* clipboard = SystemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && (data->hasFormat(kFormulasMimeType) || data->hasText() ||
                    (withImage && data->hasImage()));
}

}  // namespace tq
