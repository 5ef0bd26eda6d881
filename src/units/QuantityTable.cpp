/*
 * Holds the physical quantities as constant arrays of base-unit factors and turns them into a map
 * of measures keyed by translated name. The arrays refer to units and names by string id;
 * BuildQuantityTable resolves the ids through the caller's text function. A row that names a
 * product for the search to keep has its dimension built factor by factor as written, while a row
 * without one first has its repeated units added up. How a dimension is spelled in its array
 * therefore matters, not just what it reduces to.
 */
#include "units/QuantityTable.h"

#include <algorithm>
#include <vector>

namespace tq {

namespace {

// Base units by the string ids of their names.
// 249 m, 251 s, 252 kg, 253 A, 254 K, 255 cd, 256 mol, 280 rad, 281 sr,
// 528 bit, 532 USD.
// Electric charge (487) and radiation exposure (508) are A·s and A·s/kg,
// resistivity (497) Ω·m: their neighbours (charge densities A·s·m⁻ⁿ,
// resistance and conductivity) fix what they are.
constexpr BaseFactor kDim1[] = {{249, 1}};
constexpr BaseFactor kDim2[] = {{252, 1}};
constexpr BaseFactor kDim3[] = {{249, 3}};
constexpr BaseFactor kDim4[] = {{249, 2}};
constexpr BaseFactor kDim5[] = {{280, 1}};
constexpr BaseFactor kDim6[] = {{532, 1}};
constexpr BaseFactor kDim7[] = {{252, 1}, {249, -1}, {251, -2}};
constexpr BaseFactor kDim8[] = {{249, 1}, {251, -1}};
constexpr BaseFactor kDim9[] = {{252, 1}, {249, 2}, {251, -3}};
constexpr BaseFactor kDim10[] = {{252, 1}, {249, 2}, {251, -2}};
constexpr BaseFactor kDim11[] = {{252, 1}, {249, 1}, {251, -2}};
constexpr BaseFactor kDim12[] = {{251, 1}};
constexpr BaseFactor kDim13[] = {{249, 1}, {251, -2}};
constexpr BaseFactor kDim14[] = {{252, 1}, {249, -3}};
constexpr BaseFactor kDim15[] = {{252, 1}, {249, 2}};
constexpr BaseFactor kDim16[] = {{252, 1}, {249, 2}, {251, -2}};
// A force, kg·m·s⁻². The dimension above is this product times one more metre, so the search keeps
// a force unit and has a length left to find.
constexpr BaseFactor kMeasure16[] = {{252, 1}, {249, 1}, {251, -2}};
// The radian counts as a base unit of its own, which keeps this dimension apart from a plain s⁻².
constexpr BaseFactor kDim17[] = {{280, 1}, {251, -2}};
constexpr BaseFactor kDim18[] = {{249, 3}, {252, -1}};
constexpr BaseFactor kDim19[] = {{252, 1}, {249, 2}, {251, -2}};
constexpr BaseFactor kMeasure19[] = {{252, 1}, {249, 1}, {251, -2}};
// The kilogram appears twice on purpose: the first four factors are an energy, kg·m²·s⁻², divided
// by a mass. Reduced, it would be m²·s⁻² and the product in kMeasure20 could no longer be found
// among the factors.
constexpr BaseFactor kDim20[] = {{252, 1}, {249, 2}, {251, -2}, {252, -1}};
constexpr BaseFactor kMeasure20[] = {{252, 1}, {249, 2}, {251, -2}};
// An energy per volume: the metre stands once with 2 for the energy and once with -3 for the
// volume, which together make kg·m⁻¹·s⁻².
constexpr BaseFactor kDim21[] = {{252, 1}, {249, 2}, {251, -2}, {249, -3}};
constexpr BaseFactor kMeasure21[] = {{252, 1}, {249, 2}, {251, -2}};
// Here the product to keep, a power, stands in the denominator: its three factors appear with
// their signs reversed, next to the kelvin.
constexpr BaseFactor kDim22[] = {{254, 1}, {252, -1}, {249, -2}, {251, 3}};
constexpr BaseFactor kMeasure22[] = {{252, 1}, {249, 2}, {251, -3}};
// A power divided by a length and a temperature. With the product kept as one unit, three units
// are needed, which is why this row's limit is 3.
constexpr BaseFactor kDim23[] = {{252, 1}, {249, 2}, {251, -3}, {249, -1}, {254, -1}};
constexpr BaseFactor kMeasure23[] = {{252, 1}, {249, 2}, {251, -3}};
constexpr BaseFactor kDim24[] = {{252, 1}, {249, 2}, {251, -2}, {252, -1}, {254, -1}};
constexpr BaseFactor kMeasure24[] = {{252, 1}, {249, 2}, {251, -2}};
// A power per area; the metres of the two parts cancel, leaving kg·s⁻³, yet both stay written out
// for the product in kMeasure25.
constexpr BaseFactor kDim25[] = {{252, 1}, {249, 2}, {251, -3}, {249, -2}};
constexpr BaseFactor kMeasure25[] = {{252, 1}, {249, 2}, {251, -3}};
constexpr BaseFactor kDim26[] = {{252, 1}, {249, 2}, {251, -3}, {249, -2}, {254, -1}};
constexpr BaseFactor kMeasure26[] = {{252, 1}, {249, 2}, {251, -3}};
constexpr BaseFactor kDim27[] = {{249, 3}, {251, -1}};
constexpr BaseFactor kDim28[] = {{252, 1}, {251, -1}};
constexpr BaseFactor kDim29[] = {{256, 1}, {251, -1}};
constexpr BaseFactor kDim30[] = {{252, 1}, {251, -1}, {249, -2}};
constexpr BaseFactor kDim31[] = {{256, 1}, {249, -3}};
constexpr BaseFactor kDim32[] = {{252, 1}, {249, -3}};
// A pressure times a time: the second's -2 and 1 add up to kg·m⁻¹·s⁻¹.
constexpr BaseFactor kDim33[] = {{252, 1}, {249, -1}, {251, -2}, {251, 1}};
constexpr BaseFactor kMeasure33[] = {{252, 1}, {249, -1}, {251, -2}};
constexpr BaseFactor kDim34[] = {{249, 2}, {251, -1}};
constexpr BaseFactor kDim35[] = {{252, 1}, {249, 1}, {251, -2}, {249, -1}};
constexpr BaseFactor kMeasure35[] = {{252, 1}, {249, 1}, {251, -2}};
constexpr BaseFactor kDim36[] = {{255, 1}, {249, -2}};
constexpr BaseFactor kDim37[] = {{255, 1}};
// The steradian is what separates this dimension from kDim36.
constexpr BaseFactor kDim38[] = {{255, 1}, {281, 1}, {249, -2}};
constexpr BaseFactor kDim39[] = {{251, -1}};
constexpr BaseFactor kDim40[] = {{253, 1}, {251, 1}};
constexpr BaseFactor kDim41[] = {{253, 1}, {251, 1}, {249, -1}};
constexpr BaseFactor kDim42[] = {{253, 1}, {251, 1}, {249, -2}};
constexpr BaseFactor kDim43[] = {{253, 1}, {251, 1}, {249, -3}};
constexpr BaseFactor kDim44[] = {{253, 1}};
constexpr BaseFactor kDim45[] = {{253, 1}, {249, -1}};
constexpr BaseFactor kDim46[] = {{253, 1}, {249, -2}};
// The first four factors are the product in kMeasure47, the last divides it by a length; together
// they make kg·m·A⁻¹·s⁻³.
constexpr BaseFactor kDim47[] = {{252, 1}, {249, 2}, {253, -1}, {251, -3}, {249, -1}};
constexpr BaseFactor kMeasure47[] = {{252, 1}, {249, 2}, {253, -1}, {251, -3}};
constexpr BaseFactor kDim48[] = {{252, 1}, {249, 2}, {253, -1}, {251, -3}};
constexpr BaseFactor kDim49[] = {{252, 1}, {249, 2}, {251, -3}, {253, -2}};
// No product is kept for this row, so the metre's 2 and 1 are added and the table receives m³.
constexpr BaseFactor kDim50[] = {{252, 1}, {249, 2}, {251, -3}, {253, -2}, {249, 1}};
constexpr BaseFactor kDim51[] = {{252, -1}, {249, -2}, {251, 3}, {253, 2}};
// Also reduced when the table is built: the metre's -2 and -1 become m⁻³.
constexpr BaseFactor kDim52[] = {{252, -1}, {249, -2}, {251, 3}, {253, 2}, {249, -1}};
constexpr BaseFactor kDim53[] = {{251, 4}, {253, 2}, {249, -2}, {252, -1}};
constexpr BaseFactor kDim54[] = {{249, 2}, {252, 1}, {251, -2}, {253, -2}};
constexpr BaseFactor kDim55[] = {{253, 1}};
constexpr BaseFactor kDim56[] = {{253, 1}, {249, -1}};
constexpr BaseFactor kDim57[] = {{252, 1}, {249, 2}, {251, -2}, {253, -1}};
constexpr BaseFactor kDim58[] = {{252, 1}, {249, 2}, {251, -2}, {253, -1}, {249, -2}};
constexpr BaseFactor kMeasure58[] = {{252, 1}, {249, 2}, {251, -2}, {253, -1}};
constexpr BaseFactor kDim59[] = {{249, 2}, {251, -2}};
constexpr BaseFactor kDim60[] = {{251, -1}};
constexpr BaseFactor kDim61[] = {{253, 1}, {251, 1}, {252, -1}};
// Same factors as kDim20. kDim59 reduces to the same m²·s⁻² but keeps no product, so it is written
// without the kilogram.
constexpr BaseFactor kDim62[] = {{252, 1}, {249, 2}, {251, -2}, {252, -1}};
constexpr BaseFactor kMeasure62[] = {{252, 1}, {249, 2}, {251, -2}};
constexpr BaseFactor kDim63[] = {{528, 1}};
constexpr BaseFactor kDim64[] = {{528, 1}, {251, -1}};
// Columns are the name's string id, the dimension, the product to keep and the unit limit. An
// empty product also selects the merging of repeated units in BuildQuantityTable. Several rows
// share a dimension, such as 452, 460 and 463, and are told apart by their names. The spans point
// at the static arrays above, so a row can be copied freely.
constexpr QuantitySpec kQuantities[] = {
    {447, kDim1, {}, 2},          {448, kDim2, {}, 2},          {449, kDim3, {}, 2},
    {450, kDim4, {}, 2},          {526, kDim5, {}, 2},          {527, kDim6, {}, 2},
    {451, kDim7, {}, 2},          {453, kDim8, {}, 2},          {454, kDim9, {}, 2},
    {452, kDim10, {}, 2},         {461, kDim11, {}, 2},         {525, kDim12, {}, 2},
    {456, kDim13, {}, 2},         {457, kDim14, {}, 2},         {459, kDim15, {}, 2},
    {460, kDim16, kMeasure16, 2}, {462, kDim17, {}, 2},         {458, kDim18, {}, 2},
    {463, kDim19, kMeasure19, 2}, {464, kDim20, kMeasure20, 2}, {465, kDim21, kMeasure21, 2},
    {466, kDim22, kMeasure22, 2}, {467, kDim23, kMeasure23, 3}, {468, kDim24, kMeasure24, 3},
    {470, kDim25, kMeasure25, 2}, {471, kDim26, kMeasure26, 3}, {472, kDim27, {}, 2},
    {473, kDim28, {}, 2},         {474, kDim29, {}, 2},         {475, kDim30, {}, 3},
    {476, kDim31, {}, 2},         {477, kDim32, {}, 2},         {478, kDim33, kMeasure33, 2},
    {479, kDim34, {}, 2},         {480, kDim35, kMeasure35, 2}, {483, kDim36, {}, 2},
    {484, kDim37, {}, 2},         {485, kDim38, {}, 3},         {486, kDim39, {}, 2},
    {487, kDim40, {}, 2},         {488, kDim41, {}, 2},         {489, kDim42, {}, 2},
    {490, kDim43, {}, 2},         {491, kDim44, {}, 2},         {492, kDim45, {}, 2},
    {493, kDim46, {}, 2},         {494, kDim47, kMeasure47, 2}, {495, kDim48, {}, 2},
    {496, kDim49, {}, 2},         {497, kDim50, {}, 2},         {498, kDim51, {}, 2},
    {499, kDim52, {}, 2},         {500, kDim53, {}, 2},         {501, kDim54, {}, 2},
    {502, kDim55, {}, 2},         {503, kDim56, {}, 2},         {504, kDim57, {}, 2},
    {505, kDim58, kMeasure58, 2}, {506, kDim59, {}, 2},         {507, kDim60, {}, 2},
    {508, kDim61, {}, 3},         {509, kDim62, kMeasure62, 2}, {529, kDim63, {}, 2},
    {511, kDim64, {}, 2},
};

}  // namespace

// The span views static storage and stays valid for the life of the program.
std::span<const QuantitySpec> QuantitySpecs() {
    return kQuantities;
}

QuantityMap BuildQuantityTable(const std::function<std::u16string(std::int32_t)>& text) {
    // An empty list gives an empty measure, which a QuantityRow reads as having no product to
    // keep.
    const auto build = [&](std::span<const BaseFactor> factors) {
        CompoundNumberMeasure m;
        for (const BaseFactor& f : factors)
            m.InsertSorted(text(f.unitString), f.power);
        return m;
    };
    // Without a product to keep, a unit named twice is one factor: the
    // search matches a dimension's factors one by one.
    const auto merged = [&](std::span<const BaseFactor> factors) {
        std::vector<BaseFactor> sum;
        for (const BaseFactor& f : factors) {
            // A linear look-up is enough, as the longest array has five factors. For kDim50 the
            // second metre entry finds the first and raises its power from 2 to 3, leaving kg, m,
            // s and A in their written order.
            const auto same = std::find_if(sum.begin(), sum.end(), [&](const BaseFactor& s) {
                return s.unitString == f.unitString;
            });
            if (same == sum.end())
                sum.push_back(f);
            else
                same->power += f.power;
        }
        // A unit whose powers cancel must not remain as a factor of power 0, which the search
        // would still try to match.
        std::erase_if(sum, [](const BaseFactor& f) { return f.power == 0; });
        return build(sum);
    };
    QuantityMap table;
    // Assigning through the index is what lets a later row replace an earlier one of the same
    // name, so the order of kQuantities matters when two ids have equal texts.
    for (const QuantitySpec& row : kQuantities)
        table[text(row.nameString)] = {
            row.measure.empty() ? merged(row.dimension) : build(row.dimension), build(row.measure),
            row.limit};
    return table;
}

}  // namespace tq
