#pragma once
// Moves option values between a page's controls (found by id in its
// template) and the fields they show: check boxes, integers written as text,
// texts and combo-box indexes. Reading from the controls stops at the first
// text that is no whole number, which keeps its field's value.

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/AtomicInt32.h"

namespace tq {

// The whole number a text holds (spaces around it allowed), or nothing for
// an empty text, letters, an exponent or a number beyond 32 bits.
std::optional<std::int32_t> ParseWholeNumber(const std::u16string& text);

// The decimal value of a text buffer: its whole number, else 0, which every
// range of the pages refuses.
std::int32_t DecimalValue(const std::u16string& text);

class DataExchange {
public:
    enum class Direction : std::uint8_t { kToControls, kFromControls };

    // `root` holds the controls of template `templateId`.
    DataExchange(Direction direction, const QWidget& root, std::int32_t templateId)
        : direction_(direction), root_(root), templateId_(templateId) {}

    bool Saving() const { return direction_ == Direction::kFromControls; }

    // Check box or radio button: 1 checked, 0 not.
    void Check(std::int32_t ctrlId, std::int32_t& value);
    void Check(std::int32_t ctrlId, AtomicInt32& value);
    // Line edit.
    void Text(std::int32_t ctrlId, std::u16string& value);
    // Line edit holding a whole number.
    void Integer(std::int32_t ctrlId, std::int32_t& value);
    // Combo box: the list index; a stored index outside the list selects
    // nothing, and nothing selected keeps the field.
    void ComboIndex(std::int32_t ctrlId, std::int32_t& index);

    // The control whose text was no whole number; null while none was.
    QWidget* FailedControl() const { return failed_; }

private:
    template <typename Control>
    Control* Find(std::int32_t ctrlId) const;

    Direction direction_;
    const QWidget& root_;
    std::int32_t templateId_;
    QWidget* failed_ = nullptr;
};

}  // namespace tq
