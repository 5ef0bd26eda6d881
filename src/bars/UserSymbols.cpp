/*
 * Turns the engine's definitions into plain items and later finds an item's name in the engine
 * again. CollectUserSymbols fetches the definitions for a set of formula keys and passes each to
 * ItemOf, which keeps functions, constants, variables and units. FindUserSymbol tries the stored
 * key through NameAtKey and, if that fails, collects the document's symbols afresh and matches
 * them by name and kind.
 */
#include "bars/UserSymbols.h"

#include <memory>

#include "engine/CFunctionExpression.h"
#include "engine/CVariableExpression.h"
#include "formula/window/WindowDocument.h"

namespace tq {

namespace {

bool IsFunction(ExpressionKind kind) {
    return kind == EXPRESSION_BUILTIN_FUNCTION || kind == EXPRESSION_USER_FUNCTION;
}

bool IsValue(ExpressionKind kind) {
    return kind == EXPRESSION_BUILTIN_CONSTANT || kind == EXPRESSION_BUILTIN_UNIT ||
           kind == EXPRESSION_USER_VARIABLE || kind == EXPRESSION_USER_UNIT;
}

// A template because function and value records are separate classes that offer the same getters.
template <typename Record>
std::u16string ShownName(const Record& record) {
    if (!record.GetSecondAlias().empty())
        return record.GetSecondAlias();
    if (!record.GetFirstAlias().empty())
        return record.GetFirstAlias();
    return record.GetNameText();
}

std::optional<UserSymbolItem> ItemOf(const ParserExpression& definition,
                                     const std::u16string& path) {
    const ExpressionKind kind = definition.GetKind();
    UserSymbolItem item{path, definition.GetKey(), kind, {}, {}};
    // The class and the kind must both fit. A function record of some other kind is not accepted
    // on its class alone.
    if (const auto* function = dynamic_cast<const CFunctionExpression*>(&definition);
        function && IsFunction(kind)) {
        item.name = function->GetNameText();
        item.shown = ShownName(*function);
    } else if (const auto* value = dynamic_cast<const CVariableExpression*>(&definition);
               value && IsValue(kind)) {
        item.name = value->GetNameText();
        item.shown = ShownName(*value);
    } else {
        return std::nullopt;
    }
    // A definition without a name would leave nothing to insert, so it gives no item.
    if (item.name.empty())
        return std::nullopt;
    return item;
}

// The engine's current name for the key, of the item's kind.
std::optional<std::u16string> NameAtKey(CalcService& engine, const UserSymbolItem& item) {
    // The kind picks the engine lookup to use. A record found under the key but of a different
    // kind counts as not found.
    if (IsFunction(item.kind)) {
        CFunctionExpression record;
        if (engine.GetFunctionDefinition(item.key, record) && record.GetKind() == item.kind)
            return record.GetNameText();
        return std::nullopt;
    }
    CVariableExpression record;
    // Units have a lookup of their own, though they fill the same record class as variables;
    // constants go through the variable lookup.
    const bool unit = item.kind == EXPRESSION_BUILTIN_UNIT || item.kind == EXPRESSION_USER_UNIT;
    const bool found = unit ? engine.GetUnitDefinition(item.key, record)
                            : engine.GetVariableDefinition(item.key, record);
    if (found && record.GetKind() == item.kind)
        return record.GetNameText();
    return std::nullopt;
}

}  // namespace

std::vector<UserSymbolItem> CollectUserSymbols(CalcService& engine, const std::u16string& path,
                                               const std::vector<std::int32_t>& keys) {
    std::vector<std::unique_ptr<ParserExpression>> definitions;
    for (const std::int32_t key : keys)
        engine.GetDefinitionsOfFormula(key, definitions);
    std::vector<UserSymbolItem> items;
    // Null definitions are skipped. The items hold their own copies of the texts, so they outlive
    // the definitions, which are freed on return.
    for (const auto& definition : definitions)
        if (definition)
            if (auto item = ItemOf(*definition, path))
                items.push_back(std::move(*item));
    return items;
}

std::optional<std::u16string> FindUserSymbol(CalcService& engine, const WindowDocument& document,
                                             const UserSymbolItem& item) {
    // The name is compared too, since the key may by now belong to another symbol: an item "a"
    // whose key yields "b" goes on to the search below.
    if (const auto name = NameAtKey(engine, item); name && *name == item.name)
        return name;
    // A reload of the include files gives the document's formulas new keys.
    for (const UserSymbolItem& now :
         CollectUserSymbols(engine, item.path, document.GetLinkedKeys(item.path)))
        if (now.kind == item.kind && now.name == item.name)
            return now.name;
    return std::nullopt;
}

}  // namespace tq
