#pragma once

#include "pontix/pontix_app.h"

namespace pontix {

// Instance locks as named mutexes between processes.
class NamedMutexLocks : public InstanceLocks {
public:
    std::unique_ptr<Lock> Create(const std::string& name, bool& existed) override;
};

} // namespace pontix
