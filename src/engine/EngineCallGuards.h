#pragma once
// Scoped state of the calls of definitions and of the built-ins that bind a
// variable: the count of those that hold the messages back, and the depth of
// definitions evaluated inside one another.

#include <algorithm>

#include "engine/Evaluation.h"
#include "numbers/ErrorCodes.h"

namespace tq {

// While any sum, product or integral runs, the messages wait; nesting is
// counted, so an inner one ending does not let them go.
class Evaluation::PostingHold {
public:
    explicit PostingHold(Evaluation& evaluation) : evaluation_(evaluation) {
        if (evaluation_.postingHolds_++ == 0)
            evaluation_.engine_.SetPosting(false);
    }
    ~PostingHold() {
        if (--evaluation_.postingHolds_ <= 0) {
            evaluation_.postingHolds_ = 0;
            evaluation_.engine_.SetPosting(true);
        }
    }
    PostingHold(const PostingHold&) = delete;
    PostingHold& operator=(const PostingHold&) = delete;

private:
    Evaluation& evaluation_;
};

// One level of definitions evaluated inside one another; MathException 606
// past the bound.
class Evaluation::DefinitionDepthGuard {
public:
    explicit DefinitionDepthGuard(Evaluation& evaluation) : evaluation_(evaluation) {
        if (evaluation_.definitionDepth_ >= kMaxDefinitionDepth)
            throw MathException(err::kDefinitionsTooDeep);
        ++evaluation_.definitionDepth_;
        evaluation_.peakDefinitionDepth_ =
            std::max(evaluation_.peakDefinitionDepth_, evaluation_.definitionDepth_);
    }
    ~DefinitionDepthGuard() { --evaluation_.definitionDepth_; }
    DefinitionDepthGuard(const DefinitionDepthGuard&) = delete;
    DefinitionDepthGuard& operator=(const DefinitionDepthGuard&) = delete;

private:
    Evaluation& evaluation_;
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
