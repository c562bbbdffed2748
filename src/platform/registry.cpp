#include "platform/registry.h"

#include "platform/ascii_text.h"
#include "platform/folders.h"
#include "platform/win32_error.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace pontix::platform {

namespace {

struct Line {
    bool isValue = false;
    std::string name; // values only
    RegistryValueType type = RegistryValueType::Text;
    std::string text;
    uint32_t dword = 0;
    std::string raw; // lines kept as they are
};

struct Key {
    std::string path;
    std::vector<Line> lines;
};

struct HiveData {
    std::vector<std::string> header;
    std::vector<Key> keys;
};

// "\a\\b\" -> "a\b": no empty components, no outer separators.
std::string NormalizeKeyPath(std::string_view path) {
    std::string out;
    std::string part;
    const auto flush = [&] {
        if (!part.empty()) {
            if (!out.empty())
                out += '\\';
            out += part;
        }
        part.clear();
    };
    for (const char c : path) {
        if (c == '\\')
            flush();
        else
            part += c;
    }
    flush();
    return out;
}

// True when key is below parent; rest receives the part after "parent\".
bool IsBelow(const std::string& key, const std::string& parent, std::string& rest) {
    if (parent.empty()) {
        rest = key;
        return !key.empty();
    }
    if (key.size() <= parent.size() + 1 || key[parent.size()] != '\\' ||
        !SameName(std::string_view(key).substr(0, parent.size()), parent))
        return false;
    rest = key.substr(parent.size() + 1);
    return true;
}

std::string Escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reads a quoted text at pos (which holds '"'); pos ends after the closing quote.
std::optional<std::string> ReadQuoted(const std::string& line, size_t& pos) {
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    std::string out;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\' && pos + 1 < line.size()) {
            const char next = line[++pos];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

std::optional<Line> ParseValueLine(const std::string& line) {
    Line value;
    value.isValue = true;
    size_t pos = 0;
    if (line[0] == '@') {
        pos = 1;
    } else {
        auto name = ReadQuoted(line, pos);
        if (!name)
            return std::nullopt;
        value.name = *name;
    }
    if (pos >= line.size() || line[pos] != '=')
        return std::nullopt;
    ++pos;
    if (pos < line.size() && line[pos] == '"') {
        auto text = ReadQuoted(line, pos);
        if (!text || pos != line.size())
            return std::nullopt;
        value.text = *text;
        return value;
    }
    const std::string rest = line.substr(pos);
    if (rest.compare(0, 6, "dword:") != 0 || rest.size() < 7 || rest.size() > 14)
        return std::nullopt;
    uint32_t number = 0;
    for (size_t i = 6; i < rest.size(); ++i) {
        const char c = FoldCase(rest[i]);
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        number = number * 16 + static_cast<uint32_t>(digit);
    }
    value.type = RegistryValueType::Dword;
    value.dword = number;
    return value;
}

HiveData ParseHive(const std::string& text) {
    HiveData hive;
    std::istringstream stream(text);
    std::string line;
    Key* current = nullptr;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            hive.keys.push_back({NormalizeKeyPath(line.substr(1, line.size() - 2)), {}});
            current = &hive.keys.back();
            continue;
        }
        std::optional<Line> value;
        if (current && !line.empty() && (line[0] == '"' || line[0] == '@'))
            value = ParseValueLine(line);
        if (!value) {
            Line raw;
            raw.raw = line;
            value = raw;
        }
        if (current)
            current->lines.push_back(*value);
        else if (!line.empty())
            hive.header.push_back(line);
    }
    return hive;
}

std::string FormatHive(const HiveData& hive) {
    std::string out;
    for (const auto& line : hive.header)
        out += line + "\n";
    for (const auto& key : hive.keys) {
        out += "[" + key.path + "]\n";
        for (const auto& line : key.lines) {
            if (!line.isValue) {
                if (!line.raw.empty())
                    out += line.raw + "\n";
                continue;
            }
            if (line.name.empty()) {
                out += '@';
            } else {
                out += '"';
                out += Escape(line.name);
                out += '"';
            }
            if (line.type == RegistryValueType::Dword) {
                char number[16];
                std::snprintf(number, sizeof number, "%08x", line.dword);
                out += std::string("=dword:") + number + "\n";
            } else {
                out += "=\"" + Escape(line.text) + "\"\n";
            }
        }
        out += "\n";
    }
    return out;
}

