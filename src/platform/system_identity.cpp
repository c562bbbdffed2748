#include "platform/system_identity.h"

#include <unistd.h>

namespace pontix::platform {

std::string ComputerName() {
    char name[261] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return {};
    return name;
}

} // namespace pontix::platform
