/*
 * Finds result-type records by their place in the automatic order and swaps two places by
 * rewriting OrderPos; the records themselves stay put.
 */
#include "settings/SettingsValues.h"

#include <utility>

namespace tq {

const ResultTypeParamsHeader* ResultTypeRecords::GetParamsAtOrder(std::int32_t position) const {
    const ResultTypeParamsHeader* records[] = {&RealParams, &IntegerParams, &RationalParams,
                                               &ComplexParams};
    for (const ResultTypeParamsHeader* record : records) {
        if (record->OrderPos == position)
            return record;
    }
    return nullptr;
}

ResultTypeParamsHeader* ResultTypeRecords::GetParamsAtOrder(std::int32_t position) {
    return const_cast<ResultTypeParamsHeader*>(std::as_const(*this).GetParamsAtOrder(position));
}

void ResultTypeRecords::SwapOrderPos(std::int32_t a, std::int32_t b) {
    // Both lookups precede the writes: with Real at 0 and Integer at 1, moving Real to 1 first
    // would make the search for 1 find Real again.
    ResultTypeParamsHeader* atA = GetParamsAtOrder(a);
    ResultTypeParamsHeader* atB = GetParamsAtOrder(b);
    if (atA)
        atA->OrderPos = b;
    if (atB)
        atB->OrderPos = a;
}

}  // namespace tq
