#include "suggest/SuggestionCatalogue.h"

#include <cstdint>

namespace tq {

namespace {

// The groups of names; any other group is a structure drawn as its image.
constexpr std::int32_t kBuiltinNames = 7;
constexpr std::int32_t kBuiltinValues = 8;
constexpr std::int32_t kFunctionsPalette = 3;

// Function names found by name in the catalogue.
constexpr std::int32_t kTrigonometry[] = {132, 133, 134, 135, 159, 160, 136, 137,
                                          138, 139, 162, 163, 140, 141, 142, 143,
                                          164, 165, 144, 145, 146, 147, 166, 167};
constexpr std::int32_t kPaletteFunctions[] = {158, 148};
constexpr std::int32_t kLogarithms[] = {171, 149, 172};
// Structures by node kind: power, square root, nth root, index, sum,
// product, integral, derivative, measure, modulus, text.
constexpr std::int32_t kStructureKinds[] = {6, 12, 7, 32, 37, 38, 42, 43, 40, 41, 44};
constexpr std::int32_t kRadians = 34363;
// The angle units, offered under names of their own.
constexpr std::int32_t kAngleCommands[] = {34364, 34365, 34366, 34367};
constexpr std::int32_t kAngleNames[] = {261, 262, 263, 264};
constexpr std::int32_t kBaseCommands[] = {34372, 34373, 34374, 34375};
// Operators and functions typed by name, and the constants and units.
constexpr std::int32_t kOperatorNames[] = {178, 179, 180, 181, 227, 228, 300, 301, 190};
constexpr std::int32_t kValueNames[] = {223, 222, 173, 249, 251, 252, 253, 254, 255,
                                        256, 280, 281, 528, 383, 174, 175, 176, 177};
// The entry whose copies carry the names above.
constexpr std::int32_t kNameCarrier = 34375;

void Add(CSuggestionList& list, const NodeSymbol* entry) {
    if (entry)
        list.AddSymbol(*entry);
}

}  // namespace

void FillSuggestionList(CSuggestionList& list, CNodeSymbols& catalogue, CStringTable& strings) {
    for (std::int32_t id : kTrigonometry)
        Add(list, catalogue.FindByName(strings.GetString(id), kBuiltinNames));
    for (std::int32_t id : kPaletteFunctions)
        Add(list, catalogue.FindByName(strings.GetString(id), kFunctionsPalette));
    for (std::int32_t id : kLogarithms)
        Add(list, catalogue.FindByName(strings.GetString(id), kBuiltinNames));
    for (std::int32_t kind : kStructureKinds)
        Add(list, catalogue.FindByKind(kind));
    Add(list, catalogue.FindByCommand(kRadians));
    for (std::size_t i = 0; i < std::size(kAngleCommands); ++i) {
        if (const NodeSymbol* entry = catalogue.FindByCommand(kAngleCommands[i])) {
            NodeSymbol named = *entry;
            named.SetName(strings.GetString(kAngleNames[i]));
            list.AddSymbol(named);
        }
    }
    for (std::int32_t command : kBaseCommands)
        Add(list, catalogue.FindByCommand(command));
    const NodeSymbol* carrier = catalogue.FindByCommand(kNameCarrier);
    if (!carrier)
        return;
    for (std::int32_t id : kOperatorNames) {
        NodeSymbol named = *carrier;
        named.SetGroup(kBuiltinNames);
        named.SetName(strings.GetString(id));
        list.AddSymbol(named);
    }
    for (std::int32_t id : kValueNames) {
        NodeSymbol named = *carrier;
        named.SetGroup(kBuiltinValues);
        named.SetName(strings.GetString(id));
        list.AddSymbol(named);
    }
}

}  // namespace tq
