#pragma once
// A scope around one step whose own rounding is asked: MPFR's inexact flag
// is cleared for it and raised again after it where it was raised before.

#include <mpfr.h>

namespace tq {

// Keeps the MPFR inexact flag of the evaluation around an argument's: the
// flag tells in between whether the argument was rounded anywhere.
class ArgumentExactness {
public:
    ArgumentExactness() : outer_(mpfr_inexflag_p() != 0) {
        if (outer_)
            mpfr_clear_inexflag();
    }
    ~ArgumentExactness() {
        if (outer_)
            mpfr_set_inexflag();
    }
    ArgumentExactness(const ArgumentExactness&) = delete;
    ArgumentExactness& operator=(const ArgumentExactness&) = delete;
    bool Exact() const { return mpfr_inexflag_p() == 0; }

private:
    bool outer_;
};

}  // namespace tq
