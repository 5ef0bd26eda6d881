// The symbol table's pending list and runnable queue, its records by key
// and formula, the bindings and the registration of built-ins (see
// CSymbolTable.h; look-ups, filing and unit forms have files of their own).

#include "engine/CSymbolTable.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <set>
#include <type_traits>

#include "engine/UnitFormSource.h"
#include "resources/CStringTable.h"

namespace tq {
namespace {

// Scans from the front and returns the first match in list order. The pointer leads into the
// vector, so it holds only until that list next grows, shrinks or is reordered.
template <typename Record>
Record* FirstWithKey(std::vector<Record>& records, const ExpressionKey& key) {
    auto it = std::find_if(records.begin(), records.end(),
                           [&](const Record& r) { return r.GetKey() == key; });
    return it == records.end() ? nullptr : &*it;
}

template <typename Record>
bool EraseFirstWithKey(std::vector<Record>& records, const ExpressionKey& key) {
    auto it = std::find_if(records.begin(), records.end(),
                           [&](const Record& r) { return r.GetKey() == key; });
    if (it == records.end())
        return false;
    records.erase(it);
    return true;
}

// Gives one way to read a key from either kind of list: the pending list holds bare keys, the
// result lists hold records that carry one. The same position index type can thus serve both.
const auto kKeyOf = [](const auto& record) -> ExpressionKey {
    if constexpr (std::is_same_v<std::decay_t<decltype(record)>, ExpressionKey>)
        return record;
    else
        return record.GetKey();
};

// A look-up through the position index. The list is handed over with the index, which stores
// positions and not records, so the two must always be passed as a matching pair.
template <typename Record>
Record* FirstIndexed(std::vector<Record>& records, KeyPositions& index, const ExpressionKey& key) {
    const std::optional<std::size_t> at = index.Find(records, key, kKeyOf);
    return at ? &records[*at] : nullptr;
}

template <typename Record>
bool EraseFirstIndexed(std::vector<Record>& records, KeyPositions& index,
                       const ExpressionKey& key) {
    const std::optional<std::size_t> at = index.Find(records, key, kKeyOf);
    if (!at)
        return false;
    // The record goes first and the index is told afterwards, so it sees the shortened list along
    // with the old position. Erasing position 2 of 5 moves the records at 3 and 4 down to 2 and 3,
    // and the index has to follow.
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(*at));
    index.Erased(records, key, *at, kKeyOf);
    return true;
}

// The first record of the key, by the key index; built-ins, which share the
// none key, by a scan.
template <typename Record>
Record* FirstKeyed(std::vector<Record>& records, KeyIndex& keys, const ExpressionKey& key) {
    if (key.IsNone())
        return FirstWithKey(records, key);
    const std::vector<std::uint32_t>& at = keys.At(records, key);
    return at.empty() ? nullptr : &records[at.front()];
}

// Unlike EraseFirstIndexed, this leaves the key index untouched, and the positions it holds no
// longer fit the list. The caller must invalidate the index right after a true result, as
// RemoveFirstAt does through VariablesChanged and FunctionsChanged.
template <typename Record>
bool EraseFirstKeyed(std::vector<Record>& records, KeyIndex& keys, const ExpressionKey& key) {
    Record* record = FirstKeyed(records, keys, key);
    if (record == nullptr)
        return false;
    // The record's distance from the start of the vector is its position, which turns the pointer
    // back into an iterator for erase.
    records.erase(records.begin() + (record - records.data()));
    return true;
}

// Appends pointers into the list itself without clearing what `out` already holds, so several
// lists can be gathered one after another. The pointers must be used before any of those lists
// changes.
template <typename Record>
void CollectOfFormula(std::vector<Record>& records, std::int32_t formulaKey, auto& out) {
    for (Record& r : records) {
        if (r.GetKey().formulaKey == formulaKey)
            out.push_back(&r);
    }
}

}  // namespace

// The category name is read once here because RegisterUnit uses it as the map key for each
// built-in unit, so it has to be in place before the first registration.
CSymbolTable::CSymbolTable() {
    StringTableRef strings;
    builtinCategory_ = strings->GetString(kBuiltinUnitCategoryString);
}

// --- Queue

std::int32_t CSymbolTable::FindPendingKey(const ExpressionKey& key) const {
    const std::optional<std::size_t> at = pendingPositions_.Find(pending_, key, kKeyOf);
    return at ? static_cast<std::int32_t>(*at) : -1;
}

