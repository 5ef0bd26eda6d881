#pragma once
// The rows of the options dialog's page tree, as the tests choose them.

#include <cstdint>

namespace tq::test {

enum PageItem : std::int32_t {
    kSystemGroup = 1,
    kSystem = 2,
    kInterface = 3,
    kFonts = 5,
    kColours = 6,
    kCaret = 7,
    kForms = 8,
    kCalcGroup = 9,
    kCalc = 10,
    kResultTypes = 11,
    kInclude = 12,
};

}  // namespace tq::test
