#pragma once
// The system clipboard through Qt: a copy puts the program's own formulas
// ("application/x-tarquil-formulas") and their text into one MIME data
// object that replaces the clipboard at once; a paste reads the own format,
// then text, then an image as 32-bit pixels.

#include "formula/window/WindowClipboard.h"

namespace tq {

class QtClipboard final : public Clipboard {
public:
    static constexpr const char* kFormulasMimeType = "application/x-tarquil-formulas";

    bool Replace(const std::vector<std::uint8_t>& formulas, const std::u16string& text) override;
    ClipboardContent Read(bool withImage) const override;
    bool Offers(bool withImage) const override;
};

}  // namespace tq
