// CSymbolTable: which definition a name means in a formula, and which
// expressions a changed definition concerns.

#include <cstdint>

#include "engine/CSymbolTable.h"

namespace tq {
namespace {

// A record of NUMBER_TYPE_NONE fits whatever type is asked for. DefineVariable passes that type
// for the variables it files, so this test lets them serve in each number type.
bool OfTypeOrUntyped(const ParserExpression& record, std::int32_t numberType) {
    return record.GetNumberType() == numberType || record.GetNumberType() == NUMBER_TYPE_NONE;
}

// Keeps the candidate nearest above the position; a later one replaces the
// best only when strictly nearer.
template <typename Record>
class NearestAbove {
public:
    explicit NearestAbove(std::int32_t position) : position_(position) {}
    // Ties stay with the record offered first, so the order of offers matters. For position 10,
    // offers at 4, 7 and 7 give distances 6, 3 and 3: the first record at 7 replaces the one at 4,
    // and the second changes nothing.
    void Offer(Record& record) {
        const std::int32_t at = record.GetFormulaPosition();
        // A record at the position itself is not above it, so a formula is not offered its own
        // definition.
        if (at >= position_)
            return;
        // Widened before subtracting: position 2147483647 and a record at -1 are 2147483648 apart,
        // one more than 32 signed bits hold.
        const std::int64_t distance = std::int64_t{position_} - at;
        if (best_ == nullptr || distance < distance_) {
            best_ = &record;
            distance_ = distance;
        }
    }
    // Null when no offered record stood above the position. The pointer leads into the caller's
    // list and holds only until that list is changed.
    Record* Best() const { return best_; }

private:
    std::int32_t position_;
    Record* best_ = nullptr;
    std::int64_t distance_ = 0;
};

// Visits the records at the positions, from the last or from the first,
// until `visit` says it is done.
template <typename Record, typename Visit>
void FromLast(std::vector<Record>& records, const std::vector<std::uint32_t>& at, Visit visit) {
    for (auto i = at.rbegin(); i != at.rend(); ++i) {
        if (visit(records[*i]))
            return;
    }
}

template <typename Record, typename Visit>
void FromFirst(std::vector<Record>& records, const std::vector<std::uint32_t>& at, Visit visit) {
    for (std::uint32_t i : at) {
        if (visit(records[i]))
            return;
    }
}

}  // namespace

// Gives indexes into functions_, not records. The same candidates serve look-ups by name and by
// alias, so callers test each record again with HasName or HasNameOrAlias.
const std::vector<std::uint32_t>& CSymbolTable::FunctionsNamed(std::u16string_view name) {
    return functionIndex_.Candidates(functions_, name);
}

const std::vector<std::uint32_t>& CSymbolTable::VariablesNamed(std::u16string_view name) {
    return variableIndex_.Candidates(variables_, name);
}

// Each category has an index of its own, made at the first look-up in it. The indexes returned
// count within that category's list, so `list` must be the one units_ holds under `category`.
const std::vector<std::uint32_t>& CSymbolTable::UnitsNamed(
    const std::u16string& category, const std::vector<CVariableExpression>& list,
    std::u16string_view name) {
    auto it = unitIndexes_.find(category);
    if (it == unitIndexes_.end())
        it = unitIndexes_.emplace(category, NameIndex<CVariableExpression>()).first;
    return it->second.Candidates(list, name);
}

// The type must match exactly, and an untyped record is passed over. The position plays no part,
// since a built-in is visible from each formula; among several that match, the one filed last is
// returned.
CFunctionExpression* CSymbolTable::FindBuiltinFunction(std::u16string_view name,
                                                       std::int32_t numberType) {
    CFunctionExpression* found = nullptr;
    FromLast(functions_, FunctionsNamed(name), [&](CFunctionExpression& f) {
        if (f.GetKind() == EXPRESSION_BUILTIN_FUNCTION && f.HasName(name) &&
            f.GetNumberType() == numberType)
            found = &f;
        return found != nullptr;
    });
    return found;
}

// As FindBuiltinFunction, with the signature tag deciding between built-ins that share both name
// and number type.
CFunctionExpression* CSymbolTable::FindBuiltinFunctionTagged(std::u16string_view name,
                                                             std::int32_t numberType,
                                                             std::int32_t signatureTag) {
    CFunctionExpression* found = nullptr;
    FromLast(functions_, FunctionsNamed(name), [&](CFunctionExpression& f) {
        if (f.GetKind() == EXPRESSION_BUILTIN_FUNCTION && f.HasName(name) &&
            f.GetNumberType() == numberType && f.GetSignatureTag() == signatureTag)
            found = &f;
        return found != nullptr;
    });
    return found;
}

CVariableExpression* CSymbolTable::FindBuiltinConstant(std::u16string_view name,
                                                       std::int32_t numberType) {
    CVariableExpression* found = nullptr;
    FromLast(variables_, VariablesNamed(name), [&](CVariableExpression& v) {
        if (v.GetKind() == EXPRESSION_BUILTIN_CONSTANT && v.HasName(name) &&
            v.GetNumberType() == numberType)
            found = &v;
        return found != nullptr;
    });
    return found;
}

// Definitions are filed in the order of their positions, so the first match from the back is the
// nearest above. With definitions at 2, 5 and 9 and position 7, the one at 9 is refused and the
// one at 5 returned; with position 5 it is the one at 2. The number type is not looked at.
CFunctionExpression* CSymbolTable::UserFunctionAbove(const std::vector<std::uint32_t>& named,
                                                     std::u16string_view name,
                                                     std::int32_t position) {
    CFunctionExpression* found = nullptr;
    FromLast(functions_, named, [&](CFunctionExpression& f) {
        if (f.GetKind() == EXPRESSION_USER_FUNCTION && f.HasName(name) &&
            f.GetFormulaPosition() < position)
            found = &f;
        return found != nullptr;
    });
    return found;
}

// A built-in of the wanted type fits wherever the formula stands, while other records must also
// stand above it. Both kinds are met in one walk from the back, so whichever match is filed later
// wins: a user definition behind a built-in of the same name hides it, but only for formulas below
// that definition.
CFunctionExpression* CSymbolTable::FunctionFor(const std::vector<std::uint32_t>& named,
                                               std::u16string_view name, std::int32_t numberType,
                                               std::int32_t position) {
    CFunctionExpression* found = nullptr;
    FromLast(functions_, named, [&](CFunctionExpression& f) {
        if (!f.HasName(name))
            return false;
        if ((f.GetKind() == EXPRESSION_BUILTIN_FUNCTION && f.GetNumberType() == numberType) ||
            (OfTypeOrUntyped(f, numberType) && f.GetFormulaPosition() < position))
            found = &f;
        return found != nullptr;
    });
    return found;
}

// The position is exclusive. A caller that wants a definition at the position itself included
// passes one more, as DependsOnOnce does.
CFunctionExpression* CSymbolTable::FindUserFunctionAbove(std::u16string_view name,
                                                         std::int32_t position) {
    return UserFunctionAbove(FunctionsNamed(name), name, position);
}

CFunctionExpression* CSymbolTable::FindFunction(std::u16string_view name, std::int32_t numberType,
                                                std::int32_t position) {
    return FunctionFor(FunctionsNamed(name), name, numberType, position);
}

// A match for the number type comes first; failing that, the nearest user function above is taken
// whatever its type. One set of candidates serves both passes, so the index is asked once.
CFunctionExpression* CSymbolTable::FindCalledFunction(std::u16string_view name,
                                                      std::int32_t numberType,
                                                      std::int32_t position) {
    const std::vector<std::uint32_t>& named = FunctionsNamed(name);
    if (named.empty())
        return nullptr;
    if (CFunctionExpression* f = FunctionFor(named, name, numberType, position))
        return f;
    return UserFunctionAbove(named, name, position);
}

// A built-in of any number type wins over user functions, even one standing nearer. The walk
// therefore only ends early at a built-in; user functions are merely offered, and the nearest is
// used when no built-in turns up.
CFunctionExpression* CSymbolTable::FindNearestFunction(std::u16string_view name,
                                                       std::int32_t position) {
    NearestAbove<CFunctionExpression> nearest(position);
    CFunctionExpression* builtin = nullptr;
    FromLast(functions_, FunctionsNamed(name), [&](CFunctionExpression& f) {
        if (!f.HasName(name))
            return false;
        if (f.GetKind() == EXPRESSION_BUILTIN_FUNCTION) {
            builtin = &f;
            return true;
        }
        nearest.Offer(f);
        return false;
    });
    return builtin != nullptr ? builtin : nearest.Best();
}

// Unlike the function look-ups, this one includes the position itself and walks from the front.
// With definitions at 2 and 5 it returns the one at 2 for position 7, and none for position 1.
CVariableExpression* CSymbolTable::FindUserVariableVisible(std::u16string_view name,
                                                           std::int32_t position) {
    CVariableExpression* found = nullptr;
    FromFirst(variables_, VariablesNamed(name), [&](CVariableExpression& v) {
        if (v.GetKind() == EXPRESSION_USER_VARIABLE && v.HasName(name) &&
            v.GetFormulaPosition() <= position)
            found = &v;
        return found != nullptr;
    });
    return found;
}

// The type must match exactly here, so an untyped variable is never returned. Constants fit at any
// position, other variables at or above the given one.
CVariableExpression* CSymbolTable::FindVariableForType(std::u16string_view name,
                                                       std::int32_t numberType,
                                                       std::int32_t position) {
    CVariableExpression* found = nullptr;
    FromFirst(variables_, VariablesNamed(name), [&](CVariableExpression& v) {
        if (!v.HasName(name) || v.GetNumberType() != numberType)
            return false;
        if (v.GetKind() == EXPRESSION_BUILTIN_CONSTANT || v.GetFormulaPosition() <= position)
            found = &v;
        return found != nullptr;
    });
    return found;
}

// Searches in three steps, each reached only when the one before found nothing: variables and
// constants, the built-in category of units, then the remaining categories. A variable thus hides
// a unit of the same name even where the unit's definition is nearer.
CVariableExpression* CSymbolTable::FindVariableOrUnit(std::u16string_view name,
                                                      std::int32_t numberType,
                                                      std::int32_t position) {
    CVariableExpression* found = nullptr;
    FromLast(variables_, VariablesNamed(name), [&](CVariableExpression& v) {
        if (!v.HasNameOrAlias(name))
            return false;
        if ((v.GetKind() == EXPRESSION_BUILTIN_CONSTANT && v.GetNumberType() == numberType) ||
            (OfTypeOrUntyped(v, numberType) && v.GetFormulaPosition() < position))
            found = &v;
        return found != nullptr;
    });
    if (found != nullptr)
        return found;
    // Looked up with find, as indexing units_ would add an empty category where there is none.
    if (auto builtin = units_.find(builtinCategory_); builtin != units_.end()) {
        std::vector<CVariableExpression>& list = builtin->second;
        FromLast(list, UnitsNamed(builtin->first, list, name), [&](CVariableExpression& u) {
            if (!u.HasNameOrAlias(name))
                return false;
            if ((u.GetKind() == EXPRESSION_BUILTIN_UNIT && u.GetNumberType() == numberType) ||
                (OfTypeOrUntyped(u, numberType) && u.GetFormulaPosition() < position))
                found = &u;
            return found != nullptr;
        });
        if (found != nullptr)
            return found;
    }
    // Across categories the units come in no position order, so the
    // candidates are compared.
    CVariableExpression* best = nullptr;
    // Read only once `best` is set, so its starting value never competes with a real position.
    std::int32_t bestPosition = 0;
    for (auto category = units_.rbegin(); category != units_.rend(); ++category) {
        if (category->first == builtinCategory_)
            continue;
        std::vector<CVariableExpression>& list = category->second;
        FromLast(list, UnitsNamed(category->first, list, name), [&](CVariableExpression& u) {
            // A built-in unit of the wanted type ends the whole search and goes before a user unit
            // already held in `best`. It must match by its name; an alias does not count in this
            // branch.
            if (u.GetKind() == EXPRESSION_BUILTIN_UNIT && u.GetNumberType() == numberType &&
                u.HasName(name)) {
                found = &u;
                return true;
            }
            if (!u.HasNameOrAlias(name) || !OfTypeOrUntyped(u, numberType))
                return false;
            const std::int32_t at = u.GetFormulaPosition();
            // For position 8, a unit at 3 in one category gives way to one at 6 in the next, and
            // one at 9 is refused. At equal positions the one met first stays.
            if (at < position && (best == nullptr || at > bestPosition)) {
                best = &u;
                bestPosition = at;
            }
            return false;
        });
        if (found != nullptr)
            return found;
    }
    return best;
}

// Variables and units compete by distance alone: for position 10, a unit at 7 wins over a variable
// at 4. Variables are offered first, so at the same position the variable is kept. No visit ends
// the walk, because a later candidate may be nearer.
CVariableExpression* CSymbolTable::FindNearestUserValue(std::u16string_view name,
                                                        std::int32_t position) {
    NearestAbove<CVariableExpression> nearest(position);
    FromLast(variables_, VariablesNamed(name), [&](CVariableExpression& v) {
        if (v.GetKind() != EXPRESSION_BUILTIN_CONSTANT && v.HasName(name))
            nearest.Offer(v);
        return false;
    });
    auto offerUnits = [&](const std::u16string& category, std::vector<CVariableExpression>& list) {
        FromFirst(list, UnitsNamed(category, list, name), [&](CVariableExpression& u) {
            // Units are told apart by having no number type, not by their kind; a typed unit is
            // never offered.
            if (u.GetNumberType() == NUMBER_TYPE_NONE && u.HasName(name))
                nearest.Offer(u);
            return false;
        });
    };
    if (auto builtin = units_.find(builtinCategory_); builtin != units_.end())
        offerUnits(builtin->first, builtin->second);
    for (auto category = units_.rbegin(); category != units_.rend(); ++category) {
        if (category->first != builtinCategory_)
            offerUnits(category->first, category->second);
    }
    return nearest.Best();
}

// Takes only a unit standing exactly at the position, of any kind or category. The dependency test
// uses it to ask whether the changed definition is a unit.
CVariableExpression* CSymbolTable::FindUnitAtPosition(std::u16string_view name,
                                                      std::int32_t position) {
    CVariableExpression* found = nullptr;
    for (auto& [category, list] : units_) {
        FromFirst(list, UnitsNamed(category, list, name), [&](CVariableExpression& u) {
            if (u.HasName(name) && u.GetFormulaPosition() == position)
                found = &u;
            return found != nullptr;
        });
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// Finds a unit of the same name that already counts where the given one is defined: a built-in
// anywhere, or a user unit strictly above. Its own category is left out, so the unit cannot find
// itself.
CVariableExpression* CSymbolTable::FindUnitInOtherCategory(const CVariableExpression& unit) {
    const std::int32_t unitPosition = unit.GetFormulaPosition();
    const std::u16string& name = unit.GetNameText();
    CVariableExpression* found = nullptr;
    for (auto& [category, list] : units_) {
        if (category == unit.GetCategory())
            continue;
        FromFirst(list, UnitsNamed(category, list, name), [&](CVariableExpression& u) {
            if (!u.HasName(name))
                return false;
            if (u.GetKind() == EXPRESSION_BUILTIN_UNIT ||
                (u.GetKind() == EXPRESSION_USER_UNIT && u.GetFormulaPosition() < unitPosition))
                found = &u;
            return found != nullptr;
        });
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// Accepts aliases as well as names and ignores the number type. `found` is set afresh at each
// visit, and the walk stops at the first true, so it ends holding the answer.
bool CSymbolTable::IsVariableName(std::u16string_view name, std::int32_t position) {
    bool found = false;
    FromFirst(variables_, VariablesNamed(name), [&](CVariableExpression& v) {
        found = v.HasNameOrAlias(name) &&
                (v.GetKind() == EXPRESSION_BUILTIN_CONSTANT || v.GetFormulaPosition() < position);
        return found;
    });
    return found;
}

bool CSymbolTable::IsFunctionName(std::u16string_view name, std::int32_t position) {
    bool found = false;
    FromFirst(functions_, FunctionsNamed(name), [&](CFunctionExpression& f) {
        found = f.HasNameOrAlias(name) &&
                (f.GetKind() == EXPRESSION_BUILTIN_FUNCTION || f.GetFormulaPosition() < position);
        return found;
    });
    return found;
}

// Built-in units count at any position, others only above it. The categories are tried in turn
// until one has a match.
bool CSymbolTable::IsUnitName(std::u16string_view name, std::int32_t position) {
    bool found = false;
    for (auto& [category, list] : units_) {
        FromFirst(list, UnitsNamed(category, list, name), [&](CVariableExpression& u) {
            found = u.HasNameOrAlias(name) &&
                    (u.GetKind() == EXPRESSION_BUILTIN_UNIT || u.GetFormulaPosition() < position);
            return found;
        });
        if (found)
            return true;
    }
    return false;
}

// --- The dependency test

bool CSymbolTable::DependsOn(std::u16string_view name, std::int32_t position,
                             const ExpressionKey& key) {
    // The notes of visited keys hold only for this name and position, so each question starts with
    // an empty set.
    Visits visits;
    return DependsOnVisiting(name, position, key, visits);
}

// Turns the key of a changed definition into the name and position that DependsOn asks about.
// Variables are tried before functions; a key with neither gives false.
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
    // Must be entered before descending. With a defined by b and b by a, the walk comes back to
    // the first key, finds this entry and stops; without it the recursion would not end.
    visits.emplace(key, false);
    const bool answer = DependsOnOnce(name, position, key, visits);
    // Stored by key again, since the nested calls may have added entries of their own in between.
    visits[key] = answer;
    return answer;
}

// Tests the name as a variable, then as a function, then as a unit. A negative answer from one
// reading moves on to the next, as the same name may be defined in more than one way.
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
    // The look-up is exclusive, so one more than the position lets in a function defined exactly
    // there.
    if (CFunctionExpression* function = FindUserFunctionAbove(name, position + 1)) {
        // Two more here reaches as far as one more does for variables, whose look-up is inclusive:
        // for a definition at 4, both accept an alias target at 5 or above.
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
    // Only this branch also looks for the record among the units.
    ParserExpression* record = recordAt();
    if (record == nullptr)
        record = FindUnitAt(key);
    if (record == nullptr)
        return false;
    // For units only direct use counts; the names the record uses are not followed further. With
    // the unit at 3 and an alias target at 4, records at 3 and 4 can depend on it and one at 5
    // cannot.
    const std::int32_t at = record->GetFormulaPosition();
    return record->UsesName(name) && at >= position &&
           (alias == nullptr || at <= alias->GetFormulaPosition());
}

// Answers for direct use first, then through the definitions the record uses. With a at 1, b using
// a at 2 and a result using b at 3, the result does not name a, but its name b leads to the
// definition at 2, which does, so the answer is true.
bool CSymbolTable::ReachesThrough(ParserExpression& record, const ParserExpression* alias,
                                  std::u16string_view name, std::int32_t position, Visits& visits) {
    const std::int32_t at = record.GetFormulaPosition();
    // A record above the definition cannot see it, so neither its own names nor those behind them
    // need checking.
    if (at < position)
        return false;
    // Below the alias target the name means that other definition, so direct use no longer counts
    // there. The record may still depend through other names, hence no early false.
    if (record.UsesName(name) && (alias == nullptr || at <= alias->GetFormulaPosition()))
        return true;
    const std::vector<std::u16string> used = record.GetNamesUsed();
    for (const std::u16string& usedName : used) {
        // Each used name is resolved from the record's own position, not from the changed
        // definition's, with functions going before variables. A name that is neither, such as a
        // unit, is not followed.
        ParserExpression* definition = FindUserFunctionAbove(usedName, at);
        if (definition == nullptr)
            definition = FindUserVariableVisible(usedName, at);
        // The variable look-up includes the record's own position and may return the definition
        // being tested; its key is then under way in `visits` and answers false.
        if (definition != nullptr &&
            DependsOnVisiting(name, position, definition->GetKey(), visits))
            return true;
    }
    return false;
}

}  // namespace tq
