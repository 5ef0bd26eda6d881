/*
 * Takes a fresh UUID from Qt and upper-cases its braced text.
 */
#include "platform/Guid.h"

#include <QUuid>

namespace tq {

std::u16string NewGuidText() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdU16String();
}

}  // namespace tq
