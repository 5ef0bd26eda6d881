#include "settings/SettingsValues.h"

namespace tq {

SettingsValues::SettingsValues()
    // The window-text colour of the desktop's usual light theme.
    : Format(u"Times New Roman", 12, Rgb(0, 0, 0), 0, 0, 0,
             CFormulaNodeFormatInfo::kDefaultCharset) {}

ResultTypeParamsHeader* SettingsValues::GetParamsAtOrder(std::int32_t position) {
    ResultTypeParamsHeader* records[] = {&RealParams, &IntegerParams, &RationalParams,
                                         &ComplexParams};
    for (ResultTypeParamsHeader* record : records) {
        if (record->OrderPos == position)
            return record;
    }
    return nullptr;
}

void SettingsValues::SwapOrderPos(std::int32_t a, std::int32_t b) {
    ResultTypeParamsHeader* atA = GetParamsAtOrder(a);
    ResultTypeParamsHeader* atB = GetParamsAtOrder(b);
    if (atA)
        atA->OrderPos = b;
    if (atB)
        atB->OrderPos = a;
}

}  // namespace tq
