#pragma once
// Everything the engine knows: the result expressions of every formula window
// with the queue that decides which the worker evaluates next, the built-in
// and user variables, functions and units, the temporary bindings of the
// evaluations under way, copies of the records whose evaluation failed, and
// the caches of unit forms.
//
// User definitions are kept in the order of their formulas' positions, and a
// definition is visible only to the formulas below it. The table has no lock:
// the caller holds the engine's table lock for every call. Records handed out
// point into the table and stay valid until their list changes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/AutoExpression.h"
#include "engine/CFunctionExpression.h"
#include "engine/CVariableExpression.h"
#include "engine/KeyIndex.h"
#include "engine/KeyPositions.h"
#include "engine/NameIndex.h"
#include "engine/ParserExpression.h"
#include "engine/UnitFormRecord.h"

namespace tq {

class CSymbolTable {
public:
    // Reads the built-in unit category from the string table.
    CSymbolTable();
    CSymbolTable(const CSymbolTable&) = delete;
    CSymbolTable& operator=(const CSymbolTable&) = delete;

    // The category every built-in unit is filed under.
    const std::u16string& GetBuiltinCategory() const { return builtinCategory_; }

    // --- The queue. Keys wait in the pending list in order of submission;
    // only those of announced formulas are runnable.
    std::int32_t FindPendingKey(const ExpressionKey& key) const;
    // -1 when the key is not pending.
    std::int32_t RemovePendingKey(const ExpressionKey& key);
    void SetAnnouncedFormulas(const std::vector<std::int32_t>& formulaKeys);
    // Appends the keys not yet announced.
    void AddAnnouncedFormulas(const std::vector<std::int32_t>& formulaKeys);
    void RebuildRunnableQueue();
    // Appends a key not yet pending, runnable when its formula is announced.
    void AddPendingKey(const ExpressionKey& key);
    // The record of the first runnable key; null when none is runnable.
    ParserExpression* FrontOfQueue();
    // The record of the first pending key; null when none is pending.
    ParserExpression* FirstPendingExpression();
    const std::deque<ExpressionKey>& GetPendingKeys() const { return pending_; }
    const std::deque<ExpressionKey>& GetRunnableQueue() const { return runnable_; }
    const std::vector<std::int32_t>& GetAnnouncedFormulas() const { return announced_; }

    // --- Results.
    // The result of the key, else the automatic result of it; null when none.
    ParserExpression* FindResult(const ExpressionKey& key);
    // Some result of the formula holds a value or an error.
    bool HasResultValue(std::int32_t formulaKey) const;
    std::int32_t GetResultCount() const;
    // The fixed-type results, then the automatic ones.
    ParserExpression& GetResultAt(std::int32_t index);
    ParserExpression* FindFinishedResult(const ExpressionKey& key);

    // --- Definitions by key.
    CVariableExpression* FindVariableAt(const ExpressionKey& key);
    CFunctionExpression* FindFunctionAt(const ExpressionKey& key);
    // Categories in key order.
    CVariableExpression* FindUnitAt(const ExpressionKey& key);
    CVariableExpression* FindBinding(const ExpressionKey& key, std::u16string_view name);
    // Append what the formula defines, in list order.
    void CollectVariablesOfFormula(std::int32_t formulaKey, std::vector<CVariableExpression*>& out);
    void CollectFunctionsOfFormula(std::int32_t formulaKey, std::vector<CFunctionExpression*>& out);
    void CollectUnitsOfFormula(std::int32_t formulaKey, std::vector<CVariableExpression*>& out);
    // Variables, then functions, then units.
    void CollectDefinitionsOfFormula(std::int32_t formulaKey, std::vector<ParserExpression*>& out);
    // The keys of the results, automatic results and user definitions the
    // window's formulas filed, in list order (a key may repeat).
    void CollectKeysOf(const FormulaWindowRef& window, std::vector<ExpressionKey>& out) const;