// Returns the position the key had in the pending list and keeps three things in step: the pending
// list, its position index and the runnable queue.
std::int32_t CSymbolTable::RemovePendingKey(const ExpressionKey& which) {
    // A copy: the caller may name a key held by the queue itself, gone with
    // the erase below.
    const ExpressionKey key = which;
    // Mostly the front of both lists, just evaluated: no search for it.
    const std::int32_t index =
        !pending_.empty() && pending_.front() == key ? 0 : FindPendingKey(key);
    if (index < 0)
        return -1;
    if (index == 0)
        pending_.pop_front();
    else
        pending_.erase(pending_.begin() + index);
    // The index is told only after the erase, with the position the key had before it.
    pendingPositions_.Erased(pending_, key, static_cast<std::size_t>(index), kKeyOf);
    // The runnable queue is a subsequence of the pending list in the same order, so a key taken
    // from the front of one is usually at the front of the other. Otherwise the whole queue is
    // searched, which removes nothing when the key's formula was not announced.
    if (!runnable_.empty() && runnable_.front() == key)
        runnable_.pop_front();
    else
        std::erase(runnable_, key);
    return index;
}

// Replaces the whole announcement, so formulas can drop out as well as join. The queue is
// therefore rebuilt without comparing old and new. The vector keeps the caller's order, and the
// set answers the membership tests.
void CSymbolTable::SetAnnouncedFormulas(const std::vector<std::int32_t>& formulaKeys) {
    announced_ = formulaKeys;
    announcedKeys_ = std::unordered_set<std::int32_t>(formulaKeys.begin(), formulaKeys.end());
    RebuildRunnableQueue();
}

void CSymbolTable::AddAnnouncedFormulas(const std::vector<std::int32_t>& formulaKeys) {
    bool added = false;
    for (std::int32_t formulaKey : formulaKeys) {
        // The insert reports true only for a key not yet in the set, which also filters repeats
        // within the argument. With 1 and 2 announced, a call with 2, 3, 3 appends 3 once and
        // leads to a single rebuild.
        if (announcedKeys_.insert(formulaKey).second) {
            announced_.push_back(formulaKey);
            added = true;
        }
    }
    // A window announces its visible formulas at every placement, mostly the
    // same ones: the queue, as long as the pending list, is made again only
    // when a formula joins.
    if (added)
        RebuildRunnableQueue();
}

// The caller must make sure the key is not pending yet, as nothing here checks for it. Appending
// to the end of both queues keeps the runnable one in pending order without a rebuild.
void CSymbolTable::AddPendingKey(const ExpressionKey& key) {
    pending_.push_back(key);
    pendingPositions_.Appended(key, pending_.size() - 1);
    if (announcedKeys_.contains(key.formulaKey))
        runnable_.push_back(key);
}

// Walks the pending list from front to back, so the runnable keys come out in order of submission
// whatever the order of the announcement.
void CSymbolTable::RebuildRunnableQueue() {
    runnable_.clear();
    for (const ExpressionKey& key : pending_) {
        if (announcedKeys_.contains(key.formulaKey))
            runnable_.push_back(key);
    }
}

// Only looks: the key stays queued until RemovePendingKey takes it out. The answer is also null
// when the front key has no result record.
ParserExpression* CSymbolTable::FrontOfQueue() {
    return runnable_.empty() ? nullptr : FindResult(runnable_.front());
}

ParserExpression* CSymbolTable::FirstPendingExpression() {
    return pending_.empty() ? nullptr : FindResult(pending_.front());
}

// --- Results

ParserExpression* CSymbolTable::FindResult(const ExpressionKey& key) {
    // A key is filed once, so the place of the last one found answers every
    // look-up of the evaluation under way without a search.
    if (lastFound_ < results_.size() && results_[lastFound_].GetKey() == key)
        return &results_[lastFound_];
    // Only a hit among the fixed-type results is remembered, since lastFound_ is a position in
    // that list alone. A position left stale by later erasures does no harm, because the test
    // above checks both its bounds and its key.
    if (ParserExpression* result = FirstIndexed(results_, resultPositions_, key)) {
        lastFound_ = static_cast<std::size_t>(result - results_.data());
        return result;
    }
    return FirstIndexed(autoResults_, autoResultPositions_, key);
}

