#pragma once
// The ids of the commands a formula window runs from its keys and menus:
// caret moves, selection, deletion, undo and redo, the operators typed as
// structures, the edit items and the result options of the context menu.
// The ids are those the menus and accelerator tables name.

#include <cstdint>

namespace tq {

enum class WindowCommand : std::int32_t {
    CaretPrev = 32899,
    CaretUp = 32901,
    CaretDown = 32931,
    DeleteBackward = 32932,
    DeleteForward = 32933,
    Undo = 32934,
    Redo = 32935,
    CaretNextElement = 32936,
    CaretPrevElement = 32937,
    AddResultAuto = 32969,
    Copy = 32986,
    Paste = 32987,
    Cut = 32988,
    ResultPrecision = 32990,
    ChangeUnit = 32991,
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
    AngleRadians = 33012,
    AngleDegrees = 33013,
    AngleGrads = 33014,
    ComplexForm0 = 33015,
    ComplexForm2 = 33016,
    ComplexForm1 = 33017,
    ShowSuggestions = 33024,
    ResultTypeAuto = 33025,
    HideSuggestions = 33026,
    NotationBin = 33041,
    NotationOct = 33042,
    NotationDec = 33043,
    NotationHex = 33044,
    FractionType0 = 33051,
    FractionType1 = 33052,
    AddResultReal = 34100,
    AddResultInteger = 34101,
    AddResultRational = 34102,
    AddResultComplex = 34103,
    ResultTypeComplex = 34203,
    ResultTypeReal = 34204,
    ResultTypeInteger = 34206,
    ResultTypeRational = 34207,
    InsertPlus = 34300,
    InsertMinus = 34301,
    InsertMultiplication = 34302,
};

}  // namespace tq