    // --- Changing.
    // The result at the key, else the variable, else both the function and
    // the unit at the key, record the name as used.
    void AddUsedName(std::u16string_view name, const ExpressionKey& key);
    // The result at the key, else the function, else the variable, record
    // the name as used (a name an evaluation binds).
    void AddBoundName(std::u16string_view name, const ExpressionKey& key);
    // Takes the key out of the pending list and drops its finished result,
    // then removes the first record filed under the key: result, automatic
    // result, variable, function or unit.
    void RemoveAt(const ExpressionKey& key);
    // Files a user unit (kind 8) in place of the one the key held; false,
    // filing nothing, when the window no longer holds the formula.
    bool AddUserUnit(const FormulaWindowRef& window, std::int32_t formulaKey, std::int32_t nodeId,
                     ParserString name, std::u16string firstAlias, const ParserString& category,
                     ParserString body);
    // Removes the first unit filed under the key.
    void RemoveUnitDefinition(const ExpressionKey& key);
    void RemoveBinding(const ExpressionKey& key, std::u16string_view name);
    void ClearBindings() { bindings_.clear(); }
    void ClearUnitFormCaches();
    // Empties the values of the units of document formulas and of the single
    // formula; built-in units and those of include and user-symbol documents
    // keep theirs.
    void ClearUserUnitValueCaches();
    // Everything but the built-ins goes; the announced formulas and the
    // finished results stay.
    void RemoveAllButBuiltins();
    // Every record the window's formulas filed goes at once (the window
    // closing), one pass over each list; the names its definitions defined
    // are appended to `defined`, each with whether it names a function.
    void RemoveAllOf(const FormulaWindowRef& window,
                     std::vector<std::pair<std::u16string, bool>>& defined);
    // The copies of failed evaluations go (a new document reuses keys).
    void ClearFinishedResults() { finished_.clear(); }

    UnitFormCache<Real>& RealUnitForms() { return realUnitForms_; }
    UnitFormCache<Integer>& IntegerUnitForms() { return integerUnitForms_; }
    UnitFormCache<Rational>& RationalUnitForms() { return rationalUnitForms_; }
    UnitFormCache<Complex>& ComplexUnitForms() { return complexUnitForms_; }
    template <typename Number>
    UnitFormCache<Number>& UnitForms();

    // --- Unit forms of values (one instance per number type: Real, Integer,
    // Rational, Complex). A form writes a value of the searched measure (in
    // base units) as a coefficient times known units of one category. The
    // precision is in decimal digits: the key at which the units' values are
    // read (derived and filed when missing), and the precision of the Real
    // and Complex coefficients. Every list operation appends; the position
    // only decides which cached forms a formula may see.

    // A search appends at most this many forms, so that a measure with many
    // units of many names never lists (or waits for) millions of products:
    // the direct forms stop at the cut-off in their order of enumeration,
    // and the compound forms with them.
    static constexpr std::size_t kMaxUnitForms = 4096;

