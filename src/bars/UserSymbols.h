#pragma once
// The names a values document defines, as the user-symbols bar lists them:
// each kept as its formula key, name and kind (never as the engine's
// record, which a reload of the include files drops), and found again in
// the engine when it is inserted.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/CalcService.h"
#include "engine/ExpressionTypes.h"
#include "numbers/ExpressionKey.h"

namespace tq {

class WindowDocument;

struct UserSymbolItem {
    // The document that defines it.
    std::u16string path;
    ExpressionKey key;
    ExpressionKind kind = EXPRESSION_USER_VARIABLE;
    // What is inserted.
    std::u16string name;
    // What the bar shows: the second further name, else the first, else the
    // name.
    std::u16string shown;
    bool operator==(const UserSymbolItem&) const = default;
};

// The definitions the formulas of the keys make, in the engine's order,
// of the kinds a user may insert.
std::vector<UserSymbolItem> CollectUserSymbols(CalcService& engine, const std::u16string& path,
                                               const std::vector<std::int32_t>& keys);

// The name to insert for the item: while the engine still holds its
// definition, else while the document, read again, defines the same name of
// the same kind; nothing once it is gone.
std::optional<std::u16string> FindUserSymbol(CalcService& engine, const WindowDocument& document,
                                             const UserSymbolItem& item);

}  // namespace tq
