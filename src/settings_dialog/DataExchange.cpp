/*
 * Carries values between a page's controls and the variables passed in, one call per control, in
 * the direction fixed at construction. Every call looks its control up through Find, which yields
 * null once Integer has refused a text and so turns the remaining calls into no-ops. Values moved
 * before the refusal stay moved, so the order of a page's calls decides which fields are updated.
 */
#include "settings_dialog/DataExchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "controls/DialogTemplate.h"

namespace tq {

// For example, " 12 " gives 12, while "1e3" and "3000000000" give nothing.
std::optional<std::int32_t> ParseWholeNumber(const std::u16string& text) {
    bool whole = false;
    const int value = QString::fromStdU16String(text).trimmed().toInt(&whole, 10);
    if (!whole)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A text is taken whole or not at all: "7x" gives 0, not 7.
std::int32_t DecimalValue(const std::u16string& text) {
    return ParseWholeNumber(text).value_or(0);
}

template <typename Control>
Control* DataExchange::Find(std::int32_t ctrlId) const {
    // After a refused text nothing more moves, so the refused field and the
    // ones after it keep their values.
    if (failed_)
        return nullptr;
    return &FindControl<Control>(root_, templateId_, ctrlId);
}

void DataExchange::Check(std::int32_t ctrlId, std::int32_t& value) {
    auto* box = Find<QAbstractButton>(ctrlId);
    if (!box)
        return;
    if (Saving())
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

// Goes through a plain copy to reuse the overload above. The copy is written back in both
// directions, and is unchanged when filling controls or after a refusal.
void DataExchange::Check(std::int32_t ctrlId, AtomicInt32& value) {
    std::int32_t plain = value;
    Check(ctrlId, plain);
    value = plain;
}

void DataExchange::Text(std::int32_t ctrlId, std::u16string& value) {
    auto* edit = Find<QLineEdit>(ctrlId);
    if (!edit)
        return;
    if (Saving())
        value = edit->text().toStdU16String();
    else
        edit->setText(QString::fromStdU16String(value));
}

void DataExchange::Integer(std::int32_t ctrlId, std::int32_t& value) {
    auto* edit = Find<QLineEdit>(ctrlId);
    if (!edit)
        return;
    if (!Saving()) {
        edit->setText(QString::number(value));
        return;
    }
    if (const auto number = ParseWholeNumber(edit->text().toStdU16String()))
        value = *number;
    else
        failed_ = edit;
}

void DataExchange::ComboIndex(std::int32_t ctrlId, std::int32_t& index) {
    auto* combo = Find<QComboBox>(ctrlId);
    if (!combo)
        return;
    if (!Saving()) {
        // The list must be filled before this runs: with a count of 0 every index selects nothing.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        return;
    }
    if (combo->currentIndex() >= 0)
        index = combo->currentIndex();
}

}  // namespace tq
