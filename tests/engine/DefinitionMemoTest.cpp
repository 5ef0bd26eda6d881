// The definition memo's answers: what is filed under a key, found again
// after other keys, filed anew, or forgotten with the generation.

#include <gtest/gtest.h>

#include <cstdint>
#include <variant>

#include "engine/DefinitionMemo.h"

namespace tq {
namespace {

DefinitionMemo::Key KeyOf(std::int32_t formulaKey, std::int32_t working = 20) {
    DefinitionMemo::Key key;
    key.definition = ExpressionKey{formulaKey, 1};
    key.kind = EXPRESSION_USER_VARIABLE;
    key.numberType = NUMBER_TYPE_RATIONAL;
    key.working = working;
    return key;
}

DefinitionMemo::Outcome OutcomeOf(std::int32_t n) {
    DefinitionMemo::Outcome outcome;
    outcome.value = Rational(n);
    return outcome;
}

// The value found under the key; -1 where nothing is.
std::int32_t Found(const DefinitionMemo& memo, const DefinitionMemo::Key& key) {
    const DefinitionMemo::Outcome* outcome = memo.Find(key);
    if (outcome == nullptr)
        return -1;
    return std::get<Rational>(outcome->value) == 1 ? 1 : 0;
}

TEST(DefinitionMemoTest, AKeyFoundBeforeIsForgottenWithTheGeneration) {
    DefinitionMemo memo;
    memo.Follow(1);
    memo.File(KeyOf(1), OutcomeOf(1), 1);
    ASSERT_EQ(Found(memo, KeyOf(1)), 1);
    memo.Follow(2);
    EXPECT_EQ(Found(memo, KeyOf(1)), -1);
    memo.File(KeyOf(1), OutcomeOf(0), 2);
    EXPECT_EQ(Found(memo, KeyOf(1)), 0);
}

TEST(DefinitionMemoTest, AKeyFoundBeforeGivesTheOutcomeFiledSince) {
    DefinitionMemo memo;
    memo.Follow(1);
    memo.File(KeyOf(1), OutcomeOf(1), 1);
    ASSERT_EQ(Found(memo, KeyOf(1)), 1);
    memo.File(KeyOf(1), OutcomeOf(0), 1);
    EXPECT_EQ(Found(memo, KeyOf(1)), 0);
}

TEST(DefinitionMemoTest, ManyKeysFoundInTurnEachGiveTheirOwn) {
    DefinitionMemo memo;
    memo.Follow(1);
    // More keys than a few, differing only by formula or by precision.
    for (std::int32_t k = 0; k < 6; ++k) {
        memo.File(KeyOf(k), OutcomeOf(k % 2), 1);
        memo.File(KeyOf(k, 30), OutcomeOf(1 - k % 2), 1);
    }
    for (int round = 0; round < 3; ++round) {
        for (std::int32_t k = 0; k < 6; ++k) {
            EXPECT_EQ(Found(memo, KeyOf(k)), k % 2) << k;
            EXPECT_EQ(Found(memo, KeyOf(k, 30)), 1 - k % 2) << k;
        }
    }
    EXPECT_EQ(Found(memo, KeyOf(7)), -1);
}

}  // namespace
}  // namespace tq
