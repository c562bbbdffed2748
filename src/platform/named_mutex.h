#pragma once

#include <optional>
#include <string>

// Named mutexes between processes (CreateMutex with initial ownership): a lock on
// "<runtime folder>/mutex/<name>.lock", which dies with its process. Names may contain any
// character ("Global\PontixSKL" with a drive letter); they are encoded into a safe file
// name. Two objects in one process conflict as two processes would.
namespace pontix::platform {

class NamedMutex {
public:
    // Creates the mutex and tries to own it. The result is a mutex that is either owned
    // (AlreadyExisted false) or held by someone else (AlreadyExisted true, last error 183,
    // not owned) — the already-exists detection of single-instance checks. Nothing on
    // failure (runtime folder unusable). The runtime folder defaults to RuntimeFolder().
    static std::optional<NamedMutex> Create(const std::string& name,
                                            const std::string& runtimeFolder = {});

    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex(); // releases

    bool AlreadyExisted() const { return m_alreadyExisted; }
    bool Owned() const { return m_fd >= 0 && !m_alreadyExisted; }

    // Tries again to own a mutex that someone else held; true when it is now owned.
    bool TryAcquire();
    void Release();

    // The file name a mutex name maps to.
    static std::string FileNameFor(const std::string& name);

private:
    NamedMutex(int fd, bool alreadyExisted) : m_fd(fd), m_alreadyExisted(alreadyExisted) {}

    int m_fd = -1;
    bool m_alreadyExisted = false;
};

} // namespace pontix::platform
