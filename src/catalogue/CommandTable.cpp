/*
 * Holds the constant table that ties a command to what it inserts, the string that names it and
 * its palette, and answers look-ups by command. Small builders fill the rows, and a compile-time
 * check rejects a second row for a command, or an action or palette on a command outside the
 * insert range. FindInsertAction works out letter commands from the id alone and consults the
 * table only for ids in the insert range.
 */
#include "catalogue/CommandTable.h"

#include <algorithm>
#include <iterator>

namespace tq {

namespace {

using C = WindowCommand;
using Op = InsertOperation;

// The argument's meaning depends on the operation, so it is kept apart from the name: InsertLog
// inserts NODE_TYPE_LOG but is named by string 148. The defaults give an entry with no name on no
// palette, as for InsertOpenBracket.
constexpr CommandRow Insert(C command, Op operation, std::int32_t argument, std::int32_t name = 0,
                            std::int8_t palette = -1) {
    return {command, {operation, argument}, name, palette};
}
// A function, an exponent or a text: its name is what it inserts.
constexpr CommandRow Named(C command, Op operation, std::int32_t text, std::int8_t palette) {
    // One string number fills both fields: InsertSin becomes action {Function, 132} with name 132
    // on palette 1. A command whose name differs from its text, such as InsertBase2 (subscript
    // 174, name 191), needs Insert instead.
    return {command, {operation, text}, text, palette};
}
constexpr CommandRow Plain(C command) {
    return {command, {}, 0, -1};
}

// Row order within a palette matters, because the cells of its picture follow it: InsertLog is the
// fourth row of palette 3 and so belongs to the fourth cell. A row added or moved there needs the
// same change in the bitmap.
constexpr CommandRow kRows[] = {
    // Palette 0: the structures.
    Insert(C::InsertPlus, Op::NodeOfType, NODE_TYPE_PLUS, 182, 0),
    Insert(C::InsertMinus, Op::NodeOfType, NODE_TYPE_MINUS, 183, 0),
    Insert(C::InsertMultiplication, Op::NodeOfType, NODE_TYPE_MULTIPLICATION, 184, 0),
    Insert(C::InsertDivision, Op::NodeOfType, NODE_TYPE_DIVISION, 185, 0),
    Insert(C::InsertSquareRoot, Op::NodeOfType, NODE_TYPE_SQUARE_ROOT, 169, 0),
    Insert(C::InsertNthRoot, Op::NodeOfType, NODE_TYPE_NTH_ROOT, 240, 0),
    Insert(C::InsertPower, Op::NodeOfType, NODE_TYPE_POWER_TO, 168, 0),
    Insert(C::InsertSubscript, Op::NodeOfType, NODE_TYPE_SUBSCRIPT, 186, 0),
    Insert(C::InsertSum, Op::NodeOfType, NODE_TYPE_SUM, 231, 0),
    Insert(C::InsertProduct, Op::NodeOfType, NODE_TYPE_PRODUCT, 232, 0),
    Insert(C::InsertIntegral, Op::NodeOfType, NODE_TYPE_INTEGRAL, 286, 0),
    Insert(C::InsertDerivative, Op::NodeOfType, NODE_TYPE_DIFFERENCIAL, 284, 0),
    Insert(C::InsertBracketPair, Op::BracketPair, 0, 0, 0),
    Insert(C::InsertSquareBracketPair, Op::BracketPair, 1, 0, 0),
    Insert(C::InsertComma, Op::NodeOfType, NODE_TYPE_COMMA, 245, 0),
    Insert(C::InsertFactorial, Op::NodeOfType, NODE_TYPE_FACTORIAL, 189, 0),
    Insert(C::InsertEquation, Op::NodeOfType, NODE_TYPE_EQUATION, 241, 0),
    Insert(C::InsertAssignment, Op::NodeOfType, NODE_TYPE_ASSIGNMENT, 242, 0),
    Insert(C::InsertUnitDefinition, Op::NodeOfType, NODE_TYPE_MEASURE, 290, 0),
    Insert(C::InsertTextString, Op::NodeOfType, NODE_TYPE_TEXT_STRING, 291, 0),
    // Palette 1: the trigonometric functions.
    Named(C::InsertSin, Op::Function, 132, 1),
    Named(C::InsertCos, Op::Function, 133, 1),
    Named(C::InsertTan, Op::Function, 134, 1),
    Named(C::InsertCot, Op::Function, 135, 1),
    Named(C::InsertSec, Op::Function, 159, 1),
    Named(C::InsertCsc, Op::Function, 160, 1),
    Named(C::InsertArcsin, Op::Function, 136, 1),
    Named(C::InsertArccos, Op::Function, 137, 1),
    Named(C::InsertArctan, Op::Function, 138, 1),
    Named(C::InsertArccot, Op::Function, 139, 1),
    Named(C::InsertArcsec, Op::Function, 162, 1),
    Named(C::InsertArccsc, Op::Function, 163, 1),
    // Palette 2: the hyperbolic functions.
    Named(C::InsertSinh, Op::Function, 140, 2),
    Named(C::InsertCosh, Op::Function, 141, 2),
    Named(C::InsertTanh, Op::Function, 142, 2),
    Named(C::InsertCoth, Op::Function, 143, 2),
    Named(C::InsertSech, Op::Function, 164, 2),
    Named(C::InsertCsch, Op::Function, 165, 2),
    Named(C::InsertArsinh, Op::Function, 144, 2),
    Named(C::InsertArcosh, Op::Function, 145, 2),
    Named(C::InsertArtanh, Op::Function, 146, 2),
    Named(C::InsertArcoth, Op::Function, 147, 2),
    Named(C::InsertArsech, Op::Function, 166, 2),
    Named(C::InsertArcsch, Op::Function, 167, 2),
    // Palette 3: exponentials, logarithms, rounding.
    Named(C::InsertExp, Op::Function, 158, 3),
    Named(C::InsertLn, Op::Function, 149, 3),
    Named(C::InsertLg, Op::Function, 171, 3),
    Insert(C::InsertLog, Op::NodeOfType, NODE_TYPE_LOG, 148, 3),
    Insert(C::InsertModulus, Op::NodeOfType, NODE_TYPE_MODULUS, 227, 3),
    Named(C::InsertTrunc, Op::Function, 187, 3),
    Named(C::InsertFrac, Op::Function, 188, 3),
    Named(C::InsertRound, Op::Function, 190, 3),
    // Palette 4: logic, and a number's base as the subscript of its digits.
    Named(C::InsertAnd, Op::ResourceText, 178, 4),
    Named(C::InsertOr, Op::ResourceText, 179, 4),
    Named(C::InsertXor, Op::ResourceText, 180, 4),
    Named(C::InsertNot, Op::ResourceText, 181, 4),
    Insert(C::InsertBase2, Op::SubscriptedName, 174, 191, 4),
    Insert(C::InsertBase8, Op::SubscriptedName, 175, 192, 4),
    Insert(C::InsertBase10, Op::SubscriptedName, 176, 193, 4),
    Insert(C::InsertBase16, Op::SubscriptedName, 177, 194, 4),
    // Palette 5: angle units as exponents.
    Named(C::InsertRadians, Op::PowerTemplate, 195, 5),
    Named(C::InsertDegrees, Op::PowerTemplate, 196, 5),
    Named(C::InsertArcMinutes, Op::PowerTemplate, 198, 5),
    Named(C::InsertArcSeconds, Op::PowerTemplate, 199, 5),
    Named(C::InsertGrads, Op::PowerTemplate, 197, 5),

    // Inserts on no palette.
    Insert(C::InsertOpenBracket, Op::OpenBracket, 0),
    Insert(C::InsertCloseBracket, Op::CloseBracket, 0),
    Insert(C::InsertOpenSquareBracket, Op::OpenBracket, 1),
    Insert(C::InsertCloseSquareBracket, Op::CloseBracket, 1),
    Insert(C::InsertAbs, Op::Function, 172, 172),
    Insert(C::InsertDegreeSign, Op::ResourceText, 196),
    Insert(C::InsertPi, Op::ResourceText, 411),
    Insert(C::InsertAlpha, Op::ResourceText, 396),
    Insert(C::EquationWholeFormula, Op::WholeEquation, 0),

    // The caret, the selection, editing and the clipboard.
    Plain(C::AcceptSuggestion),
    Plain(C::CaretPrev),
    Plain(C::CaretNext),
    Plain(C::CaretUp),
    Plain(C::CaretDown),
    Plain(C::CaretRowStart),
    Plain(C::CaretRowEnd),
    Plain(C::CaretPrevElement),
    Plain(C::CaretNextElement),
    Plain(C::CaretOut),
    Plain(C::PageUp),
    Plain(C::PageDown),
    Plain(C::FirstFormula),
    Plain(C::LastFormula),
    Plain(C::SelectGrowBackward),
    Plain(C::SelectGrowForward),
    Plain(C::SelectPrevElement),
    Plain(C::SelectNextElement),
    Plain(C::SelectAll),
    Plain(C::SelectToRowStart),
    Plain(C::SelectToRowEnd),
    Plain(C::ShowSuggestions),
    Plain(C::HideSuggestions),
    Plain(C::DeleteBackward),
    Plain(C::DeleteForward),
    Plain(C::Undo),
    Plain(C::Redo),
    Plain(C::Copy),
    Plain(C::Cut),
    Plain(C::Paste),
};

// Both ends are inclusive, 34300 and 34383. A command numbered outside them fails the check below
// once its row has an action, so a new insert past the end means moving kLastInsert.
constexpr auto kFirstInsert = static_cast<std::int32_t>(C::InsertPlus);
constexpr auto kLastInsert = static_cast<std::int32_t>(C::EquationWholeFormula);
// A letter command's text is the string of its id less this.
constexpr std::int32_t kLetterStringOffset = 35605;

constexpr bool IsInsertId(std::int32_t id) {
    return id >= kFirstInsert && id <= kLastInsert;
}

// Evaluated by the compiler, so the pairwise search costs nothing at run time. It does not demand
// a row for an insert id; FindInsertAction handles those without one.
constexpr bool OneRowPerCommand() {
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const CommandRow& row = kRows[i];
        // Only insert commands insert; a palette entry is an insert.
        if (!IsInsertId(static_cast<std::int32_t>(row.command)) &&
            (row.action.operation != Op::None || row.palette >= 0))
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kRows[j].command == row.command)
                return false;
    }
    return true;
}
static_assert(OneRowPerCommand(), "one row per command; only insert commands insert");

}  // namespace

