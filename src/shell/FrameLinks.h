#pragma once
// What the main frame asks of the parts that come with other windows: the
// settings dialog, the user-symbols bar and the unit-conversion bar. Each has
// a default that does nothing, so the frame works without them; tests give
// fakes.

#include <functional>
#include <optional>
#include <string>

#include "numbers/CoeffMeasure.h"
#include "numbers/Real.h"
#include "platform/WindowMessageTable.h"

namespace tq {

// To the main frame: the unit bar's conversion is to be inserted; 0, 0.
inline constexpr WindowMessageId WM_INSERT_UNIT_CONVERSION =
    MessageInRange(MessageRange::kShell, 0);

// Runs the settings dialog modally; it stores the edited values into the
// settings itself. True when it ended with OK.
class SettingsDialogService {
public:
    virtual ~SettingsDialogService() = default;
    virtual bool Run() = 0;
};

class UserSymbolsBarLink {
public:
    virtual ~UserSymbolsBarLink() = default;
    // The bar lists the symbols the engine knows now.
    virtual void Refresh() {}
};

// The frame's own: its user-symbols bar.
class UserSymbolsBarRefresh final : public UserSymbolsBarLink {
public:
    explicit UserSymbolsBarRefresh(std::function<void()> refresh) : refresh_(std::move(refresh)) {}
    void Refresh() override { refresh_(); }

private:
    std::function<void()> refresh_;
};

// The conversion the unit bar offers: both units and their categories' texts.
struct UnitConversionChoice {
    CoeffMeasure<Real> sourceUnit;
    std::u16string sourceCategory;
    CoeffMeasure<Real> targetUnit;
    std::u16string targetCategory;
};

class UnitConversionBarLink {
public:
    virtual ~UnitConversionBarLink() = default;
    // Nothing while the bar lacks either unit.
    virtual std::optional<UnitConversionChoice> GetConversion() { return std::nullopt; }
    // The bar's texts again, after the engine's units were recomputed.
    virtual void ResetTexts() {}
};

// The frame's own: its bar hands conversions over as they are chosen, so
// only its texts are reset through the link.
class UnitConversionBarTexts final : public UnitConversionBarLink {
public:
    explicit UnitConversionBarTexts(std::function<void()> reset) : reset_(std::move(reset)) {}
    void ResetTexts() override { reset_(); }

private:
    std::function<void()> reset_;
};

}  // namespace tq
