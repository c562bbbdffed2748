#pragma once

#include <optional>
#include <string>

// Dynamic libraries (LoadLibrary, GetProcAddress, FreeLibrary): ELF shared objects loaded
// with all symbols resolved at once and kept to themselves. Unloaded when the object dies.
namespace pontix::platform {

class DynamicLibrary {
public:
    // A path with a '/' is loaded from there; a bare name is searched where the system
    // searches libraries. Fails with 126 when the file is missing, 193 when it is no
    // loadable library; LoadError() keeps the loader's words.
    static std::optional<DynamicLibrary> Load(const std::string& path);

    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // The address of an exported symbol, or null with 127.
    void* Symbol(const std::string& name) const;

    template <typename Function> Function* Lookup(const std::string& name) const {
        return reinterpret_cast<Function*>(Symbol(name));
    }

    void Unload();
    // The library stays loaded until the process ends; this object no longer holds it.
    void KeepLoaded() { m_handle = nullptr; }
    bool IsLoaded() const { return m_handle != nullptr; }
    const std::string& Path() const { return m_path; }

    // The loader's message of the last failure in this thread.
    static std::string LoadError();

private:
    DynamicLibrary(void* handle, std::string path) : m_handle(handle), m_path(std::move(path)) {}

    void* m_handle = nullptr;
    std::string m_path;
};

} // namespace pontix::platform
