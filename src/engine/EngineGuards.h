#pragma once
// Scoped changes of the engine's evaluation state that every way out of a
// rule undoes: the nesting depth and the working precision.

#include "engine/CCalcEngine.h"
#include "numbers/ErrorCodes.h"

namespace tq {

// Counts one level of brackets, signs or calls for its scope.
class CCalcEngine::NestingGuard {
public:
    explicit NestingGuard(CCalcEngine& engine) : engine_(engine) {
        if (engine_.depth_ >= kMaxNestingDepth)
            throw SyntaxError(err::kNestingTooDeep);
        ++engine_.depth_;
    }
    ~NestingGuard() { --engine_.depth_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    CCalcEngine& engine_;
};

// Sets the working precision for its scope and puts the old one back on
// every way out.
class CCalcEngine::WorkingPrecisionGuard {
public:
    WorkingPrecisionGuard(CCalcEngine& engine, std::int32_t digits)
        : engine_(engine), saved_(engine.working_), savedBits_(engine.workingBits_) {
        engine_.SetWorkingPrecision(digits);
    }
    ~WorkingPrecisionGuard() { Restore(); }
    void Restore() {
        engine_.working_ = saved_;
        engine_.workingBits_ = savedBits_;
    }
    WorkingPrecisionGuard(const WorkingPrecisionGuard&) = delete;
    WorkingPrecisionGuard& operator=(const WorkingPrecisionGuard&) = delete;

private:
    CCalcEngine& engine_;
    std::int32_t saved_;
    std::int32_t savedBits_;
};

}  // namespace tq
