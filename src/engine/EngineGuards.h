#pragma once
// Scoped changes of the evaluation's state that every way out of a rule
// undoes: the nesting depth, the working precision, the notation and the
// checking pass of a text that is only read.

#include <algorithm>

#include <mpfr.h>

#include "engine/ArgumentExactness.h"
#include "engine/Evaluation.h"
#include "numbers/ErrorCodes.h"

namespace tq {

// Counts one level of brackets, signs or calls for its scope.
class Evaluation::NestingGuard {
public:
    explicit NestingGuard(Evaluation& evaluation) : evaluation_(evaluation) {
        if (evaluation_.pass_.depth >= kMaxNestingDepth)
            throw SyntaxError(err::kNestingTooDeep);
        ++evaluation_.pass_.depth;
        evaluation_.peakDepth_ = std::max(evaluation_.peakDepth_, evaluation_.pass_.depth);
    }
    ~NestingGuard() { --evaluation_.pass_.depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    Evaluation& evaluation_;
};

// Sets the working precision for its scope and puts the old one back on
// every way out.
class Evaluation::WorkingPrecisionGuard {
public:
    WorkingPrecisionGuard(Evaluation& evaluation, std::int32_t digits)
        : evaluation_(evaluation),
          saved_(evaluation.working_),
          savedBits_(evaluation.workingBits_) {
        evaluation_.SetWorkingPrecision(digits);
    }
    ~WorkingPrecisionGuard() { Restore(); }
    void Restore() {
        evaluation_.working_ = saved_;
        evaluation_.workingBits_ = savedBits_;
    }
    WorkingPrecisionGuard(const WorkingPrecisionGuard&) = delete;
    WorkingPrecisionGuard& operator=(const WorkingPrecisionGuard&) = delete;

private:
    Evaluation& evaluation_;
    std::int32_t saved_;
    std::int32_t savedBits_;
};

// Reads numbers in the given notation for its scope.
class Evaluation::NotationGuard {
public:
    NotationGuard(Evaluation& evaluation, Notation notation)
        : evaluation_(evaluation), saved_(evaluation.notation_) {
        evaluation_.notation_ = notation;
    }
    ~NotationGuard() { evaluation_.notation_ = saved_; }
    NotationGuard(const NotationGuard&) = delete;
    NotationGuard& operator=(const NotationGuard&) = delete;

private:
    Evaluation& evaluation_;
    Notation saved_;
};

// Reads a text of the computing pass without computing it: the checking
// pass's flag for its scope, and the guard digits the reading adds undone.
class Evaluation::CheckingGuard {
public:
    explicit CheckingGuard(Evaluation& evaluation)
        : evaluation_(evaluation),
          savedComputing_(evaluation.pass_.computing),
          savedGuardDigits_(evaluation.reading_.guardDigits) {
        evaluation_.pass_.computing = false;
    }
    ~CheckingGuard() {
        evaluation_.pass_.computing = savedComputing_;
        evaluation_.reading_.guardDigits = savedGuardDigits_;
    }
    CheckingGuard(const CheckingGuard&) = delete;
    CheckingGuard& operator=(const CheckingGuard&) = delete;

private:
    Evaluation& evaluation_;
    bool savedComputing_;
    std::int32_t savedGuardDigits_;
};

}  // namespace tq