    // Products of one direct unit (value: 1 x one base unit) per base unit
    // of the measure; nothing when a base unit has none or the measure has
    // more units than `factorLimit` (-1: no limit).
    template <typename Number>
    void ListUnitForms(std::int32_t position, std::int32_t precision,
                       const CompoundNumberMeasure& measure, const std::u16string& category,
                       std::vector<UnitFormRecord<Number>>& out, bool useCache,
                       std::int32_t factorLimit);
    // Forms led by one compound unit (such as N or l) with the direct forms
    // of what is left; with a target, only units whose value measure it is.
    template <typename Number>
    void ListUnitFormsFor(std::int32_t position, std::int32_t precision,
                          const CompoundNumberMeasure& measure, const std::u16string& category,
                          const CompoundNumberMeasure& target,
                          std::vector<UnitFormRecord<Number>>& out, std::int32_t factorLimit,
                          bool fewestFactors);
    // Direct forms, then compound forms (fewest factors), without the cache.
    template <typename Number>
    void ListAllUnitForms(std::int32_t position, std::int32_t precision,
                          const CompoundNumberMeasure& measure, const std::u16string& category,
                          std::vector<CoeffMeasure<Number>>& out);
    template <typename Number>
    void CollectUnitFormsFor(std::int32_t position, std::int32_t precision,
                             const CompoundNumberMeasure& measure, const std::u16string& category,
                             const CompoundNumberMeasure& target,
                             std::vector<CoeffMeasure<Number>>& out, std::int32_t factorLimit);
    // The cached forms visible at the position (none uses a user unit defined
    // at or below it); true when there is at least one.
    template <typename Number>
    bool GetCachedUnitForms(std::int32_t position, std::int32_t precision,
                            const CompoundNumberMeasure& measure, const std::u16string& category,
                            std::vector<CoeffMeasure<Number>>& out);
    template <typename Number>
    bool GetCachedUnitFormRecords(std::int32_t position, std::int32_t precision,
                                  const CompoundNumberMeasure& measure,
                                  const std::u16string& category,
                                  std::vector<UnitFormRecord<Number>>& out);
    // The forms visible at the position, searched and cached when the cache
    // shows none; with a target, searched and not cached.
    template <typename Number>
    void EnsureUnitForms(std::int32_t position, std::int32_t precision,
                         const CompoundNumberMeasure& measure, const std::u16string& category,
                         std::vector<CoeffMeasure<Number>>& out, CompoundNumberMeasure target = {});
    // The value of one `units` (unit names with powers) in base units: the
    // coefficient carries the base units, the record's measure is `units`.
    // Names without a valued unit in the category add no factor.
    template <typename Number>
    void GetMeasureFactor(std::int32_t position, std::int32_t precision,
                          const CompoundNumberMeasure& units, const std::u16string& category,
                          CoeffMeasure<Number>& out);
    // The first unit of the name in the category (empty: the empty or the
    // built-in category) valued at exactly the precision and visible at the
    // position; null when none.
    template <typename Number>
    CVariableExpression* FindUnitDefinition(std::int32_t position, std::int32_t precision,
                                            const std::u16string& category,
                                            std::u16string_view name);
    // Drops every cached list of the category at the precision.
    template <typename Number>
    void DropUnitForms(std::int32_t precision, const std::u16string& category);
    // Whether the value, without its units, is the coefficient of one of the
    // forms of its measure, directly or with both scaled to one decimal
    // exponent (Real and Complex compare at half the value's digits).
    template <typename Number>
    bool MatchesUnitCoefficient(std::int32_t position, std::int32_t precision,
                                const std::u16string& category, const Number& value);

    // Copies of the built-in units (kind 3), and of all others, categories
    // in key order and each list in order.
    void CollectBuiltinUnits(std::vector<CVariableExpression>& out) const;
    void CollectUserUnits(std::vector<CVariableExpression>& out) const;

    // --- Temporary bindings: one per key and name, replaced on rebinding.
    // Real and Complex values are filed under their own digits, the exact
    // ones under 0.
    void BindReal(const FormulaWindowRef& window, std::int32_t formulaKey, std::int32_t nodeId,
                  std::u16string_view name, const Real& value);
    void BindInteger(const FormulaWindowRef& window, std::int32_t formulaKey, std::int32_t nodeId,
                     std::u16string_view name, const Integer& value);
    void BindRational(const FormulaWindowRef& window, std::int32_t formulaKey, std::int32_t nodeId,
                      std::u16string_view name, const Rational& value);
    void BindComplex(const FormulaWindowRef& window, std::int32_t formulaKey, std::int32_t nodeId,
                     std::u16string_view name, const Complex& value);

    // --- Built-ins. Functions and constants replace the built-in of the same
    // name and number type; units are appended to the built-in category.
    void RegisterFunction(const FormulaWindowRef& window, std::u16string name,
                          NumberType numberType, std::int32_t signatureTag,
                          FunctionCallback callback, FastChange fastChange = FastChange::None,
                          Condition condition = Condition::Unknown,
                          PartsRule partsRule = PartsRule::None,
                          SeriesRule series = SeriesRule::None);
    void RegisterConstant(const FormulaWindowRef& window, std::u16string name,
                          NumberType numberType, ValueGetter getter);
    void RegisterUnit(const FormulaWindowRef& window, std::u16string name, NumberType numberType,
                      ValueGetter getter);

    // --- Listing (index 0 .. count - 1).
    std::int32_t GetFunctionCount() const { return static_cast<std::int32_t>(functions_.size()); }
    CFunctionExpression& GetFunction(std::int32_t index);
    // Constants included.
    std::int32_t GetVariableCount() const { return static_cast<std::int32_t>(variables_.size()); }
    CVariableExpression& GetVariable(std::int32_t index);
    std::int32_t GetUnitNameCount() const { return static_cast<std::int32_t>(units_.size()); }
    // The category at the index in key order; empty past the end.
    std::u16string GetUnitName(std::int32_t index) const;

