#include "platform/free_memory.h"

#include <malloc.h>

namespace pontix::platform {

void ReturnFreeMemory() {
    ::malloc_trim(0);
}

} // namespace pontix::platform
