/*
 * Edits the formula font, its sizes and the digit groupings. Check boxes and numbers follow the
 * base page's exchange; the font family does not: OnInitDialog brings it into the combo once and
 * OnOK writes it back. storedFont_ and storedMissing_ carry the stored name from the one to the
 * other.
 */
#include "settings_dialog/CFontsPropertyPage.h"

#include "controls/CFontCombo.h"

namespace tq {

namespace {

// Sizes and groupings alike: 1 to 100, in three digits.
constexpr std::int32_t kLargest = 100;
constexpr int kChars = 3;

using Page = CFontsPropertyPage;

// The rows are checked in this order, so a wrong size is reported before a wrong grouping. The
// second value of a row is the id of the arrows beside the edit.
const CDialogPropertyPage::NumberField kNumbers[] = {
    {Page::kSizeId, 1093, 1, kLargest, kChars, Page::kSizeText,
     [](SettingsValues& v) -> NumberSlot { return v.Format.Size; }},
    {Page::kSubSizeId, 1094, 1, kLargest, kChars, Page::kSubSizeText,
     [](SettingsValues& v) -> NumberSlot { return v.Format.SubSize; }},
    {Page::kSubSubSizeId, 1095, 1, kLargest, kChars, Page::kSubSubSizeText,
     [](SettingsValues& v) -> NumberSlot { return v.Format.SubSubSize; }},
    {Page::kBinGroupId, 1097, 1, kLargest, kChars, Page::kGroupingText,
     [](SettingsValues& v) -> NumberSlot { return v.BinNumberSpacesCount; }},
    {Page::kOctGroupId, 1099, 1, kLargest, kChars, Page::kGroupingText,
     [](SettingsValues& v) -> NumberSlot { return v.OctNumberSpacesCount; }},
    {Page::kDecGroupId, 1096, 1, kLargest, kChars, Page::kGroupingText,
     [](SettingsValues& v) -> NumberSlot { return v.DecNumberSpacesCount; }},
    {Page::kHexGroupId, 1098, 1, kLargest, kChars, Page::kGroupingText,
     [](SettingsValues& v) -> NumberSlot { return v.HexNumberSpacesCount; }},
};

}  // namespace

CFontsPropertyPage::CFontsPropertyPage(std::int32_t templateId)
    : CDialogPropertyPage(templateId, kNumbers) {}

void CFontsPropertyPage::OnInitDialog() {
    UpdateData(false);
    auto& combo = GetControl<CFontCombo>(kFontId);
    // The combo must hold its families before FindFamily can look for the stored one.
    combo.Fill();
    combo.SetOwnFont(false);
    storedFont_ = Values().Format.FontName;
    const QString stored = QString::fromStdU16String(storedFont_);
    // An installed family of that exact name first, then one it begins;
    // with neither, an entry of its own says that it is not installed.
    int found = combo.FindFamily(stored);
    // An empty stored name does not count as missing: no entry is added for it, and a negative
    // `found` leaves the combo with nothing chosen.
    storedMissing_ = found < 0 && !stored.isEmpty();
    if (storedMissing_) {
        const QString label = QString::fromStdU16String(Strings().GetString(kMissingFontText));
        combo.insertItem(0, QString(label).replace(QLatin1String("%s"), stored),
                         static_cast<int>(CFontCombo::FontKind::kOther));
        found = 0;
    }
    combo.setCurrentIndex(found);
}

void CFontsPropertyPage::DoDataExchange(DataExchange& exchange) {
    SettingsValues& values = Values();
    exchange.Check(kBoldId, values.Format.Bold);
    exchange.Check(kItalicId, values.Format.Italic);
    exchange.Check(kUnderlineId, values.Format.Underline);
    exchange.Check(kGroupingShownId, values.NumberSpacesShow);
}

void CFontsPropertyPage::OnOK() {
    CDialogPropertyPage::OnOK();
    const auto& combo = GetControl<CFontCombo>(kFontId);
    // The stored name is kept when nothing is chosen or when the entry for the missing family, at
    // index 0, still is. That entry's text is a label and not a family name, so it must not reach
    // the settings.
    const bool keepStored =
        combo.currentIndex() < 0 || (storedMissing_ && combo.currentIndex() == 0);
    Values().Format.FontName = keepStored ? storedFont_ : combo.currentText().toStdU16String();
}

}  // namespace tq
