#pragma once
// The formula window's commands, each stated once: its id (the one menus,
// toolbars and accelerator tables send), and for an insert command what it
// inserts, the text that names it and its place on the math palettes. The
// insert commands, the catalogue's palette entries and the key map read this
// table; so do menus and toolbars that offer these commands.
//
// Every command a key may give has a row; its string of the same id is its
// prompt, the line that describes it (the key map, a menu's status text).

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "catalogue/FormulaNodeType.h"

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
    SelectToRowStart = 33005,
    SelectToRowEnd = 33008,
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
    // The insert commands: 34300 to 34383. Ids of the range without a row
    // below (34331 to 34339, 34377) run only the steps all inserts share.
    InsertPlus = 34300,
    InsertMinus = 34301,
    InsertMultiplication = 34302,
    InsertDivision = 34303,
    InsertPower = 34304,
    InsertSquareRoot = 34305,
    InsertNthRoot = 34306,
    InsertOpenBracket = 34307,
    InsertCloseBracket = 34308,
    InsertOpenSquareBracket = 34309,
    InsertCloseSquareBracket = 34310,
    InsertSquareBracketPair = 34311,
    InsertBracketPair = 34312,
    InsertFactorial = 34313,
    InsertSum = 34314,
    InsertProduct = 34315,
    InsertComma = 34316,
    InsertLog = 34317,
    InsertModulus = 34318,
    InsertSin = 34319,
    InsertCos = 34320,
    InsertTan = 34321,
    InsertCot = 34322,
    InsertSec = 34323,
    InsertCsc = 34324,
    InsertArcsin = 34325,
    InsertArccos = 34326,
    InsertArctan = 34327,
    InsertArccot = 34328,
    InsertArcsec = 34329,
    InsertArccsc = 34330,
    InsertSinh = 34340,
    InsertCosh = 34341,
    InsertTanh = 34342,
    InsertCoth = 34343,
    InsertSech = 34344,
    InsertCsch = 34345,
    InsertArsinh = 34346,
    InsertArcosh = 34347,
    InsertArtanh = 34348,
    InsertArcoth = 34349,
    InsertArsech = 34350,
    InsertArcsch = 34351,
    InsertExp = 34352,
    InsertLg = 34353,
    InsertLn = 34354,
    InsertAbs = 34355,
    InsertTrunc = 34356,
    InsertFrac = 34357,
    InsertRound = 34358,
    InsertSubscript = 34359,
    InsertEquation = 34360,
    InsertAssignment = 34361,
    InsertUnitDefinition = 34362,
    InsertRadians = 34363,
    InsertDegrees = 34364,
    InsertArcMinutes = 34365,
    InsertArcSeconds = 34366,
    InsertGrads = 34367,
    InsertAnd = 34368,
    InsertOr = 34369,
    InsertXor = 34370,
    InsertNot = 34371,
    InsertBase2 = 34372,
    InsertBase8 = 34373,
    InsertBase10 = 34374,
    InsertBase16 = 34375,
    InsertTextString = 34376,
    InsertDegreeSign = 34378,
    InsertPi = 34379,
    InsertAlpha = 34380,
    InsertIntegral = 34381,
    InsertDerivative = 34382,
    EquationWholeFormula = 34383,
    // The letters toolbar's: each inserts the string of its id less 35605.
    LetterFirst = 36001,
    LetterLast = 36048,
};

enum class InsertOperation : std::uint8_t {
    None,             // only the steps every insert command shares
    NodeOfType,       // argument: the node type
    OpenBracket,      // argument: 1 square, 0 round
    CloseBracket,     // the same
    BracketPair,      // the same
    Function,         // argument: the string of the function's name
    PowerTemplate,    // argument: the string of the exponent
    ResourceText,     // argument: the string inserted as text
    SubscriptedName,  // argument: the string of the subscript
    WholeEquation,
};

struct InsertAction {
    InsertOperation operation = InsertOperation::None;
    std::int32_t argument = 0;
    bool operator==(const InsertAction&) const = default;
};

struct CommandRow {
    WindowCommand command;
    InsertAction action;
    // The string that names it in the catalogue and on a palette; 0 none.
    std::int32_t name = 0;
    // Its math palette (0 to 5), or -1; a palette's entries stand in the
    // order of their rows.
    std::int8_t palette = -1;

    // The node kind the catalogue gives the entry: the node type it
    // inserts, else none.
    FormulaNodeType Kind() const {
        return action.operation == InsertOperation::NodeOfType ? action.argument : NODE_TYPE_NONE;
    }
};

// A math palette's picture: the resource bitmap of its cells side by side,
// each this wide, in the order of the palette's rows.
struct PaletteImage {
    std::int32_t bitmap;
    int cellWidth;
};
// Palettes 0 to 5.
inline constexpr std::array<PaletteImage, 6> kPaletteImages = {{
    {34004, 21},
    {34005, 48},
    {34006, 48},
    {172, 34},
    {34007, 30},
    {177, 20},
}};

// Every row: the palettes' entries in palette order, then the rest.
std::span<const CommandRow> CommandTable();
// The command's row; null for a command without one.
const CommandRow* FindCommand(WindowCommand command);
// What an insert or letter command inserts; nothing for any other command.
std::optional<InsertAction> FindInsertAction(WindowCommand command);
bool IsLetterCommand(WindowCommand command);

}  // namespace tq
