/*
 * Compares a kept getter of a constant with the constant's own function, for real and complex
 * numbers, at precisions that return to values already asked for. One test asks in turn on a
 * single thread. The other lets two threads share one getter and checks the answers against values
 * computed beforehand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "engine/KeptConstant.h"
#include "numbers/ComplexFunctions.h"
#include "numbers/RealFunctions.h"
#include "numbers/ThreadNumberCaches.h"

namespace tq {
namespace {

// More precisions than are kept, in an order that returns to evicted and
// to kept ones.
const std::vector<std::int32_t> kBits = {53, 80, 53, 3330, 80, 200, 300, 400, 53, 3330, 2, 80};

// mpfr_equal_p compares values alone, so the precisions are compared too: an equal value held in
// 53 and in 80 bits does not count as the same.
bool Same(const Real& a, const Real& b) {
    return a.GetPrecisionBits() == b.GetPrecisionBits() && mpfr_equal_p(a.Mpfr(), b.Mpfr()) != 0;
}

TEST(KeptConstantTest, EveryPrecisionGetsTheConstantsOwnValueBitForBit) {
    const ConstantGetter<Real> real = KeptConstantGetter<Real>(ConstE);
    const ConstantGetter<Complex> complex = KeptConstantGetter<Complex>(ConstE);
    for (const std::int32_t bits : kBits) {
        SCOPED_TRACE(bits);
        Real kept;
        real(kept, bits);
        Real computed;
        ConstE(computed, bits);
        EXPECT_TRUE(Same(kept, computed));
        Complex keptComplex;
        complex(keptComplex, bits);
        EXPECT_TRUE(Same(keptComplex.RealPart(), computed));
        EXPECT_TRUE(keptComplex.ImagPart().IsZero());
    }
}

TEST(KeptConstantTest, ThreadsAskingAtOnceEachGetTheirPrecisionsValue) {
    const ConstantGetter<Real> real = KeptConstantGetter<Real>(ConstE);
    std::vector<Real> expected;
    for (const std::int32_t bits : kBits) {
        expected.emplace_back();
        ConstE(expected.back(), bits);
    }
    auto ask = [&](std::size_t offset, int* wrong) {
        for (int round = 0; round < 50; ++round)
            for (std::size_t i = 0; i < kBits.size(); ++i) {
                // With offset 5 the second thread begins at 200 bits while the first begins at 53,
                // and its index wraps from 11 to 0.
                const std::size_t k = (i + offset) % kBits.size();
                Real value;
                real(value, kBits[k]);
                *wrong += Same(value, expected[k]) ? 0 : 1;
            }
    };
    // A counter for each thread needs no lock; they are added up after the join.
    int wrongA = 0;
    int wrongB = 0;
    std::thread other([&] {
        const ThreadNumberCaches caches;
        ask(5, &wrongB);
    });
    ask(0, &wrongA);
    other.join();
    EXPECT_EQ(wrongA + wrongB, 0);
}

}  // namespace
}  // namespace tq
