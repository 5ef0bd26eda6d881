#include "engine/BaseLiteralReaders.h"

#include "engine/CCalcEngine.h"
#include "engine/IntegerLiteralArguments.h"

namespace tq {

Integer ReadBinaryLiteral(CCalcEngine& engine) {
    return ParseIntegerArgumentBinary(engine.Tokens());
}

Integer ReadOctalLiteral(CCalcEngine& engine) {
    return ParseIntegerArgumentOctal(engine.Tokens());
}

Integer ReadDecimalLiteral(CCalcEngine& engine) {
    return ParseIntegerArgumentDecimal(engine.Tokens());
}

Integer ReadHexLiteral(CCalcEngine& engine) {
    return ParseIntegerArgumentHex(engine.Tokens());
}

}  // namespace tq
