// The compiled form of an exact expression and the forms kept by text (see
// CompiledForm.h).

#include "engine/CompiledForm.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "numbers/Integer.h"
#include "numbers/Rational.h"

namespace tq {

// depth_ follows how many values would be waiting at this point, and deepest_ its peak, from which
// Run sizes its stack.
template <typename Number>
void CompiledForm<Number>::Literal(Number value) {
    // The size before the push is the index the new literal will get.
    steps_.push_back({Operation::Literal, static_cast<std::int32_t>(literals_.size())});
    literals_.push_back(std::move(value));
    deepest_ = std::max(deepest_, ++depth_);
}

template <typename Number>
void CompiledForm<Number>::Apply(Operation operation) {
    assert(operation != Operation::Literal);
    assert(depth_ >= (operation == Operation::Negate ? 1U : 2U));
    if (operation == Operation::Negate) {
        steps_.push_back({operation, -1});
        return;
    }
    // Two values become one, whether or not the right one is folded into the step below.
    --depth_;
    // A literal just pushed is read in place as the right operand.
    if (steps_.back().operation == Operation::Literal) {
        // The step keeps its literal index: 2 - 3 becomes Literal 0, then Subtract with literal 1.
        // In 2 * -3 the Negate comes last, so nothing is folded.
        steps_.back().operation = operation;
        return;
    }
    steps_.push_back({operation, -1});
}

// An empty optional means the text is not kept; a Found with null means it is known to have no
// form. The pointer leads into entries_, so a later Keep can invalidate it.
template <typename Number>
auto CompiledForms<Number>::Find(std::u16string_view text, Notation notation)
    -> std::optional<Found> {
    for (Entry& entry : entries_) {
        if (entry.notation == notation && entry.text == text)
            return Found{entry.form ? &*entry.form : nullptr};
    }
    return std::nullopt;
}

template <typename Number>
CompiledForm<Number>* CompiledForms<Number>::Keep(std::u16string text, Notation notation,
                                                  std::optional<CompiledForm<Number>> form) {
    Entry entry{std::move(text), notation, std::move(form)};
    Entry* kept = nullptr;
    if (entries_.size() < kKept) {
        kept = &entries_.emplace_back(std::move(entry));
    } else {
        // Slots are reused in turn, whatever Find has read since: the 17th entry replaces slot 0.
        kept = &entries_[next_];
        next_ = (next_ + 1) % kKept;
        *kept = std::move(entry);
    }
    return kept->form ? &*kept->form : nullptr;
}

template class CompiledForm<Integer>;
template class CompiledForm<Rational>;
template class CompiledForms<Integer>;
template class CompiledForms<Rational>;

}  // namespace tq
