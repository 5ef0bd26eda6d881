#pragma once
// Every failure code of the number classes and the engine. A code is the id of
// its message in the resource library's string table (TarquilENG/strings.tsv),
// so a new failure needs a new id there with its English text.

#include <cstdint>

namespace tq::err {

// A number text that is not a number in the base it is read in.
inline constexpr std::int32_t kBadNumberText = 131;
// Brackets that do not pair up.
inline constexpr std::int32_t kBracketMismatch = 151;
// A definition with nothing to the right of its sign.
inline constexpr std::int32_t kEmptyDefinition = 152;
// The text ends where an operand or a closing bracket must follow.
inline constexpr std::int32_t kMissingOperand = 153;
// A character or token that cannot stand where it stands.
inline constexpr std::int32_t kUnexpectedSymbol = 154;
// A name that no definition visible from the formula gives.
inline constexpr std::int32_t kUnknownName = 155;
// Division by zero, a pole, an argument outside a function's domain, or a
// result or precision beyond the documented limits.
inline constexpr std::int32_t kOutOfRange = 157;
// A value that must be whole is not.
inline constexpr std::int32_t kNotWhole = 161;
// A definition head without the name it defines.
inline constexpr std::int32_t kNameExpected = 229;
// A definition used by the expression failed itself.
inline constexpr std::int32_t kErrorInDefinition = 230;
// A new name clashes with a variable or a unit already defined.
inline constexpr std::int32_t kNameInUse = 233;
// A function called with too many or too few arguments.
inline constexpr std::int32_t kWrongArgumentCount = 234;
// A user function failed while it was evaluated for a call.
inline constexpr std::int32_t kErrorInFunction = 235;
// A function parameter named like a function.
inline constexpr std::int32_t kParameterIsFunctionName = 260;
// A unit name defined in more than one category.
inline constexpr std::int32_t kAmbiguousUnit = 289;
// A unit power outside the 32-bit range of powers.
inline constexpr std::int32_t kUnitPowerOverflow = 292;
// The evaluation was broken off before it finished.
inline constexpr std::int32_t kCancelled = 297;
// A whole value that does not fit in 32 bits where one must.
inline constexpr std::int32_t kNotALong = 388;
// Units that differ where they must agree, or units where none are allowed.
inline constexpr std::int32_t kUnitsMismatch = 389;
// A built-in whose routine the engine did not supply.
inline constexpr std::int32_t kBuiltinUnavailable = 570;

// Brackets, signs and calls nested deeper than the engine follows.
inline constexpr std::int32_t kNestingTooDeep = 601;
// A result asks for more significant digits than the engine computes.
inline constexpr std::int32_t kPrecisionTooLarge = 602;
// An automatic result whose settings allow no number type at all.
inline constexpr std::int32_t kNoResultTypeEnabled = 603;
// Memory ran out while an expression was evaluated.
inline constexpr std::int32_t kOutOfMemory = 604;
// An evaluation failed in a way the engine has no message for.
inline constexpr std::int32_t kCalculationFailed = 605;
// Definitions and user functions that use one another nested too deeply.
inline constexpr std::int32_t kDefinitionsTooDeep = 606;
// A unit whose value is 0 (or not finite) can convert nothing.
inline constexpr std::int32_t kZeroUnit = 607;
// Evaluations at rising precisions never agreed on one digit of the result.
inline constexpr std::int32_t kDigitsUnconfirmed = 608;

// A line of plain text that would nest deeper than a formula may.
inline constexpr std::int32_t kLineTooDeep = 620;
// A line of plain text that would become more parts than one formula holds.
inline constexpr std::int32_t kLineTooLong = 621;
// A formula read from outside whose nodes do not have the shape their kinds
// rely on.
inline constexpr std::int32_t kBrokenFormula = 622;

// A document or formula archive that is not one this program writes: a
// wrong header or framing, short or surplus data, a malformed formula.
inline constexpr std::int32_t kDocumentUnreadable = 61203;

}  // namespace tq::err
