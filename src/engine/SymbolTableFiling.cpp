// CSymbolTable: filing of results and definitions in the order of their
// formulas' positions, and the look-ups of units by name and category.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/CSymbolTable.h"

namespace tq {
namespace {

// The record as an automatic one, or null: its class tells, without the
// search a dynamic cast makes or the comparison of type names typeid's may.
template <typename Record>
auto* AsAutomatic(Record& record) {
    using Automatic =
        std::conditional_t<std::is_const_v<Record>, const AutoExpression, AutoExpression>;
    return record.IsAutomatic() ? static_cast<Automatic*>(&record) : nullptr;
}

bool SameSubmission(const ParserExpression& a, const ParserExpression& b) {
    return a.GetText() == b.GetText() && a.GetPrecision() == b.GetPrecision() &&
           a.GetNotation() == b.GetNotation() && a.GetNumberType() == b.GetNumberType() &&
           a.GetAngleMeasure() == b.GetAngleMeasure();
}

// Inserts right after the last entry that `keepsBefore` accepts (scanning
// from the end), else at the front.
template <typename Record, typename Predicate>
std::size_t InsertAfterLast(std::vector<Record>& list, Record record, Predicate keepsBefore) {
    auto it = list.end();
    while (it != list.begin()) {
        if (keepsBefore(*std::prev(it)))
            break;
        --it;
    }
    const auto inserted = list.insert(it, std::move(record));
    return static_cast<std::size_t>(inserted - list.begin());
}

struct InsertedAt {
    std::size_t index = 0;
    bool appended = false;
};

// A definition after the last above it in the document. A document read from
// the top appends each one: the indexes follow without being made again
// (where it went between, the caller has them made again).
template <typename Record, typename Names>
InsertedAt InsertByPosition(std::vector<Record>& list, Record record, Names& names,
                            KeyIndex& keys) {
    const std::int32_t position = record.GetFormulaPosition();
    const std::size_t at = InsertAfterLast(list, std::move(record), [&](const Record& entry) {
        return entry.GetFormulaPosition() < position;
    });
    if (at + 1 != list.size())
        return {at, false};
    names.Appended(list[at], at);
    keys.Appended(list[at], at);
    return {at, true};
}

template <typename Record>
void AddNames(Record& record, const std::vector<std::u16string>& names) {
    for (const std::u16string& name : names)
        record.AddUsedName(name);
}

}  // namespace

void CSymbolTable::AddResultExpression(const ParserExpression& expression) {
    const ExpressionKey key = expression.GetKey();
    const AutoExpression* automatic = AsAutomatic(expression);
    ParserExpression* filed = FindResult(key);
    if (filed == nullptr) {
        if (automatic != nullptr) {
            autoResults_.push_back(*automatic);
            autoResultPositions_.Appended(key, autoResults_.size() - 1);
            NoteUses(autoResults_.back());
        } else {
            results_.push_back(expression);
            resultPositions_.Appended(key, results_.size() - 1);
            NoteUses(results_.back());
        }
    } else {
        const bool filedAutomatic = AsAutomatic(*filed) != nullptr;
        const bool same = SameSubmission(*filed, expression);
        // The same text again, using the names it used, or none yet as a
        // submission does: the index of uses stays as it is. Until the
        // evaluation notes the same names again it lists the key under a
        // few names the record no longer holds, which every walk of
        // dependants checks against the record itself.
        const bool usesKept = same && filedAutomatic == (automatic != nullptr) &&
                              (expression.GetNamesUsed().empty() ||
                               filed->GetNamesUsed() == expression.GetNamesUsed());
        if (!usesKept)
            ForgetUsesAt(key);
        std::vector<std::u16string> keptNames;
        if (!same)
            keptNames = filed->GetNamesUsed();
        if (filedAutomatic && automatic != nullptr) {
            // With its options: filing only the shared part would keep the
            // old ones and show the new text in them.
            auto& target = static_cast<AutoExpression&>(*filed);
            target = *automatic;
            AddNames(target, keptNames);
        } else if (!filedAutomatic && automatic == nullptr) {
            // The same text again (typing elsewhere relays its formula out)
            // is not copied over itself.
            if (same)
                filed->AssignSameText(expression);
            else
                *filed = expression;
            AddNames(*filed, keptNames);
        } else {
            // The node switched between a fixed and the automatic number type:
            // the record moves to the list the worker reads it from.
            const std::unique_ptr<ParserExpression> copy = expression.Clone();
            if (filedAutomatic)
                std::erase_if(autoResults_, [&](const AutoExpression& r) { return &r == filed; });
            else
                std::erase_if(results_, [&](const ParserExpression& r) { return &r == filed; });
            // Rare: both lists are indexed afresh at the next look-up.
            autoResultPositions_.Invalidate();
            resultPositions_.Invalidate();
            if (automatic != nullptr) {
                autoResults_.push_back(static_cast<const AutoExpression&>(*copy));
                AddNames(autoResults_.back(), keptNames);
            } else {
                results_.push_back(*copy);
                AddNames(results_.back(), keptNames);
            }
        }
        if (!usesKept)
            NoteUsesAt(key);
    }
    if (FindPendingKey(key) < 0)
        AddPendingKey(key);
}

void CSymbolTable::AddAutoExpression(const AutoExpression& expression) {
    autoResults_.push_back(expression);
    autoResultPositions_.Appended(expression.GetKey(), autoResults_.size() - 1);
    NoteUses(autoResults_.back());
}

void CSymbolTable::StoreFinishedResult(const ParserExpression& expression) {
    // Only the shared part: the copy serves to show the error.
    ParserExpression copy(expression);
    if (ParserExpression* filed = FindFinishedResult(expression.GetKey()))
        *filed = std::move(copy);
    else
        finished_.push_back(std::move(copy));
}

bool CSymbolTable::DefineFunction(const FormulaWindowRef& window, std::int32_t formulaKey,
                                  std::int32_t nodeId, ParserString body, ParserString name,
                                  std::vector<std::u16string> parameters, std::u16string firstAlias,
                                  std::u16string secondAlias) {
    CFunctionExpression function = CFunctionExpression::UserFunction(
        window, formulaKey, nodeId, std::move(name), std::move(firstAlias), std::move(secondAlias),
        std::move(body), std::move(parameters));
    std::int32_t position = 0;
    if (!window.GetFormulaIndex(formulaKey, position))
        return false;
    const ExpressionKey key = function.GetKey();
    const std::vector<std::uint32_t> sameKey = functionKeys_.At(functions_, key);
    for (std::uint32_t i : sameKey) {
        CFunctionExpression& filed = functions_[i];
        if (filed.GetKind() == EXPRESSION_USER_FUNCTION && filed.HasName(function.GetNameText())) {
            ForgetUsesAt(key);
            const std::vector<std::u16string> used = filed.GetNamesUsed();
            filed = std::move(function);
            AddNames(filed, used);
            // In its place under its key: only the aliases may have changed.
            functionIndex_.Invalidate();
            NoteDefinitionsChanged();
            NoteUsesAt(key);
            return true;
        }
    }
    InsertFunctionDefinition(std::move(function));
    return true;
}

bool CSymbolTable::DefineVariable(const FormulaWindowRef& window, std::int32_t formulaKey,
                                  std::int32_t nodeId, ParserString body, ParserString name,
                                  std::u16string firstAlias, std::u16string secondAlias) {
    CVariableExpression variable = CVariableExpression::UserVariable(
        window, formulaKey, nodeId, EXPRESSION_USER_VARIABLE, NUMBER_TYPE_NONE, std::move(name),
        std::move(firstAlias), std::move(secondAlias), std::move(body));
    std::int32_t position = 0;
    if (!window.GetFormulaIndex(formulaKey, position))
        return false;
    const ExpressionKey key = variable.GetKey();
    const std::vector<std::uint32_t> sameKey = variableKeys_.At(variables_, key);
    for (std::uint32_t i : sameKey) {
        CVariableExpression& filed = variables_[i];
        if (filed.GetKind() == EXPRESSION_USER_VARIABLE && filed.HasName(variable.GetNameText())) {
            ForgetUsesAt(key);
            const std::vector<std::u16string> used = filed.GetNamesUsed();
            filed = std::move(variable);
            AddNames(filed, used);
            // In its place under its key: only the aliases may have changed.
            variableIndex_.Invalidate();
            NoteDefinitionsChanged();
            NoteUsesAt(key);
            return true;
        }
    }
    InsertVariableDefinition(std::move(variable));
    return true;
}

void CSymbolTable::InsertFunctionDefinition(CFunctionExpression record) {
    const InsertedAt at =
        InsertByPosition(functions_, std::move(record), functionIndex_, functionKeys_);
    if (at.appended)
        NoteDefinitionsChanged();
    else
        FunctionsChanged();
    NoteUses(functions_[at.index]);
}

void CSymbolTable::InsertVariableDefinition(CVariableExpression record) {
    const InsertedAt at =
        InsertByPosition(variables_, std::move(record), variableIndex_, variableKeys_);
    if (at.appended)
        NoteDefinitionsChanged();
    else
        VariablesChanged();
    NoteUses(variables_[at.index]);
}

void CSymbolTable::InsertUnitDefinition(const std::u16string& category,
                                        CVariableExpression record) {
    const std::int32_t position = record.GetFormulaPosition();
    std::vector<CVariableExpression>& list = units_[category];
    const std::size_t at =
        InsertAfterLast(list, std::move(record), [&](const CVariableExpression& entry) {
            return entry.GetKind() == EXPRESSION_BUILTIN_UNIT ||
                   entry.GetFormulaPosition() < position;
        });
    if (list[at].GetKind() != EXPRESSION_BUILTIN_UNIT)
        NoteUnitList(list[at].GetKey(), category);
    NoteUses(list[at]);
    UnitsChanged();
    ClearUnitFormCaches();
}

void CSymbolTable::ListUnitCategories(std::vector<std::u16string>& out) const {
    for (const auto& [category, list] : units_)
        out.push_back(category);
}

std::int32_t CSymbolTable::GetUnitDefinitionCount(const std::u16string& category) {
    return static_cast<std::int32_t>(units_[category].size());
}

CVariableExpression& CSymbolTable::GetUnitDefinition(const std::u16string& category,
                                                     std::int32_t index) {
    return units_[category].at(static_cast<std::size_t>(index));
}

CVariableExpression* CSymbolTable::FindBuiltinUnitByName(std::u16string_view name) {
    auto it = units_.find(builtinCategory_);
    if (it == units_.end())
        return nullptr;
    for (std::uint32_t i : UnitsNamed(it->first, it->second, name)) {
        CVariableExpression& unit = it->second[i];
        if (unit.GetKind() == EXPRESSION_BUILTIN_UNIT && unit.HasName(name))
            return &unit;
    }
    return nullptr;
}

CVariableExpression* CSymbolTable::FindBuiltinUnit(std::u16string_view name,
                                                   std::int32_t numberType) {
    auto it = units_.find(builtinCategory_);
    if (it == units_.end())
        return nullptr;
    for (std::uint32_t i : UnitsNamed(it->first, it->second, name)) {
        CVariableExpression& unit = it->second[i];
        if (unit.GetKind() == EXPRESSION_BUILTIN_UNIT && unit.HasName(name) &&
            unit.GetNumberType() == numberType)
            return &unit;
    }
    return nullptr;
}

CVariableExpression* CSymbolTable::FindUnit(std::u16string_view name,
                                            const std::u16string& category, std::int32_t position,
                                            std::int32_t numberType) {
    auto it = units_.find(category);
    if (it == units_.end())
        return nullptr;
    const std::vector<std::uint32_t>& named = UnitsNamed(it->first, it->second, name);
    for (auto i = named.rbegin(); i != named.rend(); ++i) {
        CVariableExpression& unit = it->second[*i];
        if (!unit.HasName(name) || unit.GetCategory() != category ||
            (unit.GetNumberType() != numberType && unit.GetNumberType() != NUMBER_TYPE_NONE))
            continue;
        if (unit.GetKind() == EXPRESSION_BUILTIN_UNIT || unit.GetFormulaPosition() < position)
            return &unit;
    }
    return nullptr;
}

}  // namespace tq