bool CSymbolTable::HasResultValue(std::int32_t formulaKey) const {
    auto done = [&](const ParserExpression& r) {
        return r.GetKey().formulaKey == formulaKey && r.IsDone();
    };
    return std::any_of(results_.begin(), results_.end(), done) ||
           std::any_of(autoResults_.begin(), autoResults_.end(), done);
}

std::int32_t CSymbolTable::GetResultCount() const {
    return static_cast<std::int32_t>(results_.size() + autoResults_.size());
}

// Treats the two lists as one numbering. With 3 fixed-type and 2 automatic results, index 4 is the
// automatic result at 4 - 3 = 1. An index past the end, or a negative one, which becomes a huge
// unsigned number, makes at() throw std::out_of_range.
ParserExpression& CSymbolTable::GetResultAt(std::int32_t index) {
    const auto i = static_cast<std::size_t>(index);
    if (index >= 0 && i < results_.size())
        return results_[i];
    return autoResults_.at(i - results_.size());
}

ParserExpression* CSymbolTable::FindFinishedResult(const ExpressionKey& key) {
    return FirstWithKey(finished_, key);
}

// --- Definitions by key

CVariableExpression* CSymbolTable::FindVariableAt(const ExpressionKey& key) {
    return FirstKeyed(variables_, variableKeys_, key);
}

CFunctionExpression* CSymbolTable::FindFunctionAt(const ExpressionKey& key) {
    return FirstKeyed(functions_, functionKeys_, key);
}

CVariableExpression* CSymbolTable::FindUnitAt(const ExpressionKey& key) {
    // Records under the none key cannot be told apart by key, so each category is scanned and the
    // first such unit in category order is the answer.
    if (key.IsNone()) {
        for (auto& [category, list] : units_) {
            if (CVariableExpression* unit = FirstWithKey(list, key))
                return unit;
        }
        return nullptr;
    }
    const auto filed = unitLists_.find(KeyIndex::Pack(key));
    if (filed == unitLists_.end())
        return nullptr;
    // The noted places only say where a unit of the key may be, so each list is still scanned.
    // They are sorted by category, which gives the same first unit as a walk over all of units_
    // would.
    for (const UnitList& place : filed->second) {
        if (CVariableExpression* unit = FirstWithKey(*place.list, key))
            return unit;
    }
    return nullptr;
}

// The category must already have its entry in units_, because the addresses of that entry's name
// and list are what is stored. Entries of a std::map do not move when others are added or erased,
// so the addresses hold until this entry itself is erased.
void CSymbolTable::NoteUnitList(const ExpressionKey& key, const std::u16string& category) {
    const auto entry = units_.find(category);
    std::vector<UnitList>& places = unitLists_[KeyIndex::Pack(key)];
    // Finds the sorted place for the category, which is also where an earlier note of the same
    // list would stand. With places for "A" and "C", a note for "B" goes between them, and a
    // second note for "B" finds its own list there and adds nothing.
    const auto at = std::lower_bound(
        places.begin(), places.end(), category,
        [](const UnitList& place, const std::u16string& name) { return *place.category < name; });
    if (at == places.end() || at->list != &entry->second)
        places.insert(at, {&entry->first, &entry->second});
}

// Key and name must both match, since one key can have several names bound at the same time.
CVariableExpression* CSymbolTable::FindBinding(const ExpressionKey& key, std::u16string_view name) {
    auto it = std::find_if(bindings_.begin(), bindings_.end(), [&](const CVariableExpression& b) {
        return b.GetKey() == key && b.HasName(name);
    });
    return it == bindings_.end() ? nullptr : &*it;
}

void CSymbolTable::CollectVariablesOfFormula(std::int32_t formulaKey,
                                             std::vector<CVariableExpression*>& out) {
    CollectOfFormula(variables_, formulaKey, out);
}

void CSymbolTable::CollectFunctionsOfFormula(std::int32_t formulaKey,
                                             std::vector<CFunctionExpression*>& out) {
    CollectOfFormula(functions_, formulaKey, out);
}

void CSymbolTable::CollectUnitsOfFormula(std::int32_t formulaKey,
                                         std::vector<CVariableExpression*>& out) {
    for (auto& [category, list] : units_)
        CollectOfFormula(list, formulaKey, out);
}

