#pragma once
// The system clipboard in memory, for tests and fuzz targets: what a copy
// put there, or what is put there to be pasted, never the system's own.

#include <cstdint>
#include <string>
#include <vector>

#include "formula/window/WindowClipboard.h"

namespace tq::test {

class MemoryClipboard final : public Clipboard {
public:
    ClipboardContent held;

    bool Replace(const std::vector<std::uint8_t>& formulas, const std::u16string& text) override {
        held = {};
        held.formulas = formulas;
        if (!text.empty())
            held.text = text;
        return true;
    }
    ClipboardContent Read(bool withImage) const override {
        ClipboardContent content = held;
        if (!withImage)
            content.image.reset();
        return content;
    }
    bool Offers(bool withImage) const override {
        return held.formulas || held.text || (withImage && held.image);
    }
};

}  // namespace tq::test
