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
    // with neither, an entry of its own says that it is not installed.
    int found = combo.FindFamily(stored);
    storedMissing_ = found < 0 && !stored.isEmpty();
    if (storedMissing_) {
        const QString label = QString::fromStdU16String(Strings().GetString(kMissingFontText));
        combo.insertItem(0, QString(label).replace(QLatin1String("%s"), stored),
                         static_cast<int>(CFontCombo::FontKind::kOther));
        found = 0;
    }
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
    const bool keepStored =
        combo.currentIndex() < 0 || (storedMissing_ && combo.currentIndex() == 0);
    Values().Format.FontName = keepStored ? storedFont_ : combo.currentText().toStdU16String();
}

}  // namespace tq