void CSymbolTable::CollectDefinitionsOfFormula(std::int32_t formulaKey,
                                               std::vector<ParserExpression*>& out) {
    CollectOfFormula(variables_, formulaKey, out);
    CollectOfFormula(functions_, formulaKey, out);
    for (auto& [category, list] : units_)
        CollectOfFormula(list, formulaKey, out);
}

void CSymbolTable::CollectKeysOf(const FormulaWindowRef& window,
                                 std::vector<ExpressionKey>& out) const {
    // Built-ins are registered with a window too, so a match of the window alone would pick them
    // up. The kind is tested first to leave them out.
    const auto collect = [&](const auto& list) {
        for (const ParserExpression& record : list)
            if (!IsBuiltinKind(record.GetKind()) && record.GetWindow() == window)
                out.push_back(record.GetKey());
    };
    collect(results_);
    collect(autoResults_);
    collect(variables_);
    collect(functions_);
    for (const auto& [category, list] : units_)
        collect(list);
}

// --- Changing

void CSymbolTable::UseName(ParserExpression& record, std::u16string_view name) {
    // A name the record already had is not filed again. This relies on the record's own names and
    // the users index being changed together, so a name should be added to a filed record through
    // here.
    if (!record.AddUsedName(name))
        return;
    UsersOf(name).insert(KeyIndex::Pack(record.GetKey()));
}

// Tries the few recent entries by plain comparison before hashing the name. The returned set
// belongs to users_, whose elements keep their addresses when the map grows, which is why the
// recent entries may hold pointers to them.
std::unordered_set<std::uint64_t>& CSymbolTable::UsersOf(std::u16string_view name) {
    for (const RecentUsers& recent : recentUsers_) {
        if (recent.keys != nullptr && std::u16string_view(recent.name) == name)
            return *recent.keys;
    }
    auto it = users_.find(name);
    if (it == users_.end())
        it = users_.emplace(std::u16string(name), std::unordered_set<std::uint64_t>()).first;
    // The four slots are overwritten in turn: after slot 3 comes (3 + 1) % 4 = 0, so a fifth
    // distinct name replaces the oldest entry. Only the shortcut is lost, as the set itself stays
    // in users_.
    RecentUsers& recent = recentUsers_[recentUsersNext_];
    recentUsersNext_ = (recentUsersNext_ + 1) % recentUsers_.size();
    recent.name.assign(name);
    recent.keys = &it->second;
    return it->second;
}

void CSymbolTable::AddUsedName(std::u16string_view name, const ExpressionKey& key) {
    if (ParserExpression* result = FindResult(key)) {
        UseName(*result, name);
        return;
    }
    if (CVariableExpression* variable = FindVariableAt(key)) {
        UseName(*variable, name);
        return;
    }
    // No return follows here, unlike in the two cases above: a key may hold a function and a unit
    // together, and both must note the name.
    if (CFunctionExpression* function = FindFunctionAt(key))
        UseName(*function, name);
    if (CVariableExpression* unit = FindUnitAt(key))
        UseName(*unit, name);
}

// Asks for the function before the variable, the reverse of AddUsedName, and stops at the first
// record found. Units are not asked at all.
void CSymbolTable::AddBoundName(std::u16string_view name, const ExpressionKey& key) {
    ParserExpression* record = FindResult(key);
    if (record == nullptr)
        record = FindFunctionAt(key);
    if (record == nullptr)
        record = FindVariableAt(key);
    if (record != nullptr)
        UseName(*record, name);
}

void CSymbolTable::RemoveAt(const ExpressionKey& key) {
    RemovePendingKey(key);
    EraseFirstWithKey(finished_, key);
    // The users index stores keys and not single records, so forgetting must happen while the
    // records are still there to give their names. Only one record is then removed, and noting the
    // key again restores the names used by any others that share it.
    ForgetUsesAt(key);
    RemoveFirstAt(key);
    NoteUsesAt(key);
}

// Tries the lists in a fixed order and stops at the first removal. Removing a result leaves the
// definition generation alone, while removing a definition raises it and invalidates the indexes
// of its list.
void CSymbolTable::RemoveFirstAt(const ExpressionKey& key) {
    if (EraseFirstIndexed(results_, resultPositions_, key) ||
        EraseFirstIndexed(autoResults_, autoResultPositions_, key))
        return;
    if (EraseFirstKeyed(variables_, variableKeys_, key)) {
        VariablesChanged();
        return;
    }
    if (EraseFirstKeyed(functions_, functionKeys_, key)) {
        FunctionsChanged();
        return;
    }
    RemoveUnitDefinition(key);
}

