#pragma once

#include "app/profile_access.h"
#include "app/registry_access.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace pontix::test {

inline std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A registry in memory, with case-insensitive key and value names.
class MemoryRegistry : public RegistryAccess {
public:
    void SetText(const std::string& key, const std::string& name, const std::string& value) {
        m_keys.insert(Lower(key));
        m_texts[{Lower(key), Lower(name)}] = value;
    }
    void SetDword(const std::string& key, const std::string& name, uint32_t value) {
        m_keys.insert(Lower(key));
        m_dwords[{Lower(key), Lower(name)}] = value;
    }
    bool HasText(const std::string& key, const std::string& name) const {
        return m_texts.count({Lower(key), Lower(name)}) != 0;
    }
    bool HasDword(const std::string& key, const std::string& name) const {
        return m_dwords.count({Lower(key), Lower(name)}) != 0;
    }

    bool KeyExists(RegistryHive, const std::string& key) override {
        return m_keys.count(Lower(key)) != 0;
    }
    bool CreateKey(RegistryHive, const std::string& key) override {
        m_keys.insert(Lower(key));
        return true;
    }
    std::optional<std::string> ReadText(RegistryHive, const std::string& key,
                                        const std::string& name) override {
        auto it = m_texts.find({Lower(key), Lower(name)});
        return it == m_texts.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<uint32_t> ReadDword(RegistryHive, const std::string& key,
                                      const std::string& name) override {
        auto it = m_dwords.find({Lower(key), Lower(name)});
        return it == m_dwords.end() ? std::nullopt : std::optional(it->second);
    }
    bool WriteText(RegistryHive hive, const std::string& key, const std::string& name,
                   const std::string& value) override {
        if (!KeyExists(hive, key))
            return false;
        SetText(key, name, value);
        return true;
    }
    bool WriteDword(RegistryHive hive, const std::string& key, const std::string& name,
                    uint32_t value) override {
        if (!KeyExists(hive, key))
            return false;
        SetDword(key, name, value);
        return true;
    }

private:
    std::set<std::string> m_keys;
    std::map<std::pair<std::string, std::string>, std::string> m_texts;
    std::map<std::pair<std::string, std::string>, uint32_t> m_dwords;
};

// INI files in memory: file -> section -> key -> value.
class MemoryProfile : public ProfileAccess {
public:
    void Set(const std::string& file, const std::string& section, const std::string& key,
             const std::string& value) {
        m_files[file][Lower(section)][Lower(key)] = value;
    }
    void AddFile(const std::string& file) { m_files[file]; }

    std::string ReadString(const std::string& file, const std::string& section,
                           const std::string& key, size_t maxChars) override {
        auto f = m_files.find(file);
        if (f == m_files.end())
            return {};
        auto s = f->second.find(Lower(section));
        if (s == f->second.end())
            return {};
        auto k = s->second.find(Lower(key));
        return k == s->second.end() ? std::string() : k->second.substr(0, maxChars);
    }
    bool FileExists(const std::string& file) override { return m_files.count(file) != 0; }

private:
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> m_files;
};

} // namespace pontix::test
