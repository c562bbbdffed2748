#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The registry: hives kept as text files in the configuration folder,
// "registry/HKCU.reg" and "registry/HKLM.reg":
//
//     [Software\Pontix\6611]
//     "LastFolderAccessHex"="43003A005C00"
//     "ReadOnlyFlag"=dword:00000000
//     @="the default value"
//
// Key and value names compare without regard to ASCII case and keep the case they were
// created with. In texts, \\ \" \n and \r stand for themselves. Lines this code does not
// understand are kept as they are.
//
// Every change re-reads the hive under an exclusive lock on "<hive>.lock", applies itself,
// writes a temporary file and renames it over the hive, so several processes (the program
// and its client programs) may change values at the same time without losing any, and a
// reader always sees a whole file. Reads take no lock and always see the latest file.
namespace pontix::platform {

enum class Hive { CurrentUser, LocalMachine };

enum class RegistryValueType { Text, Dword };

class RegistryKey {
public:
    const std::string& Path() const { return m_path; }
    Hive GetHive() const { return m_hive; }

    // False with 2 when the value is missing, 13 when it has the other type.
    bool ReadText(std::string_view name, std::string& value) const;
    bool ReadDword(std::string_view name, uint32_t& value) const;

    bool WriteText(std::string_view name, std::string_view value) const;
    bool WriteDword(std::string_view name, uint32_t value) const;

    std::vector<std::string> ValueNames() const;

private:
    friend class Registry;
    RegistryKey(std::string file, Hive hive, std::string path)
        : m_file(std::move(file)), m_hive(hive), m_path(std::move(path)) {}

    std::string m_file;
    Hive m_hive;
    std::string m_path;
};

class Registry {
public:
    // The hives of this configuration folder; two objects may use two folders.
    explicit Registry(std::string configFolder);

    // Opens a key; with create set a missing key (and its parents) is created. Without,
    // a missing key fails with 2.
    std::optional<RegistryKey> OpenKey(Hive hive, std::string_view path, bool create) const;

    std::string HiveFile(Hive hive) const;

private:
    std::string m_configFolder;
};

} // namespace pontix::platform