    // --- Filing of results and definitions.
    // Files a submitted result (an AutoExpression goes to the automatic list)
    // in place of the one with its key, and makes its key pending. A changed
    // text or option keeps the names the old record used.
    void AddResultExpression(const ParserExpression& expression);
    void AddAutoExpression(const AutoExpression& expression);
    // Keeps a copy of a record whose evaluation failed, one per key.
    void StoreFinishedResult(const ParserExpression& expression);
    // File a user function (kind 4) or variable (kind 7): over the record
    // with the same key and name, keeping the names it used, else in
    // position order. False, filing nothing, when the window no longer holds
    // the formula.
    bool DefineFunction(const FormulaWindowRef& window, std::int32_t formulaKey,
                        std::int32_t nodeId, ParserString body, ParserString name,
                        std::vector<std::u16string> parameters, std::u16string firstAlias,
                        std::u16string secondAlias);
    bool DefineVariable(const FormulaWindowRef& window, std::int32_t formulaKey,
                        std::int32_t nodeId, ParserString body, ParserString name,
                        std::u16string firstAlias, std::u16string secondAlias);
    // Right after the last entry above the record's formula, else first.
    void InsertFunctionDefinition(CFunctionExpression record);
    void InsertVariableDefinition(CVariableExpression record);
    // The same, but never before a built-in unit.
    void InsertUnitDefinition(const std::u16string& category, CVariableExpression record);
    // Appends the name of every unit category the table holds, in key order.
    void ListUnitCategories(std::vector<std::u16string>& out) const;
    // Both file an empty list for a category that has none.
    std::int32_t GetUnitDefinitionCount(const std::u16string& category);
    CVariableExpression& GetUnitDefinition(const std::u16string& category, std::int32_t index);
    CVariableExpression* FindBuiltinUnitByName(std::u16string_view name);
    CVariableExpression* FindBuiltinUnit(std::u16string_view name, std::int32_t numberType);
    // The nearest unit of the name in the category visible below `position`
    // for the number type; built-in units are visible everywhere.
    CVariableExpression* FindUnit(std::u16string_view name, const std::u16string& category,
                                  std::int32_t position, std::int32_t numberType);

    // --- Name look-ups by formula position. P is the position of the asking
    // formula; a user definition counts only from a formula above it unless
    // the operation says otherwise. Names compare exactly.
    CFunctionExpression* FindBuiltinFunction(std::u16string_view name, std::int32_t numberType);
    CFunctionExpression* FindBuiltinFunctionTagged(std::u16string_view name,
                                                   std::int32_t numberType,
                                                   std::int32_t signatureTag);
    CVariableExpression* FindBuiltinConstant(std::u16string_view name, std::int32_t numberType);
    CFunctionExpression* FindUserFunctionAbove(std::u16string_view name, std::int32_t position);
    CFunctionExpression* FindFunction(std::u16string_view name, std::int32_t numberType,
                                      std::int32_t position);
    // What a name written in an expression calls: FindFunction, else
    // FindUserFunctionAbove, with one look-up of the name.
    CFunctionExpression* FindCalledFunction(std::u16string_view name, std::int32_t numberType,
                                            std::int32_t position);
    // A built-in at once, else the user function nearest above.
    CFunctionExpression* FindNearestFunction(std::u16string_view name, std::int32_t position);
    // The first user variable at or above the position.
    CVariableExpression* FindUserVariableVisible(std::u16string_view name, std::int32_t position);
    CVariableExpression* FindVariableForType(std::u16string_view name, std::int32_t numberType,
                                             std::int32_t position);
    // The value a name means in an expression of the number type: the
    // nearest visible variable, else unit (names and first aliases).
    CVariableExpression* FindVariableOrUnit(std::u16string_view name, std::int32_t numberType,
                                            std::int32_t position);
    // The user variable or unit of the name nearest above the position.
    CVariableExpression* FindNearestUserValue(std::u16string_view name, std::int32_t position);
    // A unit of the name in exactly that formula position.
    CVariableExpression* FindUnitAtPosition(std::u16string_view name, std::int32_t position);
    CVariableExpression* FindUnitInOtherCategory(const CVariableExpression& unit);
    bool IsVariableName(std::u16string_view name, std::int32_t position);
    bool IsFunctionName(std::u16string_view name, std::int32_t position);
    bool IsUnitName(std::u16string_view name, std::int32_t position);

