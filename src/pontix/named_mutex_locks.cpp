#include "pontix/named_mutex_locks.h"

#include "platform/named_mutex.h"

#include <utility>

namespace pontix {

namespace {
class HeldMutex : public InstanceLocks::Lock {
public:
    explicit HeldMutex(platform::NamedMutex mutex) : m_mutex(std::move(mutex)) {}

private:
    platform::NamedMutex m_mutex;
};
} // namespace

std::unique_ptr<InstanceLocks::Lock> NamedMutexLocks::Create(const std::string& name,
                                                             bool& existed) {
    existed = false;
    auto mutex = platform::NamedMutex::Create(name);
    if (!mutex)
        return nullptr;
    if (mutex->AlreadyExisted()) {
        existed = true;
        return nullptr;
    }
    return std::make_unique<HeldMutex>(std::move(*mutex));
}

} // namespace pontix
