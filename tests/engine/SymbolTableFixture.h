/*
 * Gives symbol table tests a real table and a fake window that tells it where each formula stands.
 * A helper turns a position into a formula key, places that key in the window, files the record,
 * and then records the names it uses under the same key. The returned key is what tests compare
 * look-ups with, through KeyOf. Records at one position share a formula key, so a test must give
 * them different node ids.
 */
#pragma once
// A symbol table whose definitions live in one fake window, with helpers that
// file results and definitions at formula positions. A document formula's
// key is its position; other positions get keys of their own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeFormulaWindow.h"
#include "engine/CSymbolTable.h"
#include "support/TestSupport.h"

namespace tq::test {

class SymbolTableFixture : public ::testing::Test {
protected:
    // Keys of formulas above the document (include files).
    static constexpr std::int32_t kIncludeKey = 0x10000;

    static ExpressionKey Key(std::int32_t formulaKey, std::int32_t nodeId = 1) {
        return {formulaKey, nodeId};
    }
    // Negative positions stand for include files and map above 0x10000, so -2 becomes key 0x10002.
    // Document positions must stay below 0x10000 to keep the two ranges apart.
    static std::int32_t KeyOfPosition(std::int32_t position) {
        return position >= 0 ? position : kIncludeKey - position;
    }

    ParserExpression Result(std::int32_t formulaKey, std::int32_t nodeId, std::u16string text,
                            std::int32_t precision = 10) {
        // The key serves as the position as it is, without KeyOfPosition. The result is only built
        // here; filing it is left to the caller.
        window_.Place(formulaKey, formulaKey);
        return ParserExpression(window_.Ref(), formulaKey, nodeId, EXPRESSION_RESULT,
                                NUMBER_TYPE_REAL, ParserString(text, nodeId), precision,
                                kNotationDecimal, ANGLE_RADIANS);
    }
    // Files a result and records the names its evaluation would look up.
    ExpressionKey SubmitUsing(std::int32_t position, std::int32_t nodeId,
                              const std::vector<std::u16string>& names) {
        const std::int32_t formulaKey = KeyOfPosition(position);
        // Placed before the record is filed, so that a position query made during filing already
        // finds the key.
        window_.Place(formulaKey, position);
        table_.AddResultExpression(
            ParserExpression(window_.Ref(), formulaKey, nodeId, EXPRESSION_RESULT, NUMBER_TYPE_REAL,
                             ParserString(u"r", nodeId), 10, kNotationDecimal, ANGLE_RADIANS));
        // The names are filed under the result's own key, which is how a dependency walk gets from
        // the result to the definitions it reads.
        for (const std::u16string& name : names)
            table_.AddUsedName(name, Key(formulaKey, nodeId));
        return Key(formulaKey, nodeId);
    }
    ExpressionKey DefineVariable(std::int32_t position, std::int32_t nodeId, std::u16string name,
                                 const std::vector<std::u16string>& uses = {},
                                 std::u16string alias = u"", std::u16string body = u"1") {
        const std::int32_t formulaKey = KeyOfPosition(position);
        window_.Place(formulaKey, position);
        // A refused definition fails the calling test but does not stop it, and the key is
        // returned all the same.
        EXPECT_TRUE(table_.DefineVariable(window_.Ref(), formulaKey, nodeId,
                                          ParserString(body, nodeId), ParserString(name, nodeId),
                                          alias, u""));
        for (const std::u16string& used : uses)
            table_.AddUsedName(used, Key(formulaKey, nodeId));
        return Key(formulaKey, nodeId);
    }
    ExpressionKey DefineFunction(std::int32_t position, std::int32_t nodeId, std::u16string name,
                                 const std::vector<std::u16string>& uses = {}) {
        const std::int32_t formulaKey = KeyOfPosition(position);
        window_.Place(formulaKey, position);
        // The function has one parameter, t, and its body is just t; tests vary its name, place
        // and used names.
        EXPECT_TRUE(table_.DefineFunction(window_.Ref(), formulaKey, nodeId,
                                          ParserString(u"t", nodeId), ParserString(name, nodeId),
                                          {u"t"}, u"", u""));
        for (const std::u16string& used : uses)
            table_.AddUsedName(used, Key(formulaKey, nodeId));
        return Key(formulaKey, nodeId);
    }
    ExpressionKey DefineUnit(std::int32_t position, std::int32_t nodeId, std::u16string name,
                             std::u16string category, const std::vector<std::u16string>& uses = {},
                             std::u16string alias = u"") {
        const std::int32_t formulaKey = KeyOfPosition(position);
        window_.Place(formulaKey, position);
        // The unit's value is always 1, since the tests look at names, categories and positions.
        EXPECT_TRUE(table_.AddUserUnit(window_.Ref(), formulaKey, nodeId,
                                       ParserString(name, nodeId), alias,
                                       ParserString(category, nodeId), ParserString(u"1", nodeId)));
        for (const std::u16string& used : uses)
            table_.AddUsedName(used, Key(formulaKey, nodeId));
        return Key(formulaKey, nodeId);
    }
    // The number types are uneven on purpose of the look-ups: sin is real only, abs integer only,
    // e real and complex, m real and rational, s real only. Tests rely on these gaps to see a
    // look-up for a type that was not registered find nothing.
    void RegisterBuiltins() {
        table_.RegisterFunction(window_.Ref(), u"sin", NUMBER_TYPE_REAL,
                                SIGNATURE_ONE_ARGUMENT_ANGLE, {});
        table_.RegisterFunction(window_.Ref(), u"abs", NUMBER_TYPE_INTEGER, SIGNATURE_ONE_ARGUMENT,
                                {});
        table_.RegisterConstant(window_.Ref(), u"e", NUMBER_TYPE_REAL, {});
        table_.RegisterConstant(window_.Ref(), u"e", NUMBER_TYPE_COMPLEX, {});
        table_.RegisterUnit(window_.Ref(), u"m", NUMBER_TYPE_REAL, {});
        table_.RegisterUnit(window_.Ref(), u"m", NUMBER_TYPE_RATIONAL, {});
        table_.RegisterUnit(window_.Ref(), u"s", NUMBER_TYPE_REAL, {});
    }
    const std::u16string& Builtin() const { return table_.GetBuiltinCategory(); }

    // A null record gives a default key, so a failed look-up shows as a mismatch instead of a
    // crash, and a test can expect nothing by comparing with ExpressionKey{}.
    template <typename Record>
    static ExpressionKey KeyOf(const Record* record) {
        return record != nullptr ? record->GetKey() : ExpressionKey{};
    }

    // Members are destroyed in reverse order: the table goes first, while the window its records
    // refer to is still open, and the library outlives both. Keep this order when adding members.
    ScopedApplicationLibrary library_{RealLibraryFile()};
    FakeFormulaWindow window_;
    CSymbolTable table_;
};

}  // namespace tq::test
