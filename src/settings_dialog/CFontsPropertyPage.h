#pragma once
// The settings page of the formula font: its family, style, the sizes of the
// three size levels and the digit grouping of numbers. Sizes and groupings
// are edited as text and checked to lie in 1 to 100. A stored family that is
// not installed heads the list, marked so, until another is chosen.

#include <string>

#include "settings_dialog/CDialogPropertyPage.h"

namespace tq {

class CFontCombo;

class CFontsPropertyPage : public CDialogPropertyPage {
public:
    static constexpr std::int32_t kFontId = 1025;
    static constexpr std::int32_t kBoldId = 1019;
    static constexpr std::int32_t kItalicId = 1018;
    static constexpr std::int32_t kUnderlineId = 1020;
    static constexpr std::int32_t kSizeId = 1021;
    static constexpr std::int32_t kSubSizeId = 1022;
    static constexpr std::int32_t kSubSubSizeId = 1023;
    static constexpr std::int32_t kGroupingShownId = 1174;
    static constexpr std::int32_t kBinGroupId = 1027;
    static constexpr std::int32_t kOctGroupId = 1029;
    static constexpr std::int32_t kDecGroupId = 1026;
    static constexpr std::int32_t kHexGroupId = 1028;
    // The messages of a size out of range, and of any grouping out of range.
    static constexpr std::int32_t kSizeText = 236;
    static constexpr std::int32_t kSubSizeText = 238;
    static constexpr std::int32_t kSubSubSizeText = 239;
    static constexpr std::int32_t kGroupingText = 296;
    // "<family> (not installed)".
    static constexpr std::int32_t kMissingFontText = 761;

    explicit CFontsPropertyPage(std::int32_t templateId);

    void OnOK() override;

protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;

private:
    // The stored family, kept while its entry for a family that is not
    // installed is chosen.
    std::u16string storedFont_;
    bool storedMissing_ = false;
};

}  // namespace tq