bool CSymbolTable::AddUserUnit(const FormulaWindowRef& window, std::int32_t formulaKey,
                               std::int32_t nodeId, ParserString name, std::u16string firstAlias,
                               const ParserString& category, ParserString body) {
    CVariableExpression unit = CVariableExpression::UserUnit(
        window, formulaKey, nodeId, EXPRESSION_USER_UNIT, NUMBER_TYPE_NONE, std::move(name),
        std::move(firstAlias), category, std::move(body));
    std::int32_t position = 0;
    // Only whether the window still holds the formula matters here; the position itself is not
    // used. The test comes before the first change, so a refusal leaves the table as it was.
    if (!window.GetFormulaIndex(formulaKey, position))
        return false;
    const ExpressionKey key{formulaKey, nodeId};
    EraseFirstWithKey(finished_, key);
    RemoveUnitDefinition(key);
    // Other user units may have values derived from the unit being replaced, so they are emptied
    // and must be worked out again.
    ClearUserUnitValueCaches();
    InsertUnitDefinition(category.GetText(), std::move(unit));
    // Needed even after the removal above, which clears these caches only if it found an old unit.
    // A unit that is new must also make the cached forms be searched again.
    ClearUnitFormCaches();
    return true;
}

// Does nothing, and leaves the definition generation as it is, when the key has no unit. Otherwise
// it wraps its own removal in forgetting and noting the uses, so it can be called directly as well
// as from RemoveAt.
void CSymbolTable::RemoveUnitDefinition(const ExpressionKey& key) {
    if (FindUnitAt(key) == nullptr)
        return;
    ForgetUsesAt(key);
    for (auto& [category, list] : units_) {
        // A list that becomes empty keeps its entry in units_, so the list pointers held in
        // unitLists_ for other keys stay valid.
        if (EraseFirstWithKey(list, key)) {
            UnitsChanged();
            ClearUnitFormCaches();
            break;
        }
    }
    // The noted places are dropped only when the last unit of the key is gone; until then
    // FindUnitAt needs them to reach the remaining ones.
    if (FindUnitAt(key) == nullptr)
        unitLists_.erase(KeyIndex::Pack(key));
    NoteUsesAt(key);
}

void CSymbolTable::RemoveBinding(const ExpressionKey& key, std::u16string_view name) {
    auto it = std::find_if(bindings_.begin(), bindings_.end(), [&](const CVariableExpression& b) {
        return b.GetKey() == key && b.HasName(name);
    });
    if (it != bindings_.end()) {
        // The record is moved out before the erase destroys it. There is one spare, so each
        // removal replaces the one kept before.
        spareBinding_ = std::move(*it);
        bindings_.erase(it);
    }
}

void CSymbolTable::ClearUnitFormCaches() {
    realUnitForms_.clear();
    integerUnitForms_.clear();
    rationalUnitForms_.clear();
    complexUnitForms_.clear();
}

void CSymbolTable::ClearUserUnitValueCaches() {
    NoteDefinitionsChanged();
    for (auto& [category, list] : units_) {
        for (CVariableExpression& unit : list) {
            // Units of include files come before every document unit and
            // cannot be made of one; the single formula's can.
            const std::int32_t formulaKey = unit.GetKey().formulaKey;
            if ((formulaKey != -1 && formulaKey < kFirstNonDocumentFormulaKey) ||
                formulaKey == kSingleFormulaKey)
                unit.ClearValueCaches();
        }
    }
}

