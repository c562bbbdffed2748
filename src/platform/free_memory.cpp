#include "platform/free_memory.h"

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PONTIX_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PONTIX_SANITIZER_HEAP 1
#endif

namespace pontix::platform {

void ReturnFreeMemory() {
    // Under a sanitizer the heap is the sanitizer's own: glibc's arenas were never set up and
    // trimming them reads through null, so there is nothing to hand back here.
#ifndef PONTIX_SANITIZER_HEAP
    ::malloc_trim(0);
#endif
}

} // namespace pontix::platform
