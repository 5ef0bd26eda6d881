#pragma once
// Scoped state of the calls of definitions and of the built-ins that bind a
// variable: the count of those that hold the messages back, and the depth of
// definitions evaluated inside one another.

#include "engine/CCalcEngine.h"
#include "numbers/ErrorCodes.h"

namespace tq {

// While any sum, product or integral runs, the messages wait; nesting is
// counted, so an inner one ending does not let them go.
class CCalcEngine::PostingHold {
public:
    explicit PostingHold(CCalcEngine& engine) : engine_(engine) {
        if (engine_.postingHolds_++ == 0)
            engine_.SetPosting(false);
    }
    ~PostingHold() {
        if (--engine_.postingHolds_ <= 0) {
            engine_.postingHolds_ = 0;
            engine_.SetPosting(true);
        }
    }
    PostingHold(const PostingHold&) = delete;
    PostingHold& operator=(const PostingHold&) = delete;

private:
    CCalcEngine& engine_;
};

// One level of definitions evaluated inside one another; MathException 606
// past the bound.
class CCalcEngine::DefinitionDepthGuard {
public:
    explicit DefinitionDepthGuard(CCalcEngine& engine) : engine_(engine) {
        if (engine_.definitionDepth_ >= kMaxDefinitionDepth)
            throw MathException(err::kDefinitionsTooDeep);
        ++engine_.definitionDepth_;
    }
    ~DefinitionDepthGuard() { --engine_.definitionDepth_; }
    DefinitionDepthGuard(const DefinitionDepthGuard&) = delete;
    DefinitionDepthGuard& operator=(const DefinitionDepthGuard&) = delete;

private:
    CCalcEngine& engine_;
};

}  // namespace tq
