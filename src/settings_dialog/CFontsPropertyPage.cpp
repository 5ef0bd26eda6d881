#include "settings_dialog/CFontsPropertyPage.h"

#include <QLineEdit>

#include "controls/CFontCombo.h"
#include "controls/CSpinButtonCtrl.h"

namespace tq {

const CFontsPropertyPage::Number CFontsPropertyPage::kNumbers[7] = {
    {kSizeId, 1093, kSizeText, [](SettingsValues& v) -> std::int32_t& { return v.Format.Size; }},
    {kSubSizeId, 1094, kSubSizeText,
     [](SettingsValues& v) -> std::int32_t& { return v.Format.SubSize; }},
    {kSubSubSizeId, 1095, kSubSubSizeText,
     [](SettingsValues& v) -> std::int32_t& { return v.Format.SubSubSize; }},
    {kBinGroupId, 1097, kGroupingText,
     [](SettingsValues& v) -> std::int32_t& { return v.BinNumberSpacesCount; }},
    {kOctGroupId, 1099, kGroupingText,
     [](SettingsValues& v) -> std::int32_t& { return v.OctNumberSpacesCount; }},
    {kDecGroupId, 1096, kGroupingText,
     [](SettingsValues& v) -> std::int32_t& { return v.DecNumberSpacesCount; }},
    {kHexGroupId, 1098, kGroupingText,
     [](SettingsValues& v) -> std::int32_t& { return v.HexNumberSpacesCount; }},
};

void CFontsPropertyPage::OnInitDialog() {
    for (std::size_t i = 0; i < std::size(kNumbers); ++i)
        texts_[i] = QString::number(kNumbers[i].field(Values())).toStdU16String();
    UpdateData(false);
    auto& combo = GetControl<CFontCombo>(kFontId);
    combo.Fill();
    combo.SetOwnFont(false);
    storedFont_ = Values().Format.FontName;
    const QString stored = QString::fromStdU16String(storedFont_);
    // An installed family of that exact name first, then one it begins;
    // with neither the combo shows the stored name, which OK keeps.
    const int found = combo.FindFamily(stored);
    combo.setPlaceholderText(stored);
    combo.setCurrentIndex(found);
    for (const Number& number : kNumbers) {
        auto& edit = GetControl<QLineEdit>(number.edit);
        auto& spin = GetControl<CSpinButtonCtrl>(number.spin);
        edit.setMaxLength(kChars);
        spin.SetRange(1, kLargest);
        spin.SetBuddy(&edit);
    }
}

void CFontsPropertyPage::DoDataExchange(DataExchange& exchange) {
    SettingsValues& values = Values();
    exchange.Check(kBoldId, values.Format.Bold);
    exchange.Check(kItalicId, values.Format.Italic);
    exchange.Check(kUnderlineId, values.Format.Underline);
    exchange.Check(kGroupingShownId, values.NumberSpacesShow);
    for (std::size_t i = 0; i < std::size(kNumbers); ++i)
        exchange.Text(kNumbers[i].edit, texts_[i]);
}

bool CFontsPropertyPage::ValidatePage() {
    if (!UpdateData(true))
        return false;
    for (std::size_t i = 0; i < std::size(kNumbers); ++i) {
        if (!CheckRange(DecimalValue(texts_[i]), 1, kLargest, kNumbers[i].message,
                        GetControl<QLineEdit>(kNumbers[i].edit)))
            return false;
    }
    return true;
}

void CFontsPropertyPage::OnOK() {
    for (std::size_t i = 0; i < std::size(kNumbers); ++i)
        kNumbers[i].field(Values()) = DecimalValue(texts_[i]);
    const auto& combo = GetControl<CFontCombo>(kFontId);
    Values().Format.FontName =
        combo.currentIndex() >= 0 ? combo.currentText().toStdU16String() : storedFont_;
}

}  // namespace tq
