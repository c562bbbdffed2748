#include "platform/dynamic_library.h"

#include "platform/win32_error.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <utility>

namespace pontix::platform {

namespace {
thread_local std::string t_loadError;
}

std::optional<DynamicLibrary> DynamicLibrary::Load(const std::string& path) {
    t_loadError.clear();
    if (path.empty()) {
        SetLastError(win32::kInvalidParameter);
        return std::nullopt;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* message = ::dlerror();
        t_loadError = message ? message : "";
        struct stat st {};
        const bool exists = path.find('/') == std::string::npos
                                ? t_loadError.find("No such file") == std::string::npos
                                : ::stat(path.c_str(), &st) == 0;
        SetLastError(exists ? win32::kBadExeFormat : win32::kModNotFound);
        return std::nullopt;
    }
    return DynamicLibrary(handle, path);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() {
    Unload();
}

void* DynamicLibrary::Symbol(const std::string& name) const {
    if (!m_handle) {
        SetLastError(win32::kInvalidHandle);
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(m_handle, name.c_str());
    if (!address) {
        const char* message = ::dlerror();
        t_loadError = message ? message : "";
        SetLastError(win32::kProcNotFound);
    }
    return address;
}

void DynamicLibrary::Unload() {
    if (m_handle)
        ::dlclose(std::exchange(m_handle, nullptr));
}

std::string DynamicLibrary::LoadError() {
    return t_loadError;
}

} // namespace pontix::platform
