// The compiled form of an exact expression and the forms kept by text (see
// CompiledForm.h).

#include "engine/CompiledForm.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "numbers/Integer.h"
#include "numbers/Rational.h"

namespace tq {

template <typename Number>
void CompiledForm<Number>::Literal(Number value) {
    steps_.push_back({Operation::Literal, static_cast<std::int32_t>(literals_.size())});
    literals_.push_back(std::move(value));
    deepest_ = std::max(deepest_, ++depth_);
}

template <typename Number>
void CompiledForm<Number>::Apply(Operation operation) {
    assert(operation != Operation::Literal);
    assert(depth_ >= (operation == Operation::Negate ? 1U : 2U));
    steps_.push_back({operation, -1});
    if (operation != Operation::Negate)
        --depth_;
}

template <typename Number>
CompiledForm<Number>* CompiledForms<Number>::Find(std::u16string_view text, Notation notation) {
    for (Entry& entry : entries_) {
        if (entry.notation == notation && entry.text == text)
            return &entry.form;
    }
    return nullptr;
}

template <typename Number>
CompiledForm<Number>& CompiledForms<Number>::Keep(std::u16string text, Notation notation,
                                                  CompiledForm<Number> form) {
    Entry entry{std::move(text), notation, std::move(form)};
    if (entries_.size() < kKept) {
        entries_.push_back(std::move(entry));
        return entries_.back().form;
    }
    Entry& replaced = entries_[next_];
    next_ = (next_ + 1) % kKept;
    replaced = std::move(entry);
    return replaced.form;
}

template class CompiledForm<Integer>;
template class CompiledForm<Rational>;
template class CompiledForms<Integer>;
template class CompiledForms<Rational>;

}  // namespace tq
