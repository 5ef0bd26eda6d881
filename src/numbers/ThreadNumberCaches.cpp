#include "numbers/ThreadNumberCaches.h"

#include <flint/flint.h>
#include <mpfr.h>

namespace tq {

ThreadNumberCaches::~ThreadNumberCaches() {
    mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
    mpfr_free_pool();
    // The ball library's constants and scratch, kept per thread as MPFR's.
    flint_cleanup();
}

}  // namespace tq
