#pragma once
// Bitmaps and texts of the resource library in the forms widgets take.

#include <QImage>
#include <QString>
#include <cstdint>

namespace tq {

// Bitmap or icon `id` ("images/<id>.png"); a null image when it is missing.
QImage LoadResourceImage(std::int32_t id);
// The whole text of string `id`; empty when it is missing.
QString ResourceText(std::int32_t id);

}  // namespace tq
