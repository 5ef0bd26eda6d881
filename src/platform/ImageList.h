#pragma once
// A row of equally wide images cut from one bitmap, as the palettes show them.
// Pixels of the mask colour become transparent.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/ArgbImage.h"
#include "platform/ColorRef.h"

namespace tq {

class ImageList {
public:
    ImageList();
    ~ImageList();
    ImageList(ImageList&&) noexcept;
    ImageList& operator=(ImageList&&) noexcept;
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    // Cuts an encoded bitmap (PNG, or any format Qt reads) into cells of
    // `cellWidth` pixels and the bitmap's full height; a narrower rest at the
    // right is dropped. Returns false, leaving the list empty, when the data is
    // no image or narrower than one cell.
    bool Create(std::span<const std::uint8_t> encoded, int cellWidth, ColorRef mask);

    int Count() const;
    bool IsEmpty() const { return Count() == 0; }
    int CellWidth() const;
    int CellHeight() const;

    // The image at `index` (transparent where the mask colour was); a null
    // image for an index outside the list.
    ArgbImage Image(int index) const;

private:
    struct Strip;
    std::unique_ptr<Strip> strip_;
};

}  // namespace tq
