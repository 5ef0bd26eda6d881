#pragma once
// The ids of the commands a formula window runs from its keys: caret moves,
// selection, deletion, undo and redo, and the operators typed as structures.
// The ids are those the menus and accelerator tables name.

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
};

}  // namespace tq
