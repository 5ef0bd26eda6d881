// CSymbolTable: which definition a name means in a formula, and which
// expressions a changed definition concerns.

#include <cstdint>

#include "engine/CSymbolTable.h"

namespace tq {
namespace {

bool OfTypeOrUntyped(const ParserExpression& record, std::int32_t numberType) {
    return record.GetNumberType() == numberType || record.GetNumberType() == NUMBER_TYPE_NONE;
}

// Keeps the candidate nearest above the position; a later one replaces the
// best only when strictly nearer.
template <typename Record>
class NearestAbove {
public:
    explicit NearestAbove(std::int32_t position) : position_(position) {}
    void Offer(Record& record) {
        const std::int32_t at = record.GetFormulaPosition();
        if (at >= position_)
            return;
        const std::int64_t distance = std::int64_t{position_} - at;
        if (best_ == nullptr || distance < distance_) {
            best_ = &record;
            distance_ = distance;
        }
    }
    Record* Best() const { return best_; }

private:
    std::int32_t position_;
    Record* best_ = nullptr;
    std::int64_t distance_ = 0;
};

}  // namespace

CFunctionExpression* CSymbolTable::FindBuiltinFunction(std::u16string_view name,
                                                       std::int32_t numberType) {
    for (auto f = functions_.rbegin(); f != functions_.rend(); ++f) {
        if (f->GetKind() == EXPRESSION_BUILTIN_FUNCTION && f->HasName(name) &&
            f->GetNumberType() == numberType)
            return &*f;
    }
    return nullptr;
}

CFunctionExpression* CSymbolTable::FindBuiltinFunctionTagged(std::u16string_view name,
                                                             std::int32_t numberType,
                                                             std::int32_t signatureTag) {
    for (auto f = functions_.rbegin(); f != functions_.rend(); ++f) {
        if (f->GetKind() == EXPRESSION_BUILTIN_FUNCTION && f->HasName(name) &&
            f->GetNumberType() == numberType && f->GetSignatureTag() == signatureTag)
            return &*f;
    }
    return nullptr;
}

CVariableExpression* CSymbolTable::FindBuiltinConstant(std::u16string_view name,
                                                       std::int32_t numberType) {
    for (auto v = variables_.rbegin(); v != variables_.rend(); ++v) {
        if (v->GetKind() == EXPRESSION_BUILTIN_CONSTANT && v->HasName(name) &&
            v->GetNumberType() == numberType)
            return &*v;
    }
    return nullptr;
}

CFunctionExpression* CSymbolTable::FindUserFunctionAbove(std::u16string_view name,
                                                         std::int32_t position) {
    for (auto f = functions_.rbegin(); f != functions_.rend(); ++f) {
        if (f->GetKind() == EXPRESSION_USER_FUNCTION && f->HasName(name) &&
            f->GetFormulaPosition() < position)
            return &*f;
    }
    return nullptr;
}

CFunctionExpression* CSymbolTable::FindFunction(std::u16string_view name, std::int32_t numberType,
                                                std::int32_t position) {
    for (auto f = functions_.rbegin(); f != functions_.rend(); ++f) {
        if (!f->HasName(name))
            continue;
        if (f->GetKind() == EXPRESSION_BUILTIN_FUNCTION && f->GetNumberType() == numberType)
            return &*f;
        if (OfTypeOrUntyped(*f, numberType) && f->GetFormulaPosition() < position)
            return &*f;
    }
    return nullptr;
}

CFunctionExpression* CSymbolTable::FindNearestFunction(std::u16string_view name,
                                                       std::int32_t position) {
    NearestAbove<CFunctionExpression> nearest(position);
    for (auto f = functions_.rbegin(); f != functions_.rend(); ++f) {
        if (!f->HasName(name))
            continue;
        if (f->GetKind() == EXPRESSION_BUILTIN_FUNCTION)
            return &*f;
        nearest.Offer(*f);
    }
    return nearest.Best();
}

CVariableExpression* CSymbolTable::FindUserVariableVisible(std::u16string_view name,
                                                           std::int32_t position) {
    for (CVariableExpression& v : variables_) {
        if (v.GetKind() == EXPRESSION_USER_VARIABLE && v.HasName(name) &&
            v.GetFormulaPosition() <= position)
            return &v;
    }
    return nullptr;
}

CVariableExpression* CSymbolTable::FindVariableForType(std::u16string_view name,
                                                       std::int32_t numberType,
                                                       std::int32_t position) {
    for (CVariableExpression& v : variables_) {
        if (!v.HasName(name) || v.GetNumberType() != numberType)
            continue;
        if (v.GetKind() == EXPRESSION_BUILTIN_CONSTANT || v.GetFormulaPosition() <= position)
            return &v;
    }
    return nullptr;
}

CVariableExpression* CSymbolTable::FindVariableOrUnit(std::u16string_view name,
                                                      std::int32_t numberType,
                                                      std::int32_t position) {
    for (auto v = variables_.rbegin(); v != variables_.rend(); ++v) {
        if (!v->HasNameOrAlias(name))
            continue;
        if (v->GetKind() == EXPRESSION_BUILTIN_CONSTANT && v->GetNumberType() == numberType)
            return &*v;
        if (OfTypeOrUntyped(*v, numberType) && v->GetFormulaPosition() < position)
            return &*v;
    }
    if (auto builtin = units_.find(builtinCategory_); builtin != units_.end()) {
        for (auto u = builtin->second.rbegin(); u != builtin->second.rend(); ++u) {
            if (!u->HasNameOrAlias(name))
                continue;
            if (u->GetKind() == EXPRESSION_BUILTIN_UNIT && u->GetNumberType() == numberType)
                return &*u;
            if (OfTypeOrUntyped(*u, numberType) && u->GetFormulaPosition() < position)
                return &*u;
        }
    }
    // Across categories the units come in no position order, so the
    // candidates are compared.
    CVariableExpression* best = nullptr;
    std::int32_t bestPosition = 0;
    for (auto category = units_.rbegin(); category != units_.rend(); ++category) {
        if (category->first == builtinCategory_)
            continue;
        for (auto u = category->second.rbegin(); u != category->second.rend(); ++u) {
            if (u->GetKind() == EXPRESSION_BUILTIN_UNIT && u->GetNumberType() == numberType &&
                u->HasName(name))
                return &*u;
            if (!u->HasNameOrAlias(name) || !OfTypeOrUntyped(*u, numberType))
                continue;
            const std::int32_t at = u->GetFormulaPosition();
            if (at < position && (best == nullptr || at > bestPosition)) {
                best = &*u;
                bestPosition = at;
            }
        }
    }
    return best;
}

CVariableExpression* CSymbolTable::FindNearestUserValue(std::u16string_view name,
                                                        std::int32_t position) {
    NearestAbove<CVariableExpression> nearest(position);
    for (auto v = variables_.rbegin(); v != variables_.rend(); ++v) {
        if (v->GetKind() != EXPRESSION_BUILTIN_CONSTANT && v->HasName(name))
            nearest.Offer(*v);
    }
    auto offerUnits = [&](std::vector<CVariableExpression>& list) {
        for (CVariableExpression& u : list) {
            if (u.GetNumberType() == NUMBER_TYPE_NONE && u.HasName(name))
                nearest.Offer(u);
        }
    };
    if (auto builtin = units_.find(builtinCategory_); builtin != units_.end())
        offerUnits(builtin->second);
    for (auto category = units_.rbegin(); category != units_.rend(); ++category) {
        if (category->first != builtinCategory_)
            offerUnits(category->second);
    }
    return nearest.Best();
}

CVariableExpression* CSymbolTable::FindUnitAtPosition(std::u16string_view name,
                                                      std::int32_t position) {
    for (auto& [category, list] : units_) {
        for (CVariableExpression& u : list) {
            if (u.HasName(name) && u.GetFormulaPosition() == position)
                return &u;
        }
    }
    return nullptr;
}

CVariableExpression* CSymbolTable::FindUnitInOtherCategory(const CVariableExpression& unit) {
    const std::int32_t unitPosition = unit.GetFormulaPosition();
    for (auto& [category, list] : units_) {
        if (category == unit.GetCategory())
            continue;
        for (CVariableExpression& u : list) {
            if (!u.HasName(unit.GetNameText()))
                continue;
            if (u.GetKind() == EXPRESSION_BUILTIN_UNIT)
                return &u;
            if (u.GetKind() == EXPRESSION_USER_UNIT && u.GetFormulaPosition() < unitPosition)
                return &u;
        }
    }
    return nullptr;
}

bool CSymbolTable::IsVariableName(std::u16string_view name, std::int32_t position) {
    for (CVariableExpression& v : variables_) {
        if (v.HasNameOrAlias(name) &&
            (v.GetKind() == EXPRESSION_BUILTIN_CONSTANT || v.GetFormulaPosition() < position))
            return true;
    }
    return false;
}

bool CSymbolTable::IsFunctionName(std::u16string_view name, std::int32_t position) {
    for (CFunctionExpression& f : functions_) {
        if (f.HasNameOrAlias(name) &&
            (f.GetKind() == EXPRESSION_BUILTIN_FUNCTION || f.GetFormulaPosition() < position))
            return true;
    }
    return false;
}

bool CSymbolTable::IsUnitName(std::u16string_view name, std::int32_t position) {
    for (auto& [category, list] : units_) {
        for (CVariableExpression& u : list) {
            if (u.HasNameOrAlias(name) &&
                (u.GetKind() == EXPRESSION_BUILTIN_UNIT || u.GetFormulaPosition() < position))
                return true;
        }
    }
    return false;
}

// --- The dependency test

bool CSymbolTable::DependsOn(std::u16string_view name, std::int32_t position,
                             const ExpressionKey& key) {
    Visits visits;
    return DependsOnVisiting(name, position, key, visits);
}

bool CSymbolTable::DefinitionAffects(const ExpressionKey& definition, const ExpressionKey& key) {
    ParserExpression* record = FindVariableAt(definition);
    std::u16string name;
    if (record != nullptr) {
        name = static_cast<CVariableExpression*>(record)->GetNameText();
    } else if (CFunctionExpression* function = FindFunctionAt(definition)) {
        record = function;
        name = function->GetNameText();
    } else {
        return false;
    }
    return DependsOn(name, record->GetFormulaPosition(), key);
}

bool CSymbolTable::DependsOnVisiting(std::u16string_view name, std::int32_t position,
                                     const ExpressionKey& key, Visits& visits) {
    // A key under way counts as not depending, so a ring answers from the
    // rest of what it reaches; a finished key gives its answer again.
    if (auto seen = visits.find(key); seen != visits.end())
        return seen->second;
    visits.emplace(key, false);
    const bool answer = DependsOnOnce(name, position, key, visits);
    visits[key] = answer;
    return answer;
}

bool CSymbolTable::DependsOnOnce(std::u16string_view name, std::int32_t position,
                                 const ExpressionKey& key, Visits& visits) {
    auto recordAt = [&]() -> ParserExpression* {
        if (ParserExpression* result = FindResult(key))
            return result;
        if (ParserExpression* function = FindFunctionAt(key))
            return function;
        return FindVariableAt(key);
    };

    if (CVariableExpression* variable = FindUserVariableVisible(name, position)) {
        // A variable whose name is the whole text of this one: this one is
        // its alias, and a record below it means that one.
        const ParserExpression* alias = FindUserVariableVisible(variable->GetText().GetText(),
                                                                variable->GetFormulaPosition() + 1);
        ParserExpression* record = recordAt();
        if (record == nullptr)
            return false;
        if (ReachesThrough(*record, alias, name, position, visits))
            return true;
    }
    if (CFunctionExpression* function = FindUserFunctionAbove(name, position + 1)) {
        const ParserExpression* alias = FindUserFunctionAbove(function->GetText().GetText(),
                                                              function->GetFormulaPosition() + 2);
        ParserExpression* record = recordAt();
        if (record == nullptr)
            return false;
        if (ReachesThrough(*record, alias, name, position, visits))
            return true;
    }
    CVariableExpression* unit = FindUnitAtPosition(name, position);
    if (unit == nullptr)
        return false;
    const ParserExpression* alias =
        FindUnitAtPosition(unit->GetText().GetText(), unit->GetFormulaPosition() + 1);
    ParserExpression* record = recordAt();
    if (record == nullptr)
        record = FindUnitAt(key);
    if (record == nullptr)
        return false;
    const std::int32_t at = record->GetFormulaPosition();
    return record->UsesName(name) && at >= position &&
           (alias == nullptr || at <= alias->GetFormulaPosition());
}

bool CSymbolTable::ReachesThrough(ParserExpression& record, const ParserExpression* alias,
                                  std::u16string_view name, std::int32_t position, Visits& visits) {
    const std::int32_t at = record.GetFormulaPosition();
    if (at < position)
        return false;
    if (record.UsesName(name) && (alias == nullptr || at <= alias->GetFormulaPosition()))
        return true;
    const std::vector<std::u16string> used = record.GetNamesUsed();
    for (const std::u16string& usedName : used) {
        ParserExpression* definition = FindUserFunctionAbove(usedName, at);
        if (definition == nullptr)
            definition = FindUserVariableVisible(usedName, at);
        if (definition != nullptr &&
            DependsOnVisiting(name, position, definition->GetKey(), visits))
            return true;
    }
    return false;
}

}  // namespace tq