    // Whether the expression at `key` uses, directly or through the user
    // definitions above it, the symbol `name` defined at `position`. Each
    // definition is visited once per query, so rings of definitions that
    // name each other end, and shared definitions are not walked again.
    bool DependsOn(std::u16string_view name, std::int32_t position, const ExpressionKey& key);
    // Whether the expression at `key` uses the variable or function defined
    // at `definition`.
    bool DefinitionAffects(const ExpressionKey& definition, const ExpressionKey& key);

    // --- Who uses a name. The table knows, for every name, the keys of the
    // records that use it, so that a changed definition finds its dependants
    // without walking the document. Each list is of positions, ascending.
    // The results (positions for GetResultAt) that use the name, or use a
    // user variable or function whose key's records use it, and so on: every
    // result DependsOn can answer true for, and few others.
    void CollectResultsUsing(std::u16string_view name, std::vector<std::int32_t>& out);
    // The functions (GetFunction) and variables (GetVariable) that use the
    // name or are named so.
    void CollectFunctionsUsingOrNamed(std::u16string_view name, std::vector<std::int32_t>& out);
    void CollectVariablesUsingOrNamed(std::u16string_view name, std::vector<std::int32_t>& out);
    // How many records these collections looked at so far: the work of the
    // dependency walks, which tests hold to the dependants.
    std::uint64_t GetDependencyVisits() const { return dependencyVisits_; }

    // Counts the changes of the definitions: filing, removal, emptied unit
    // values and errors filed on them. What was computed from definitions
    // holds while it stays the same.
    std::uint64_t GetDefinitionGeneration() const { return definitionGeneration_; }
    void NoteDefinitionsChanged() { ++definitionGeneration_; }

private:
    using Visits = std::map<ExpressionKey, bool>;
    bool DependsOnVisiting(std::u16string_view name, std::int32_t position,
                           const ExpressionKey& key, Visits& visits);
    bool DependsOnOnce(std::u16string_view name, std::int32_t position, const ExpressionKey& key,
                       Visits& visits);
    bool ReachesThrough(ParserExpression& record, const ParserExpression* alias,
                        std::u16string_view name, std::int32_t position, Visits& visits);
    // The positions of the records of the name (or first alias) in a list.
    const std::vector<std::uint32_t>& FunctionsNamed(std::u16string_view name);
    const std::vector<std::uint32_t>& VariablesNamed(std::u16string_view name);
    const std::vector<std::uint32_t>& UnitsNamed(const std::u16string& category,
                                                 const std::vector<CVariableExpression>& list,
                                                 std::u16string_view name);
    CFunctionExpression* FunctionFor(const std::vector<std::uint32_t>& named,
                                     std::u16string_view name, std::int32_t numberType,
                                     std::int32_t position);
    CFunctionExpression* UserFunctionAbove(const std::vector<std::uint32_t>& named,
                                           std::u16string_view name, std::int32_t position);
    // After every change of the lists (the names of records change only by
    // filing).
    void FunctionsChanged() {
        functionIndex_.Invalidate();
        functionKeys_.Invalidate();
        NoteDefinitionsChanged();
    }
    void VariablesChanged() {
        variableIndex_.Invalidate();
        variableKeys_.Invalidate();
        NoteDefinitionsChanged();
    }
    void UnitsChanged() {
        unitIndexes_.clear();
        NoteDefinitionsChanged();
    }
    // The record uses the name: noted on it and in the users index.
    void UseName(ParserExpression& record, std::u16string_view name);
    // The users index's entry of the name, made where there is none.
    std::unordered_set<std::uint64_t>& UsersOf(std::u16string_view name);
    // RemoveAt without the pending key, the failed copy and the users index.
    void RemoveFirstAt(const ExpressionKey& key);
    // The users index: the names of the record (or of every record at the
    // key) filed under its key, or taken out. A change of the records at a
    // key is wrapped in ForgetUsesAt and NoteUsesAt.
    void NoteUses(const ParserExpression& record);
    void ForgetUses(const ParserExpression& record);
    void NoteUsesAt(const ExpressionKey& key);
    void ForgetUsesAt(const ExpressionKey& key);
    void RebuildUses();
    // A user unit of the key is filed in the category's list.
    void NoteUnitList(const ExpressionKey& key, const std::u16string& category);
    // Every record filed under the key: the result, the variables, functions
    // and units.
    template <typename Visit>
    void ForEachRecordAt(const ExpressionKey& key, Visit visit);
    // The user definitions at the positions `keys` of the lists give.
    template <typename Record>
    void CollectUsingOrNamed(std::vector<Record>& list, KeyIndex& keys, NameIndex<Record>& names,
                             std::u16string_view name, std::vector<std::int32_t>& out);
    // The position of the result of the key for GetResultAt; -1 when none.
    std::int32_t ResultIndexOf(const ExpressionKey& key);

