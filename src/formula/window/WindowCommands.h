#pragma once
// The ids of the commands a formula window runs from its keys, menus and
// bars: caret moves, selection, deletion, undo and redo, the clipboard, and
// the insert commands (34300 to 34383; those not named here run by their id
// too) and letters. The ids are those the menus and accelerator tables name.

#include <cstdint>

namespace tq {

enum class WindowCommand : std::int32_t {
    AcceptSuggestion = 32843,
    CaretPrev = 32899,
    CaretUp = 32901,
    CaretDown = 32931,
    DeleteBackward = 32932,
    DeleteForward = 32933,
    Undo = 32934,
    Redo = 32935,
    CaretNextElement = 32936,
    CaretPrevElement = 32937,
    Copy = 32986,
    Paste = 32987,
    Cut = 32988,
    SelectGrowBackward = 32993,
    SelectGrowForward = 32994,
    PageUp = 32996,
    PageDown = 32997,
    CaretNext = 32998,
    SelectNextElement = 32999,
    SelectPrevElement = 33000,
    CaretRowStart = 33001,
    CaretRowEnd = 33002,
    CaretOut = 33003,
    SelectAll = 33004,
    FirstFormula = 33006,
    LastFormula = 33007,
    ShowSuggestions = 33024,
    InsertPlus = 34300,
    InsertMinus = 34301,
    InsertMultiplication = 34302,
    InsertDivision = 34303,
    InsertPower = 34304,
    InsertOpenBracket = 34307,
    InsertCloseBracket = 34308,
    InsertOpenSquareBracket = 34309,
    InsertCloseSquareBracket = 34310,
    InsertSquareBracketPair = 34311,
    InsertBracketPair = 34312,
    InsertFactorial = 34313,
    InsertComma = 34316,
    InsertModulus = 34318,
    InsertTextString = 34376,
    EquationWholeFormula = 34383,
    LetterFirst = 36001,
    LetterLast = 36048,
};

}  // namespace tq