// The announced formulas survive, so a key submitted afterwards for one of them is runnable at
// once.
void CSymbolTable::RemoveAllButBuiltins() {
    results_.clear();
    resultPositions_.Clear();
    autoResults_.clear();
    autoResultPositions_.Clear();
    pending_.clear();
    pendingPositions_.Clear();
    runnable_.clear();
    std::erase_if(variables_, [](const CVariableExpression& v) {
        return v.GetKind() != EXPRESSION_BUILTIN_CONSTANT && v.GetKind() != EXPRESSION_BUILTIN_UNIT;
    });
    std::erase_if(functions_, [](const CFunctionExpression& f) {
        return f.GetKind() != EXPRESSION_BUILTIN_FUNCTION &&
               f.GetKind() != EXPRESSION_BUILTIN_CONSTANT;
    });
    // Every user unit goes, and lists emptied with them: RebuildUses below
    // notes the places of those left.
    unitLists_.clear();
    for (auto it = units_.begin(); it != units_.end();) {
        std::erase_if(it->second, [](const CVariableExpression& u) {
            return u.GetKind() != EXPRESSION_BUILTIN_CONSTANT &&
                   u.GetKind() != EXPRESSION_BUILTIN_UNIT;
        });
        // Erasing from a map invalidates only the erased entry's iterator, so the loop goes on
        // from the one erase returns. A category that still has a built-in unit stays.
        it = it->second.empty() ? units_.erase(it) : std::next(it);
    }
    FunctionsChanged();
    VariablesChanged();
    UnitsChanged();
    ClearUnitFormCaches();
    RebuildUses();
    bindings_.clear();
    spareBinding_.reset();
}

// A queued key holds a formula and a node but no window. The results are therefore removed first,
// and their keys are collected to tell which pending and runnable entries go with them.
void CSymbolTable::RemoveAllOf(const FormulaWindowRef& window,
                               std::vector<std::pair<std::u16string, bool>>& defined) {
    const auto ofWindow = [&](const ParserExpression& record) {
        return !IsBuiltinKind(record.GetKind()) && record.GetWindow() == window;
    };
    std::set<ExpressionKey> queued;
    const auto results = [&](auto& list, KeyPositions& positions) {
        std::erase_if(list, [&](const ParserExpression& record) {
            if (!ofWindow(record))
                return false;
            queued.insert(record.GetKey());
            return true;
        });
        // Any number of records may have gone, so the index is marked as out of date as a whole
        // and not told of each erasure.
        positions.Invalidate();
    };
    results(results_, resultPositions_);
    results(autoResults_, autoResultPositions_);
    const auto unqueued = [&](const ExpressionKey& key) { return queued.contains(key); };
    std::erase_if(pending_, unqueued);
    pendingPositions_.Invalidate();
    std::erase_if(runnable_, unqueued);
    std::erase_if(finished_, ofWindow);
    const auto definitions = [&](auto& list, bool function) {
        return std::erase_if(list, [&](const auto& record) {
            if (!ofWindow(record))
                return false;
            // The name is copied while the record still exists. Variables and units are both
            // appended with false, functions with true.
            defined.emplace_back(record.GetNameText(), function);
            return true;
        });
    };
    // Invalidated only when something was removed, so closing a window without definitions does
    // not raise the generation and discard work that still holds.
    if (definitions(variables_, false) > 0)
        VariablesChanged();
    if (definitions(functions_, true) > 0)
        FunctionsChanged();
    std::size_t units = 0;
    for (auto& [category, list] : units_)
        units += definitions(list, false);
    if (units > 0) {
        UnitsChanged();
        ClearUnitFormCaches();
    }
    std::erase_if(bindings_, ofWindow);
    if (spareBinding_ && ofWindow(*spareBinding_))
        spareBinding_.reset();
    RebuildUses();
}

// --- Bindings

template <typename Number>
void CSymbolTable::Bind(const FormulaWindowRef& window, NumberType numberType,
                        std::int32_t formulaKey, std::int32_t nodeId, std::u16string_view name,
                        const Number& value, std::int32_t precision) {
    const ExpressionKey key{formulaKey, nodeId};
    // The spare is taken only when everything but the value agrees and no live binding has this
    // key and name. Without that last test the push below would leave two bindings for one name.
    if (spareBinding_ && spareBinding_->GetKey() == key && spareBinding_->HasName(name) &&
        spareBinding_->GetNumberType() == numberType && spareBinding_->GetWindow() == window &&
        FindBinding(key, name) == nullptr) {
        spareBinding_->ReplaceValue(precision, value);
        bindings_.push_back(std::move(*spareBinding_));
        // A moved-from optional still counts as filled, so it is emptied explicitly to keep the
        // hollow record from being compared at the next binding.
        spareBinding_.reset();
        return;
    }
    CVariableExpression binding =
        CVariableExpression::Binding(window, numberType, formulaKey, nodeId, std::u16string(name));
    // The setter is chosen at compile time from the type of the value; what is left for the last
    // branch is Complex.
    if constexpr (std::is_same_v<Number, Real>)
        binding.SetRealValue(precision, value);
    else if constexpr (std::is_same_v<Number, Integer>)
        binding.SetIntegerValue(precision, value);
    else if constexpr (std::is_same_v<Number, Rational>)
        binding.SetRationalValue(precision, value);
    else
        binding.SetComplexValue(precision, value);
    // Overwriting in place keeps one record per key and name: binding x to 3 and then to 5 leaves
    // a single record with 5.
    if (CVariableExpression* existing = FindBinding(key, name))
        *existing = std::move(binding);
    else
        bindings_.push_back(std::move(binding));
}