    template <typename Number>
    void Bind(const FormulaWindowRef& window, NumberType numberType, std::int32_t formulaKey,
              std::int32_t nodeId, std::u16string_view name, const Number& value,
              std::int32_t precision);

    std::vector<ParserExpression> results_;
    KeyPositions resultPositions_;
    // Where FindResult last found a fixed-type result; checked before use.
    std::size_t lastFound_ = 0;
    std::vector<AutoExpression> autoResults_;
    KeyPositions autoResultPositions_;
    // Deques: the worker takes its keys from the front.
    std::deque<ExpressionKey> pending_;
    // Rebuilt by a const look-up after a change it was not told of.
    mutable KeyPositions pendingPositions_{true};
    std::vector<std::int32_t> announced_;
    // The same keys, for the queue's look-ups.
    std::unordered_set<std::int32_t> announcedKeys_;
    // The pending keys of announced formulas, in pending order: kept in step
    // with each change of the pending list, rebuilt when formulas are
    // announced.
    std::deque<ExpressionKey> runnable_;
    std::vector<CVariableExpression> variables_;
    std::map<std::u16string, std::vector<CVariableExpression>> units_;
    UnitFormCache<Real> realUnitForms_;
    UnitFormCache<Integer> integerUnitForms_;
    UnitFormCache<Rational> rationalUnitForms_;
    UnitFormCache<Complex> complexUnitForms_;
    std::vector<CFunctionExpression> functions_;
    std::vector<CVariableExpression> bindings_;
    // The binding removed last, taken up again by the next binding of its
    // name, key, number type and window (a function's parameter at every
    // call) in place of a new record.
    std::optional<CVariableExpression> spareBinding_;
    std::vector<ParserExpression> finished_;
    std::u16string builtinCategory_;
    NameIndex<CFunctionExpression> functionIndex_;
    NameIndex<CVariableExpression> variableIndex_;
    std::map<std::u16string, NameIndex<CVariableExpression>, std::less<>> unitIndexes_;
    KeyIndex functionKeys_;
    KeyIndex variableKeys_;
    // The key of each user unit (packed) -> the lists of units_ that may hold
    // a unit of it, in the order of their categories: a look-up by key reads
    // only those. The lists stay in place while they hold a user unit.
    struct UnitList {
        const std::u16string* category;
        std::vector<CVariableExpression>* list;
    };
    std::unordered_map<std::uint64_t, std::vector<UnitList>> unitLists_;
    // Name -> the keys (packed) of the records that use it.
    std::unordered_map<std::u16string, std::unordered_set<std::uint64_t>, NameHash, std::equal_to<>>
        users_;
    // The entries of the last names UseName filed a key under: a text
    // evaluated again notes the same few names at every evaluation. An entry
    // stays in its node until the index is made again (RebuildUses).
    struct RecentUsers {
        std::u16string name;
        std::unordered_set<std::uint64_t>* keys = nullptr;
    };
    std::array<RecentUsers, 4> recentUsers_{};
    std::size_t recentUsersNext_ = 0;
    std::uint64_t dependencyVisits_ = 0;
    std::uint64_t definitionGeneration_ = 0;
};

}  // namespace tq