// Reads the hive; a missing file is an empty hive.
std::optional<HiveData> LoadHive(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return HiveData{};
        SetLastErrorFromErrno(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[16384];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            SetLastErrorFromErrno(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ParseHive(text);
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            SetLastErrorFromErrno(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Applies a change under the hive's lock and replaces the file atomically. The change
// returns false to leave the file as it is (its last error stands).
template <typename Change> bool ModifyHive(const std::string& file, Change change) {
    const std::string folder = file.substr(0, file.rfind('/'));
    if (!CreateFolderPath(folder, 0700))
        return false;
    const int lockFd = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    while (::flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            SetLastErrorFromErrno(errno);
            ::close(lockFd);
            return false;
        }
    }
    bool ok = false;
    auto hive = LoadHive(file);
    bool changed = false;
    if (hive && change(*hive, changed)) {
        ok = true;
        if (changed) {
            const std::string temp = file + ".tmp";
            const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0) {
                SetLastErrorFromErrno(errno);
                ok = false;
            } else {
                ok = WriteAll(fd, FormatHive(*hive));
                if (ok && ::fsync(fd) != 0) {
                    SetLastErrorFromErrno(errno);
                    ok = false;
                }
                ::close(fd);
                if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
                    SetLastErrorFromErrno(errno);
                    ok = false;
                }
                if (!ok)
                    ::unlink(temp.c_str());
            }
        }
    }
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
    return ok;
}

Key* FindKey(HiveData& hive, const std::string& path) {
    for (auto& key : hive.keys) {
        if (SameName(key.path, path))
            return &key;
    }
    return nullptr;
}

bool KeyExists(const HiveData& hive, const std::string& path) {
    std::string rest;
    for (const auto& key : hive.keys) {
        if (SameName(key.path, path) || IsBelow(key.path, path, rest))
            return true;
    }
    return path.empty();
}

const Line* FindValue(const HiveData& hive, const std::string& path, std::string_view name) {
    for (const auto& key : hive.keys) {
        if (!SameName(key.path, path))
            continue;
        for (const auto& line : key.lines) {
            if (line.isValue && SameName(line.name, name))
                return &line;
        }
    }
    return nullptr;
}

// A value as the hive holds it now: nothing with 2 when it is missing, 13 when it has
// another type than the one asked for, or the hive's own error.
std::optional<Line> LoadValue(const std::string& file, const std::string& path,
                              std::string_view name,
                              std::optional<RegistryValueType> type = std::nullopt) {
    auto hive = LoadHive(file);
    if (!hive)
        return std::nullopt;
    const Line* line = FindValue(*hive, path, name);
    if (!line) {
        SetLastError(win32::kFileNotFound);
        return std::nullopt;
    }
    if (type && line->type != *type) {
        SetLastError(win32::kInvalidData);
        return std::nullopt;
    }
    return *line;
}

bool StoreValue(const std::string& file, const std::string& path, std::string_view name,
                const Line& value) {
    return ModifyHive(file, [&](HiveData& hive, bool& changed) {
        Key* key = FindKey(hive, path);
        if (!key) {
            hive.keys.push_back({path, {}});
            key = &hive.keys.back();
        }
        changed = true;
        for (auto& line : key->lines) {
            if (line.isValue && SameName(line.name, name)) {
                const std::string keptName = line.name;
                line = value;
                line.name = keptName;
                return true;
            }
        }
        key->lines.push_back(value);
        key->lines.back().name = std::string(name);
        return true;
    });
}

} // namespace

bool RegistryKey::ReadText(std::string_view name, std::string& value) const {
    auto line = LoadValue(m_file, m_path, name, RegistryValueType::Text);
    if (!line)
        return false;
    value = line->text;
    return true;
}

bool RegistryKey::ReadDword(std::string_view name, uint32_t& value) const {
    auto line = LoadValue(m_file, m_path, name, RegistryValueType::Dword);
    if (!line)
        return false;
    value = line->dword;
    return true;
}

bool RegistryKey::WriteText(std::string_view name, std::string_view value) const {
    Line line;
    line.isValue = true;
    line.type = RegistryValueType::Text;
    line.text = std::string(value);
    return StoreValue(m_file, m_path, name, line);
}

bool RegistryKey::WriteDword(std::string_view name, uint32_t value) const {
    Line line;
    line.isValue = true;
    line.type = RegistryValueType::Dword;
    line.dword = value;
    return StoreValue(m_file, m_path, name, line);
}

std::vector<std::string> RegistryKey::ValueNames() const {
    std::vector<std::string> names;
    auto hive = LoadHive(m_file);
    if (!hive)
        return names;
    for (const auto& key : hive->keys) {
        if (!SameName(key.path, m_path))
            continue;
        for (const auto& line : key.lines) {
            if (line.isValue)
                names.push_back(line.name);
        }
    }
    return names;
}

Registry::Registry(std::string configFolder) : m_configFolder(std::move(configFolder)) {}

std::string Registry::HiveFile(Hive hive) const {
    return m_configFolder + "/registry/" + (hive == Hive::CurrentUser ? "HKCU.reg" : "HKLM.reg");
}

std::optional<RegistryKey> Registry::OpenKey(Hive hive, std::string_view path, bool create) const {
    const std::string file = HiveFile(hive);
    const std::string normal = NormalizeKeyPath(path);
    auto data = LoadHive(file);
    if (!data)
        return std::nullopt;
    if (KeyExists(*data, normal)) {
        // Keep the case the key was created with.
        if (Key* key = FindKey(*data, normal))
            return RegistryKey(file, hive, key->path);
        return RegistryKey(file, hive, normal);
    }
    if (!create) {
        SetLastError(win32::kFileNotFound);
        return std::nullopt;
    }
    const bool ok = ModifyHive(file, [&](HiveData& fresh, bool& changed) {
        if (!KeyExists(fresh, normal)) {
            fresh.keys.push_back({normal, {}});
            changed = true;
        }
        return true;
    });
    if (!ok)
        return std::nullopt;
    return RegistryKey(file, hive, normal);
}

} // namespace pontix::platform