std::span<const CommandRow> CommandTable() {
    // The array is constant with static storage, so the span and pointers to its rows stay valid
    // for the whole run.
    return kRows;
}

const CommandRow* FindCommand(WindowCommand command) {
    // The first match is the only one, since a duplicate row does not compile. Letter commands
    // have no row and give null here.
    const auto* row = std::find_if(std::begin(kRows), std::end(kRows),
                                   [&](const CommandRow& r) { return r.command == command; });
    return row == std::end(kRows) ? nullptr : row;
}

bool IsLetterCommand(WindowCommand command) {
    // Covers 48 ids, both ends included; those between have no enumerator, yet are valid values
    // because the enum's underlying type is fixed.
    return command >= C::LetterFirst && command <= C::LetterLast;
}

std::optional<InsertAction> FindInsertAction(WindowCommand command) {
    const auto id = static_cast<std::int32_t>(command);
    // Letters come first because their ids lie above the insert range, and the next test would
    // turn them away. LetterFirst gives string 36001 - 35605 = 396, the same text as InsertAlpha;
    // LetterLast gives 443.
    if (IsLetterCommand(command))
        return InsertAction{Op::ResourceText, id - kLetterStringOffset};
    if (!IsInsertId(id))
        return std::nullopt;
    const CommandRow* row = FindCommand(command);
    // An insert id without a row, such as 34335, gives an optional that holds Op::None. That keeps
    // it apart from a command that is no insert, such as Undo, which already got nullopt.
    return row ? row->action : InsertAction{};
}

}  // namespace tq
