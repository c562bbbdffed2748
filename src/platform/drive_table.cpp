#include "platform/drive_table.h"

#include "platform/ascii_text.h"
#include "platform/folders.h"
#include "platform/mount_table_watch.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace pontix::platform {

namespace {

// Splits at commas outside double quotes; each field is trimmed, quotes kept.
std::vector<std::string> SplitFields(std::string_view text, bool& unbalanced) {
    std::vector<std::string> fields;
    std::string current;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            fields.emplace_back(Trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    fields.emplace_back(Trim(current));
    unbalanced = quoted;
    return fields;
}

bool IsQuoted(const std::string& field) {
    return field.size() >= 2 && field.front() == '"' && field.back() == '"';
}

std::optional<uint64_t> ParseCapacity(const std::string& text) {
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0)
        return std::nullopt;
    const std::string suffix = LowerCase(end);
    uint64_t scale = 1;
    if (suffix == "k")
        scale = 1024;
    else if (suffix == "m")
        scale = 1024 * 1024;
    else if (suffix == "g")
        scale = 1024ull * 1024 * 1024;
    else if (!suffix.empty())
        return std::nullopt;
    if (value > UINT64_MAX / scale)
        return std::nullopt;
    return value * scale;
}

std::optional<DriveType> ParseType(const std::string& word) {
    static const std::pair<const char*, DriveType> kTypes[] = {
        {"removable", DriveType::Removable}, {"fixed", DriveType::Fixed},
        {"remote", DriveType::Remote},       {"cdrom", DriveType::CdRom},
        {"cd-rom", DriveType::CdRom},        {"ramdisk", DriveType::RamDisk},
    };
    const std::string lower = LowerCase(word);
    for (const auto& [name, type] : kTypes) {
        if (lower == name)
            return type;
    }
    return std::nullopt;
}

std::string UnescapeMountField(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3') {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out += static_cast<char>(value);
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool PathContains(const std::string& folder, const std::string& path) {
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

bool IsBelowAutomaticMountRoot(const std::string& mountPoint) {
    for (const char* root : {"/media/", "/mnt/", "/run/media/"}) {
        const std::string prefix = root;
        if (mountPoint.size() > prefix.size() && mountPoint.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

bool IsRemovableBlockDevice(const std::string& source) {
    if (source.compare(0, 5, "/dev/") != 0)
        return false;
    char resolvedDevice[PATH_MAX];
    std::string device = source;
    if (::realpath(source.c_str(), resolvedDevice))
        device = resolvedDevice;
    const std::string name = device.substr(device.rfind('/') + 1);
    char resolved[PATH_MAX];
    if (name.empty() || !::realpath(("/sys/class/block/" + name).c_str(), resolved))
        return false;
    const std::string sysPath = resolved;
    for (const std::string& candidate :
         {sysPath + "/removable", sysPath.substr(0, sysPath.rfind('/')) + "/removable"}) {
        std::ifstream file(candidate);
        char flag = 0;
        if (file.get(flag))
            return flag == '1';
    }
    return false;
}

bool TargetExists(const DriveEntry& entry) {
    struct stat st {};
    if (entry.target.empty() || ::stat(entry.target.c_str(), &st) != 0)
        return false;
    switch (entry.kind) {
    case DriveTargetKind::Folder:
        return S_ISDIR(st.st_mode);
    case DriveTargetKind::SimulatorSocket:
        return S_ISSOCK(st.st_mode);
    case DriveTargetKind::DeviceNode:
        return S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode);
    }
    return false;
}

std::vector<DriveEntry> AutomaticEntries(const std::vector<MountEntry>& mounts) {
    std::map<std::string, const MountEntry*> byPoint;
    for (const auto& mount : mounts) {
        if (IsBelowAutomaticMountRoot(mount.mountPoint))
            byPoint[mount.mountPoint] = &mount;
    }
    std::vector<DriveEntry> entries;
    char letter = 'D';
    for (const auto& [point, mount] : byPoint) {
        if (letter > 'Z')
            break;
        DriveEntry entry;
        entry.letter = letter++;
        entry.target = point;
        entry.label = point.substr(point.rfind('/') + 1);
        entries.push_back(entry);
    }
    return entries;
}

DriveEntry RootDrive() {
    DriveEntry entry;
    entry.letter = 'C';
    entry.target = "/";
    return entry;
}

} // namespace

DrivesIni ParseDrivesIni(std::string_view text, const std::string& homeFolder) {
    DrivesIni result;
    std::map<char, size_t> seen;
    std::istringstream stream{std::string(text)};
    std::string rawLine;
    int lineNumber = 0;
    while (std::getline(stream, rawLine)) {
        ++lineNumber;
        const std::string line(Trim(rawLine));
        const auto warn = [&](const std::string& why) {
            result.warnings.push_back("line " + std::to_string(lineNumber) + ": " + why);
        };
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[')
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            warn("no '='");
            continue;
        }
        std::string key(Trim(std::string_view(line).substr(0, equals)));
        if (key.size() == 2 && key[1] == ':')
            key.pop_back();
        if (key.size() != 1 || !std::isalpha(static_cast<unsigned char>(key[0]))) {
            warn("not a drive letter: " + key);
            continue;
        }
        DriveEntry entry;
        entry.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
        bool unbalanced = false;
        auto fields = SplitFields(std::string_view(line).substr(equals + 1), unbalanced);
        if (unbalanced) {
            warn("unbalanced quotes");
            continue;
        }
        std::string target = fields[0];
        if (IsQuoted(target))
            target = target.substr(1, target.size() - 2);
        if (target.compare(0, 4, "sim:") == 0) {
            entry.kind = DriveTargetKind::SimulatorSocket;
            target = target.substr(4);
        } else if (target.compare(0, 4, "dev:") == 0) {
            entry.kind = DriveTargetKind::DeviceNode;
            target = target.substr(4);
        }
        if (target.compare(0, 2, "~/") == 0)
            target = homeFolder + target.substr(1);
        while (target.size() > 1 && target.back() == '/')
            target.pop_back();
        if (target.empty() || target[0] != '/') {
            warn("target is not an absolute path: " + fields[0]);
            continue;
        }
        entry.target = target;
        bool bad = false;
        for (size_t i = 1; i < fields.size() && !bad; ++i) {
            const std::string& field = fields[i];
            if (IsQuoted(field)) {
                entry.label = field.substr(1, field.size() - 2);
            } else if (LowerCase(field).compare(0, 9, "capacity=") == 0) {
                auto capacity = ParseCapacity(std::string(Trim(std::string_view(field).substr(9))));
                if (!capacity) {
                    warn("bad capacity: " + field);
                    bad = true;
                } else {
                    entry.capacity = *capacity;
                }
            } else if (auto type = ParseType(field)) {
                entry.type = type;
            } else {
                warn("unknown option: " + field);
                bad = true;
            }
        }
        if (bad)
            continue;
        if (auto previous = seen.find(entry.letter); previous != seen.end()) {
            warn(std::string("drive ") + entry.letter + ": given again, the later line holds");
            result.entries[previous->second] = entry;
        } else {
            seen[entry.letter] = result.entries.size();
            result.entries.push_back(entry);
        }
    }
    std::sort(result.entries.begin(), result.entries.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return a.letter < b.letter; });
    return result;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    std::istringstream stream{std::string(text)};
    std::string line;
    while (std::getline(stream, line)) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        std::string word;
        while (fields >> word)
            words.push_back(word);
        const auto dash = std::find(words.begin(), words.end(), "-");
        if (words.size() < 6 || dash == words.end() || words.end() - dash < 3)
            continue;
        MountEntry mount;
        mount.mountPoint = UnescapeMountField(words[4]);
        mount.fsType = *(dash + 1);
        mount.source = UnescapeMountField(*(dash + 2));
        std::istringstream options(words[5]);
        std::string option;
        while (std::getline(options, option, ',')) {
            if (option == "ro")
                mount.readOnly = true;
        }
        mounts.push_back(mount);
    }
    return mounts;
}

std::vector<MountEntry> ReadMountTable() {
    std::ifstream file("/proc/self/mountinfo");
    std::stringstream text;
    text << file.rdbuf();
    return ParseMountInfo(text.str());
}

std::optional<MountEntry> MountOf(const std::vector<MountEntry>& mounts, const std::string& path) {
    const MountEntry* best = nullptr;
    for (const auto& mount : mounts) {
        // Later entries mount over earlier ones at the same point.
        if (PathContains(mount.mountPoint, path) &&
            (!best || mount.mountPoint.size() >= best->mountPoint.size()))
            best = &mount;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

DriveType DriveTypeOfMount(const MountEntry& mount) {
    const std::string fs = mount.fsType;
    static const char* const kRemote[] = {"nfs",   "nfs4",       "cifs",  "smb3",
                                          "smbfs", "fuse.sshfs", "sshfs", "9p"};
    for (const char* name : kRemote) {
        if (fs == name)
            return DriveType::Remote;
    }
    if (fs == "iso9660" || fs == "udf")
        return DriveType::CdRom;
    if (fs == "tmpfs" || fs == "ramfs")
        return DriveType::RamDisk;
    if (IsRemovableBlockDevice(mount.source))
        return DriveType::Removable;
    return DriveType::Fixed;
}

std::string DriveRoot(char letter) {
    return std::string(1, letter) + ":\\";
}

DriveTable::DriveTable(std::string configFolder, MountSource mounts)
    : m_configFolder(std::move(configFolder)), m_mounts(std::move(mounts)),
      m_fileWatch(m_configFolder, "drives.ini") {
    if (!m_mounts) {
        auto watch = std::make_shared<MountTableWatch>();
        m_mounts = [watch] { return watch->Current(); };
    }
}

void DriveTable::AddDrive(const DriveEntry& entry) {
    std::lock_guard lock(m_lock);
    DriveEntry copy = entry;
    copy.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(entry.letter)));
    m_added[copy.letter] = copy;
}

void DriveTable::RemoveDrive(char letter) {
    std::lock_guard lock(m_lock);
    m_added.erase(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
}

std::vector<DriveEntry> DriveTable::FileEntries(bool& fileExists) const {
    std::lock_guard lock(m_lock);
    if (m_fileWatch.Watching() && !m_fileWatch.Changed()) {
        fileExists = m_fileExisted;
        return m_file.entries;
    }
    // Once the file is there its folder is watched, and read after the watch starts.
    if (m_fileExisted && !m_fileWatch.Watching())
        m_fileWatch.Start();
    const std::string path = m_configFolder + "/drives.ini";
    struct stat st {};
    fileExists = ::stat(path.c_str(), &st) == 0;
    m_fileExisted = fileExists;
    if (!fileExists) {
        m_fileStamp.clear();
        m_file = {};
        return {};
    }
    const std::string stamp = std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
                              std::to_string(st.st_mtim.tv_sec) + "." +
                              std::to_string(st.st_mtim.tv_nsec);
    if (stamp != m_fileStamp) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        m_file = ParseDrivesIni(text.str(), HomeFolder());
        m_fileStamp = stamp;
    }
    return m_file.entries;
}

std::vector<DriveEntry> DriveTable::Entries() const {
    bool fileExists = false;
    std::vector<DriveEntry> entries = FileEntries(fileExists);
    if (!fileExists) {
        entries = {RootDrive()};
        for (auto& entry : AutomaticEntries(m_mounts()))
            entries.push_back(entry);
    }
    std::map<char, DriveEntry> merged;
    for (auto& entry : entries)
        merged[entry.letter] = entry;
    {
        std::lock_guard lock(m_lock);
        for (const auto& [letter, entry] : m_added)
            merged[letter] = entry;
    }
    entries.clear();
    for (auto& [letter, entry] : merged)
        entries.push_back(entry);
    return entries;
}

std::optional<DriveEntry> DriveTable::Entry(char letter) const {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    {
        std::lock_guard lock(m_lock);
        if (auto added = m_added.find(letter); added != m_added.end())
            return added->second;
    }
    bool fileExists = false;
    auto entries = FileEntries(fileExists);
    if (!fileExists) {
        if (letter == 'C')
            return RootDrive();
        entries = AutomaticEntries(m_mounts());
    }
    for (const auto& entry : entries) {
        if (entry.letter == letter)
            return entry;
    }
    return std::nullopt;
}

DriveType DriveTable::CachedTypeOfMount(const MountEntry& mount) const {
    // The removable flag lives in sysfs and costs a few file reads; a mounted source keeps
    // it while it stays mounted, so the answer is kept per source and file system.
    const std::string key = mount.source + '\n' + mount.fsType;
    {
        std::lock_guard lock(m_lock);
        if (auto known = m_mountTypes.find(key); known != m_mountTypes.end())
            return known->second;
    }
    const DriveType type = DriveTypeOfMount(mount);
    std::lock_guard lock(m_lock);
    if (m_mountTypes.size() >= 64)
        m_mountTypes.clear();
    m_mountTypes[key] = type;
    return type;
}

Drive DriveTable::DriveOf(const DriveEntry& entry, const std::vector<MountEntry>& mounts) const {
    Drive drive;
    drive.entry = entry;
    drive.present = TargetExists(entry);
    if (entry.kind == DriveTargetKind::Folder) {
        if (auto mount = MountOf(mounts, entry.target))
            drive.mount = *mount;
    }
    if (!drive.present)
        drive.type = DriveType::NoRootDir;
    else if (entry.type)
        drive.type = *entry.type;
    else if (entry.kind != DriveTargetKind::Folder)
        drive.type = DriveType::Removable;
    else
        drive.type = CachedTypeOfMount(drive.mount);
    return drive;
}

std::vector<Drive> DriveTable::Drives() const {
    const auto entries = Entries();
    const std::vector<MountEntry> mounts = m_mounts();
    std::vector<Drive> drives;
    for (const auto& entry : entries)
        drives.push_back(DriveOf(entry, mounts));
    return drives;
}

std::optional<Drive> DriveTable::Find(char letter) const {
    auto entry = Entry(letter);
    if (!entry)
        return std::nullopt;
    const std::vector<MountEntry> mounts =
        entry->kind == DriveTargetKind::Folder ? m_mounts() : std::vector<MountEntry>{};
    return DriveOf(*entry, mounts);
}

uint32_t DriveTable::LogicalDrives() const {
    uint32_t mask = 0;
    for (const auto& drive : Drives()) {
        if (drive.present && drive.entry.letter >= 'A' && drive.entry.letter <= 'Z')
            mask |= 1u << (drive.entry.letter - 'A');
    }
    return mask;
}

DriveType DriveTable::TypeOf(char letter) const {
    // Only the asked letter is looked at, and the mount table only when its type comes from it.
    auto entry = Entry(letter);
    if (!entry || !TargetExists(*entry))
        return DriveType::NoRootDir;
    if (entry->type)
        return *entry->type;
    if (entry->kind != DriveTargetKind::Folder)
        return DriveType::Removable;
    const auto mount = MountOf(m_mounts(), entry->target);
    return CachedTypeOfMount(mount ? *mount : MountEntry{});
}

std::vector<std::string> DriveTable::Warnings() const {
    bool fileExists = false;
    FileEntries(fileExists);
    std::lock_guard lock(m_lock);
    return m_file.warnings;
}

} // namespace pontix::platform
