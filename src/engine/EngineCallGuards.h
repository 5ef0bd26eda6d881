#pragma once
// Scoped state of the calls of definitions and built-ins: the count of those
// that hold the messages back, the depth of definitions evaluated inside one
// another, and the terms' magnitudes a built-in's arguments leave.

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/Evaluation.h"
#include "numbers/ErrorCodes.h"

namespace tq {

// While any sum, product or integral runs, the messages wait; nesting is
// counted, so an inner one ending does not let them go. Integrals are also
// counted apart.
class Evaluation::PostingHold {
public:
    enum class Holder : std::uint8_t { Loop, Integral };
    explicit PostingHold(Evaluation& evaluation, Holder holder = Holder::Loop)
        : evaluation_(evaluation), integral_(holder == Holder::Integral) {
        if (evaluation_.reading_.postingHolds++ == 0)
            evaluation_.engine_.SetPosting(false);
        if (integral_)
            ++evaluation_.reading_.integralHolds;
    }
    ~PostingHold() {
        if (integral_ && --evaluation_.reading_.integralHolds < 0)
            evaluation_.reading_.integralHolds = 0;
        if (--evaluation_.reading_.postingHolds <= 0) {
            evaluation_.reading_.postingHolds = 0;
            evaluation_.engine_.SetPosting(true);
        }
    }
    PostingHold(const PostingHold&) = delete;
    PostingHold& operator=(const PostingHold&) = delete;

private:
    Evaluation& evaluation_;
    bool integral_;
};

// One level of definitions evaluated inside one another; MathException 606
// past the bound.
class Evaluation::DefinitionDepthGuard {
public:
    explicit DefinitionDepthGuard(Evaluation& evaluation) : evaluation_(evaluation) {
        if (evaluation_.reading_.definitionDepth >= kMaxDefinitionDepth)
            throw MathException(err::kDefinitionsTooDeep);
        ++evaluation_.reading_.definitionDepth;
        evaluation_.peakDefinitionDepth_ =
            std::max(evaluation_.peakDefinitionDepth_, evaluation_.reading_.definitionDepth);
    }
    ~DefinitionDepthGuard() { --evaluation_.reading_.definitionDepth; }
    DefinitionDepthGuard(const DefinitionDepthGuard&) = delete;
    DefinitionDepthGuard& operator=(const DefinitionDepthGuard&) = delete;

private:
    Evaluation& evaluation_;
};

// The magnitudes of the terms added inside a built-in's arguments, kept
// apart from the caller's while they are read. A call that knows its
// condition passes on only what its value may have lost to them: the terms
// of a large argument did not cancel into the tiny csc of it. Otherwise, or
// on a failure, they pass on as they are.
class Evaluation::ArgumentMagnitudes {
public:
    explicit ArgumentMagnitudes(Evaluation& evaluation)
        : evaluation_(evaluation), largest_(evaluation.pass_.largest), saw_(evaluation.pass_.saw) {
        evaluation_.pass_.saw = {false, false};
    }
    ~ArgumentMagnitudes() {
        if (carried_)
            return;
        if (NoneAdded())
            PutBack();
        else
            CarryTops(0, 0, false, 0);
    }
    ArgumentMagnitudes(const ArgumentMagnitudes&) = delete;
    ArgumentMagnitudes& operator=(const ArgumentMagnitudes&) = delete;
    // The value of arguments whose largest part is `argument` (of two, the
    // smaller one's); `condition` bounds how far their relative error
    // reaches the value's, +infinity where none is known.
    template <typename Number>
    void Carry(const Number& argument, const Number& value, long double condition);
    template <typename Number>
    void Carry(const Number& a, const Number& b, const Number& value, long double condition);

private:
    // Whether the arguments added no terms: most do not.
    bool NoneAdded() const { return !evaluation_.pass_.saw[0] && !evaluation_.pass_.saw[1]; }
    // Where nothing was added the caller's magnitudes are as they were.
    void PutBack() {
        evaluation_.pass_.saw = saw_;
        carried_ = true;
    }
    void CarryTops(std::int64_t argumentTop, std::int64_t valueTop, bool known,
                   long double condition);

    Evaluation& evaluation_;
    std::array<std::int64_t, 2> largest_;
    std::array<bool, 2> saw_;
    bool carried_ = false;
};

// The variable of one sum, product or integral for the reading of its body.
class Evaluation::LoopVariableScope {
public:
    LoopVariableScope(Evaluation& evaluation, const std::u16string& name)
        : evaluation_(evaluation) {
        evaluation_.loopVariables_.push_back({evaluation_.Current().GetKey(), name, false});
    }
    ~LoopVariableScope() { evaluation_.loopVariables_.pop_back(); }
    LoopVariableScope(const LoopVariableScope&) = delete;
    LoopVariableScope& operator=(const LoopVariableScope&) = delete;

private:
    Evaluation& evaluation_;
};

}  // namespace tq
