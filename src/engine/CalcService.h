#pragma once
// The calculation engine as the formula model and the windows see it (GUI
// thread): work to submit, withdraw or cancel, definitions to file or
// remove, what a name is, and copies of the engine's records. Each call
// takes the engine's locks itself and leaves them before it returns; nothing
// here hands out a lock or a reference into the engine's tables.
// CCalcEngine implements it; a CalcServiceRef holds the shared engine.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/EngineMessages.h"
#include "engine/UnitFormSource.h"
#include "numbers/ExpressionKey.h"

namespace tq {

class AutoExpression;
class CFunctionExpression;
class CVariableExpression;
class Complex;
class FormulaWindowRef;
class Integer;
class ParserExpression;
class Rational;
class Real;

class CalcService {
public:
    // The most significant digits a Real or Complex result may ask for;
    // beyond it the result fails with kPrecisionTooLarge.
    static constexpr std::int32_t kMaxResultPrecision = 10000;

    // --- Work.
    // Files a copy (a fixed-type or an automatic result) with its key pending
    // and posts WM_FORMULA_RESULT (0). A running evaluation of the same key,
    // or of a definition the expression uses, is broken first.
    virtual void Submit(const ParserExpression& expression) = 0;
    // While true, submissions and definitions are a document being filed,
    // not typing: they do not start the wait for typing to settle over, so
    // the results already asked for are not held back until the last
    // formula is filed. The engine's fakes need not care.
    virtual void SetFilingDocument(bool filing) { static_cast<void>(filing); }
    // Only expressions of announced formulas are evaluated.
    virtual void AnnounceFormulas(const std::vector<std::int32_t>& formulaKeys) = 0;
    // Withdraws the result filed under the key, breaking its evaluation when
    // it runs. Posts nothing.
    virtual void RemoveExpression(const ExpressionKey& key) = 0;
    // Every pending expression ends with the cancel error; a running one is
    // broken.
    virtual void CancelAll() = 0;
    // CancelAll, then everything but the built-ins goes, the copies of
    // failed evaluations and the announced formulas with it; the started
    // notices are forgotten without their finished messages.
    virtual void Reset() = 0;
    // Every record the window's formulas filed goes at once, their names out
    // of the catalogue, with no recalculation asked: the window is closing,
    // and its formulas then withdraw nothing one by one. The engine's fakes
    // need not care.
    virtual void ForgetWindow(const FormulaWindowRef& window) { static_cast<void>(window); }

    // --- Definitions.
    // Files an assignment (kind 7) or unit definition (kind 8) under the
    // name its head gives. Head errors are stored on the definition.
    virtual void DefineSymbol(const ParserExpression& head,
                              const CVariableExpression& definition) = 0;
    // Removes the function, variable or unit defined at the key, asks the
    // windows of its users to calculate again (when `recalculate`) and takes
    // its name out of the catalogue and the suggestions. Never waits.
    virtual void RemoveDefinition(const ExpressionKey& key, bool recalculate) = 0;
    // Files 1 x itself for every Real built-in unit at the default
    // precisions where no value is filed yet.
    virtual void RecomputeBuiltinUnits() = 0;
    // The worker values the user units as a Real result at the settings'
    // precision would, so that unit lists offer them before anything is
    // calculated, then posts WM_UNITS_VALUED to the owner's window. Never
    // waits; CancelAll drops a request not yet taken and breaks a running one.
    virtual void ValueUserUnits() = 0;

    // A name the users defined, with the suggestion group it is offered in.
    struct UserSymbol {
        std::u16string name;
        std::int32_t group = 0;
        bool operator==(const UserSymbol&) const = default;
    };
    // The user variables and units (group 10) and functions (group 9) the
    // table holds, in that order; what a window withdraws from its
    // suggestions before the engine forgets them.
    virtual std::vector<UserSymbol> ListUserSymbols() = 0;

    // --- What a name is, seen from a formula position.
    virtual bool IsFunctionName(std::u16string_view name, std::int32_t position) = 0;
    virtual bool IsVariableName(std::u16string_view name, std::int32_t position) = 0;
    virtual bool IsUnitName(std::u16string_view name, std::int32_t position) = 0;

    // --- Copies of the engine's records; false when there is none.
    virtual std::int32_t GetPendingCount() = 0;
    // Whether some result of the formula is done (a value or an error).
    virtual bool HasResult(std::int32_t formulaKey) = 0;
    // A result with its value caches, measure and error: all its display needs.
    virtual bool GetResult(const ExpressionKey& key, ParserExpression& out) = 0;
    virtual bool GetAutoResult(const ExpressionKey& key, AutoExpression& out) = 0;
    // The last expression evaluated under the key, whatever its kind.
    virtual bool GetLastResult(const ExpressionKey& key, ParserExpression& out) = 0;
    virtual bool GetVariableDefinition(const ExpressionKey& key, CVariableExpression& out) = 0;
    virtual bool GetUnitDefinition(const ExpressionKey& key, CVariableExpression& out) = 0;
    virtual bool GetFunctionDefinition(const ExpressionKey& key, CFunctionExpression& out) = 0;
    // The first built-in unit of that name, of any number type.
    virtual bool FindBuiltinUnit(std::u16string_view name, CVariableExpression& out) = 0;
    // Appends the variables, functions and units the formula defines, in
    // that order.
    virtual void GetDefinitionsOfFormula(std::int32_t formulaKey,
                                         std::vector<std::unique_ptr<ParserExpression>>& out) = 0;
    // The keys under which the window's formulas have results or
    // definitions filed, each once, in no set order: what a check that the
    // engine keeps nothing of removed nodes compares with the document.
    virtual std::vector<ExpressionKey> ListKeysOf(const FormulaWindowRef& window) = 0;

    // --- The unit forms of the engine's symbol table for one number type
    // (Real, Integer, Rational or Complex).
    template <typename Number>
    std::unique_ptr<UnitFormSource<Number>> MakeUnitFormSource() {
        return MakeUnitFormSourceOf(std::type_identity<Number>{});
    }

    // SetFilingDocument(true) for a scope.
    class FilingScope {
    public:
        explicit FilingScope(CalcService& engine) : engine_(engine) {
            engine_.SetFilingDocument(true);
        }
        ~FilingScope() { engine_.SetFilingDocument(false); }
        FilingScope(const FilingScope&) = delete;
        FilingScope& operator=(const FilingScope&) = delete;

    private:
        CalcService& engine_;
    };

protected:
    CalcService() = default;
    ~CalcService() = default;
    CalcService(const CalcService&) = delete;
    CalcService& operator=(const CalcService&) = delete;

    virtual std::unique_ptr<UnitFormSource<Real>> MakeUnitFormSourceOf(
        std::type_identity<Real>) = 0;
    virtual std::unique_ptr<UnitFormSource<Integer>> MakeUnitFormSourceOf(
        std::type_identity<Integer>) = 0;
    virtual std::unique_ptr<UnitFormSource<Rational>> MakeUnitFormSourceOf(
        std::type_identity<Rational>) = 0;
    virtual std::unique_ptr<UnitFormSource<Complex>> MakeUnitFormSourceOf(
        std::type_identity<Complex>) = 0;
};

}  // namespace tq
