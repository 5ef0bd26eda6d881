/*
 * Fetches pictures and strings from the application's resource library as Qt types, giving an
 * empty result when the library or the entry is missing.
 */
#include "controls/ResourceImages.h"

#include <string>

#include "platform/ResourceLibrary.h"

namespace tq {

QImage LoadResourceImage(std::int32_t id) {
    const auto library = ResourceLibrary::Application();
    if (!library)
        return {};
    const auto data = library->FindData("images/" + std::to_string(id) + ".png");
    if (!data)
        return {};
    // Bytes that do not decode as PNG also give a null image.
    return QImage::fromData(data->data(), static_cast<int>(data->size()), "PNG");
}

QString ResourceText(std::int32_t id) {
    const auto library = ResourceLibrary::Application();
    if (!library)
        return {};
    const auto text = library->FindString(id);
    return text ? QString::fromStdU16String(*text) : QString();
}

}  // namespace tq