void CSymbolTable::BindReal(const FormulaWindowRef& window, std::int32_t formulaKey,
                            std::int32_t nodeId, std::u16string_view name, const Real& value) {
    Bind(window, NUMBER_TYPE_REAL, formulaKey, nodeId, name, value, value.GetPrecisionDigits());
}

void CSymbolTable::BindInteger(const FormulaWindowRef& window, std::int32_t formulaKey,
                               std::int32_t nodeId, std::u16string_view name,
                               const Integer& value) {
    Bind(window, NUMBER_TYPE_INTEGER, formulaKey, nodeId, name, value, 0);
}

void CSymbolTable::BindRational(const FormulaWindowRef& window, std::int32_t formulaKey,
                                std::int32_t nodeId, std::u16string_view name,
                                const Rational& value) {
    Bind(window, NUMBER_TYPE_RATIONAL, formulaKey, nodeId, name, value, 0);
}

void CSymbolTable::BindComplex(const FormulaWindowRef& window, std::int32_t formulaKey,
                               std::int32_t nodeId, std::u16string_view name,
                               const Complex& value) {
    Bind(window, NUMBER_TYPE_COMPLEX, formulaKey, nodeId, name, value, value.GetPrecisionDigits());
}

// --- Built-ins

void CSymbolTable::RegisterFunction(const FormulaWindowRef& window, std::u16string name,
                                    NumberType numberType, std::int32_t signatureTag,
                                    FunctionCallback callback, FastChange fastChange,
                                    Condition condition, PartsRule partsRule, SeriesRule series) {
    CFunctionExpression function =
        CFunctionExpression::Builtin(window, numberType, std::move(name), signatureTag,
                                     std::move(callback), fastChange, condition, partsRule, series);
    // The name was moved into the new record, so the twin is looked up by the record's own text.
    // An overwritten twin keeps its position in the list, and with it the index that GetFunction
    // takes.
    if (CFunctionExpression* twin = FindBuiltinFunction(function.GetNameText(), numberType))
        *twin = std::move(function);
    else
        functions_.push_back(std::move(function));
    FunctionsChanged();
}

void CSymbolTable::RegisterConstant(const FormulaWindowRef& window, std::u16string name,
                                    NumberType numberType, ValueGetter getter) {
    CVariableExpression constant = CVariableExpression::BuiltinConstant(
        window, numberType, std::move(name), ParserString(), std::move(getter));
    if (CVariableExpression* twin = FindBuiltinConstant(constant.GetNameText(), numberType))
        *twin = std::move(constant);
    else
        variables_.push_back(std::move(constant));
    VariablesChanged();
}

void CSymbolTable::RegisterUnit(const FormulaWindowRef& window, std::u16string name,
                                NumberType numberType, ValueGetter getter) {
    // The first registration creates the category's entry. No twin is looked for, so registering a
    // name twice files two units, in order of registration.
    units_[builtinCategory_].push_back(CVariableExpression::BuiltinUnit(
        window, numberType, EXPRESSION_BUILTIN_UNIT, builtinCategory_, std::move(name),
        ParserString(), std::move(getter)));
    UnitsChanged();
    ClearUnitFormCaches();
}

// --- Listing

CFunctionExpression& CSymbolTable::GetFunction(std::int32_t index) {
    return functions_.at(static_cast<std::size_t>(index));
}

CVariableExpression& CSymbolTable::GetVariable(std::int32_t index) {
    return variables_.at(static_cast<std::size_t>(index));
}

std::u16string CSymbolTable::GetUnitName(std::int32_t index) const {
    if (index < 0 || index >= GetUnitNameCount())
        return {};
    // A map has no random access, so this steps through the categories from the start, and its
    // cost grows with the index.
    return std::next(units_.begin(), index)->first;
}

}  // namespace tq
