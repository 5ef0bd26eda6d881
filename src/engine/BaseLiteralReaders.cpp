// The Integer built-ins bin, oct, dec and hex as argument readers of the
// evaluation (see BaseLiteralReaders.h).

#include "engine/BaseLiteralReaders.h"

#include "engine/Evaluation.h"
#include "engine/IntegerLiteralArguments.h"

namespace tq {

Integer ReadBinaryLiteral(Evaluation& evaluation) {
    return ParseIntegerArgumentBinary(evaluation.Tokens());
}

Integer ReadOctalLiteral(Evaluation& evaluation) {
    return ParseIntegerArgumentOctal(evaluation.Tokens());
}

Integer ReadDecimalLiteral(Evaluation& evaluation) {
    return ParseIntegerArgumentDecimal(evaluation.Tokens());
}

Integer ReadHexLiteral(Evaluation& evaluation) {
    return ParseIntegerArgumentHex(evaluation.Tokens());
}

}  // namespace tq
