#pragma once
// The physical quantities the unit-conversion bar offers: for each its
// name's string id, its dimension as a product of base units, the unit
// product the engine's search must keep (when there is one) and how many
// units the search combines. Built once, keyed by the name's text.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

#include "numbers/NumberMeasure.h"

namespace tq {

// One base unit raised to a power: the unit's name is the text of its
// string id, as the engine registers its built-in base units.
struct BaseFactor {
    std::int32_t unitString = 0;
    std::int32_t power = 0;
};

// One quantity as written: factors in the order they are multiplied in.
struct QuantitySpec {
    std::int32_t nameString = 0;
    std::span<const BaseFactor> dimension;
    std::span<const BaseFactor> measure;
    std::int32_t limit = 2;
};

struct QuantityRow {
    CompoundNumberMeasure dimension;
    // Empty when the search keeps no product.
    CompoundNumberMeasure measure;
    std::int32_t limit = 2;
};

// The 64 quantities in table order.
std::span<const QuantitySpec> QuantitySpecs();

// Name text -> row, in the order of the names' UTF-16 code units; a later
// row whose name repeats an earlier one's replaces it.
using QuantityMap = std::map<std::u16string, QuantityRow>;
QuantityMap BuildQuantityTable(const std::function<std::u16string(std::int32_t)>& text);

}  // namespace tq
