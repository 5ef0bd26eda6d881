#pragma once
// An exact expression's text read once: its literals read and its
// operations in the order the grammar applies them, run again for every
// evaluation of the same text. Each step is the operator the grammar
// applies, in its in-place form, so a value is the grammar's own; a failure
// is thrown as the operator throws it, and the caller lets the grammar
// report it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numbers/Notation.h"

namespace tq {

template <typename Number>
class CompiledForm {
public:
    enum class Operation : std::uint8_t { Literal, Negate, Add, Subtract, Multiply, Divide };

    // Steps in postfix order: a literal pushes its value, a sign takes the
    // last value, the others the last two (a literal right operand read in
    // place, never pushed).
    void Literal(Number value);
    void Apply(Operation operation);

    // The value; before each step `breakTest` may throw to stop it.
    template <typename BreakTest>
    Number Run(const BreakTest& breakTest);

private:
    struct Step {
        Operation operation = Operation::Literal;
        // The literal pushed, or an operation's right operand; -1 for none.
        std::int32_t literal = -1;
    };
    // The right operand of a binary step.
    const Number& RightOperand(const Step& step, std::size_t& top) const {
        if (step.literal >= 0)
            return literals_[static_cast<std::size_t>(step.literal)];
        return stack_[--top];
    }
    std::vector<Step> steps_;
    std::vector<Number> literals_;
    // The values between steps, kept from one run to the next.
    std::vector<Number> stack_;
    std::size_t depth_ = 0;
    std::size_t deepest_ = 0;
};

// The forms of the texts met most recently, per notation (which reads an
// Integer's digits), and the texts found to have none.
template <typename Number>
class CompiledForms {
public:
    static constexpr std::size_t kKept = 16;

    // The text's entry: its form, or null where it has none.
    struct Found {
        CompiledForm<Number>* form = nullptr;
    };
    std::optional<Found> Find(std::u16string_view text, Notation notation);
    // Keeps the text's form, or that it has none; gives the form kept.
    CompiledForm<Number>* Keep(std::u16string text, Notation notation,
                               std::optional<CompiledForm<Number>> form);

private:
    struct Entry {
        std::u16string text;
        Notation notation = kNotationDecimal;
        std::optional<CompiledForm<Number>> form;
    };
    std::vector<Entry> entries_;
    // The entry replaced next once all are taken.
    std::size_t next_ = 0;
};

template <typename Number>
template <typename BreakTest>
Number CompiledForm<Number>::Run(const BreakTest& breakTest) {
    if (stack_.size() < deepest_)
        stack_.resize(deepest_);
    std::size_t top = 0;
    for (const Step& step : steps_) {
        breakTest();
        switch (step.operation) {
            case Operation::Literal:
                stack_[top++] = literals_[static_cast<std::size_t>(step.literal)];
                break;
            case Operation::Negate:
                stack_[top - 1] = -stack_[top - 1];
                break;
            case Operation::Add: {
                const Number& y = RightOperand(step, top);
                stack_[top - 1] += y;
                break;
            }
            case Operation::Subtract: {
                const Number& y = RightOperand(step, top);
                stack_[top - 1] -= y;
                break;
            }
            case Operation::Multiply: {
                const Number& y = RightOperand(step, top);
                stack_[top - 1] *= y;
                break;
            }
            case Operation::Divide: {
                const Number& y = RightOperand(step, top);
                stack_[top - 1] /= y;
                break;
            }
        }
    }
    return std::move(stack_[0]);
}

}  // namespace tq
