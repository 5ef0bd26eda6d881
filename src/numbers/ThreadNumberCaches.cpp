#include "numbers/ThreadNumberCaches.h"

#include <mpfr.h>

namespace tq {

ThreadNumberCaches::~ThreadNumberCaches() {
    mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
    mpfr_free_pool();
}

}  // namespace tq
