#pragma once

#include "app/registry_access.h"
#include "app/trace.h"
#include "pipe/service_hosts.h"
#include "pipe/service_link.h"
#include "pipe/service_modules.h"
#include "platform/sync.h"
#include "platform/text_encoding.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pontix::test {

// The program around the service, as plain flags a test sets; records what the service asks.
class FakeServiceLink : public ServiceLink {
public:
    std::atomic<bool> deviceOn{true};
    std::atomic<bool> remoteAppOn{true};
    std::atomic<bool> connected{true};
    std::atomic<int> peerMode{3};
    std::atomic<bool> networkMode{false};
    std::atomic<std::uint64_t> framesRead{0};
    std::atomic<bool> remoteHighSpeed{true};
    std::atomic<bool> localHighSpeed{false};
    std::atomic<bool> trafficBlocked{false};
    std::atomic<int> queueClears{0};
    std::atomic<bool> closePosted{false};
    std::atomic<int> shownWindow{-1}; // -1 never asked, 0 hide, 1 show
    std::atomic<bool> loginCleared{false};
    std::atomic<bool> hostsAbort{false};
    std::atomic<bool> programStarts{true};
    std::atomic<bool> programRunning{false};

    bool DeviceOn() override { return deviceOn.load(); }
    bool RemoteAppOn() override { return remoteAppOn.load(); }
    bool LinkConnected() override { return connected.load(); }
    int PeerMode() override { return peerMode.load(); }
    bool RemoteNetworkMode() override { return networkMode.load(); }
    std::uint64_t FramesRead() override { return framesRead.load(); }
    bool RemoteHighSpeed() override { return remoteHighSpeed.load(); }
    bool LocalHighSpeed() override { return localHighSpeed.load(); }
    void SetTrafficBlock(bool on) override { trafficBlocked.store(on); }
    void ClearTxRxQueue() override { ++queueClears; }
    bool IssueExtraXml(const std::string& xml, bool wake) override {
        std::lock_guard lock(m_lock);
        m_issued.emplace_back(xml, wake);
        return true;
    }
    std::optional<std::uint64_t> LastListingFreeSpace() override {
        std::lock_guard lock(m_lock);
        return m_freeSpace;
    }
    std::map<std::uint32_t, std::u16string> RemoteSpecialFolders() override {
        std::lock_guard lock(m_lock);
        return m_special;
    }
    void PostClose() override { closePosted.store(true); }
    void PostShowWindow(bool show) override { shownWindow.store(show ? 1 : 0); }
    void ClearLoginFlag() override { loginCleared.store(true); }
    void SetHostsAbort(bool on) override { hostsAbort.store(on); }
    bool HostsAbort() override { return hostsAbort.load(); }
    void ClearHostsStatusText() override {}
    bool StartProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const std::string& workingFolder) override {
        std::lock_guard lock(m_lock);
        m_started.push_back({path, arguments, workingFolder});
        return programStarts.load();
    }
    // Records what was asked like a program start; whether it is one is the platform's call.
    bool OpenOrStart(const std::string& path, const std::vector<std::string>& arguments,
                     const std::string& workingFolder) override {
        return StartProgram(path, arguments, workingFolder);
    }
    bool FileExists(const std::string& path) override {
        std::lock_guard lock(m_lock);
        return m_files.count(path) != 0;
    }
    bool ProgramRunning(const std::string&) override { return programRunning.load(); }

    struct Started {
        std::string path;
        std::vector<std::string> arguments;
        std::string workingFolder;
    };
    std::vector<std::pair<std::string, bool>> Issued() {
        std::lock_guard lock(m_lock);
        return m_issued;
    }
    void ClearIssued() {
        std::lock_guard lock(m_lock);
        m_issued.clear();
    }
    std::vector<Started> StartedPrograms() {
        std::lock_guard lock(m_lock);
        return m_started;
    }
    void SetFreeSpace(std::optional<std::uint64_t> free) {
        std::lock_guard lock(m_lock);
        m_freeSpace = free;
    }
    void SetSpecialFolder(std::uint32_t id, const std::u16string& path) {
        std::lock_guard lock(m_lock);
        m_special[id] = path;
    }
    void AddFile(const std::string& path) {
        std::lock_guard lock(m_lock);
        m_files.insert(path);
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::string, bool>> m_issued;
    std::optional<std::uint64_t> m_freeSpace;
    std::map<std::uint32_t, std::u16string> m_special;
    std::vector<Started> m_started;
    std::set<std::string> m_files;
};

// The other PC's files as a map from Windows path to item: folders hold their children by
// path prefix. Operations follow what the remote host reports. With listings held, a listing
// waits inside the host until they are released, as one of a slow link does.
class FakeRemoteHost : public ServiceRemoteHost {
public:
    static constexpr const char* kMissingText = "The system cannot find the path specified.";
    static constexpr const char* kExistsText = "The target already exists.";

    void AddFolder(const std::string& path) { Add(path, true, 0); }
    void AddFile(const std::string& path, std::uint64_t size) { Add(path, false, size); }
    bool Exists(const std::string& path) {
        std::lock_guard lock(m_lock);
        return m_items.count(path) != 0;
    }
    void SetDrives(std::vector<ServiceDriveItem> drives) {
        std::lock_guard lock(m_lock);
        m_drives = std::move(drives);
    }
    std::vector<std::string> Calls() {
        std::lock_guard lock(m_lock);
        return m_calls;
    }
    void HoldListings() { m_holdListings.store(true); }
    void ReleaseListings() { m_listingGate.Set(); }
    bool WaitListingHeld(uint32_t ms) {
        return m_listingHeld.Wait(ms) == platform::WaitResult::Signalled;
    }

    std::vector<ServiceDriveItem> GetDriveList() override {
        std::lock_guard lock(m_lock);
        m_calls.push_back("GetDriveList");
        return m_drives;
    }
    std::optional<std::vector<ServiceFileItem>> GetFileList(const std::string& path,
                                                            const std::u16string&) override {
        if (m_holdListings.load()) {
            m_listingHeld.Set();
            m_listingGate.Wait(platform::kWaitForever);
        }
        std::lock_guard lock(m_lock);
        m_calls.push_back("GetFileList " + path);
        const std::string folder = Trimmed(path);
        if (folder.size() != 2 && (!m_items.count(folder) || !m_items[folder].folder))
            return std::nullopt;
        std::vector<ServiceFileItem> folders, files;
        for (const auto& [itemPath, item] : m_items) {
            if (Parent(itemPath) != folder)
                continue;
            (item.folder ? folders : files).push_back(item);
        }
        folders.insert(folders.end(), files.begin(), files.end());
        return folders;
    }
    std::string DeleteOneFile(const std::string& path, const std::u16string&) override {
        std::lock_guard lock(m_lock);
        m_calls.push_back("DeleteOneFile " + path);
        return m_items.erase(path) ? "" : kMissingText;
    }
    std::string DeleteChildTree(const std::string& path, const std::u16string&) override {
        std::lock_guard lock(m_lock);
        m_calls.push_back("DeleteChildTree " + path);
        if (!m_items.count(path))
            return kMissingText;
        for (auto it = m_items.begin(); it != m_items.end();)
            it = (it->first == path || it->first.rfind(path + "\\", 0) == 0) ? m_items.erase(it)
                                                                             : std::next(it);
        return "";
    }
    std::string RenameW(const std::u16string& oldPath, const std::u16string& newPath) override {
        std::lock_guard lock(m_lock);
        const std::string from = platform::AnsiFromUtf16(oldPath);
        const std::string to = platform::AnsiFromUtf16(newPath);
        m_calls.push_back("RenameW " + from + " " + to);
        if (!m_items.count(from))
            return kMissingText;
        if (m_items.count(to))
            return kExistsText;
        auto node = m_items.extract(from);
        node.key() = to;
        m_items.insert(std::move(node));
        return "";
    }
    std::string MakeDirectory(const std::string& path, const std::u16string&) override {
        std::lock_guard lock(m_lock);
        m_calls.push_back("MakeDirectory " + path);
        if (m_items.count(path))
            return kExistsText;
        m_items[path] = Item(path, true, 0);
        return "";
    }

private:
    static std::string Trimmed(std::string path) {
        if (path.size() > 2 && path.back() == '\\')
            path.pop_back();
        if (path.size() == 3 && path[1] == ':')
            path.pop_back();
        return path;
    }
    static std::string Parent(const std::string& path) {
        const auto cut = path.rfind('\\');
        return cut == std::string::npos ? std::string() : path.substr(0, cut);
    }
    static ServiceFileItem Item(const std::string& path, bool folder, std::uint64_t size) {
        ServiceFileItem item;
        item.name = path.substr(path.rfind('\\') + 1);
        item.wideName = platform::Utf16FromAnsi(item.name);
        item.folder = folder;
        item.attributes = folder ? 0x10 : 0x20;
        item.size = size;
        item.sizeText = std::to_string(size) + " B";
        item.creationTime = 1000;
        item.lastAccessTime = 2000;
        item.lastWriteTime = 3000;
        item.lastWriteText = "2026-12-15 04:00";
        return item;
    }
    void Add(const std::string& path, bool folder, std::uint64_t size) {
        std::lock_guard lock(m_lock);
        m_items[path] = Item(path, folder, size);
    }

    std::atomic<bool> m_holdListings{false};
    platform::Event m_listingHeld{platform::Event::Reset::Manual};
    platform::Event m_listingGate{platform::Event::Reset::Manual};
    std::mutex m_lock;
    std::map<std::string, ServiceFileItem> m_items;
    std::vector<ServiceDriveItem> m_drives;
    std::vector<std::string> m_calls;
};

// The explorer's copy driver: records each order and answers with a set outcome, after the
// step a test gives for the time the copy runs.
class FakeCopyDriver : public ServiceCopyDriver {
public:
    std::atomic<bool> localExplorer{true};
    std::atomic<bool> remoteExplorer{true};

    bool HasExplorer(const std::string& hostTag) override {
        return hostTag == kLocalHostTag ? localExplorer.load() : remoteExplorer.load();
    }
    CopyOutcome CopyTree(const CopyOrder& order) override {
        std::function<void()> whileCopying;
        {
            std::lock_guard lock(m_lock);
            whileCopying = m_whileCopying;
        }
        if (whileCopying)
            whileCopying();
        std::unique_lock lock(m_lock);
        m_orders.push_back(order);
        if (order.sourceHost == kRemoteHostTag && order.targetHost == kRemoteHostTag) {
            CopyOutcome refused;
            refused.error = "Copies within the other PC are not supported.";
            refused.refused = true;
            return refused;
        }
        return m_outcome;
    }
    void SetOutcome(CopyOutcome outcome) {
        std::lock_guard lock(m_lock);
        m_outcome = std::move(outcome);
    }
    void SetWhileCopying(std::function<void()> step) {
        std::lock_guard lock(m_lock);
        m_whileCopying = std::move(step);
    }
    std::vector<CopyOrder> Orders() {
        std::lock_guard lock(m_lock);
        return m_orders;
    }

private:
    std::mutex m_lock;
    std::vector<CopyOrder> m_orders;
    CopyOutcome m_outcome;
    std::function<void()> m_whileCopying;
};

// A registry in memory that several threads may use.
class LockedRegistry : public RegistryAccess {
public:
    bool KeyExists(RegistryHive hive, const std::string& key) override {
        std::lock_guard lock(m_lock);
        return m_keys.count({hive, Lower(key)}) != 0;
    }
    bool CreateKey(RegistryHive hive, const std::string& key) override {
        std::lock_guard lock(m_lock);
        m_keys.insert({hive, Lower(key)});
        return true;
    }
    std::optional<std::string> ReadText(RegistryHive hive, const std::string& key,
                                        const std::string& name) override {
        std::lock_guard lock(m_lock);
        auto it = m_texts.find({hive, Lower(key) + "|" + Lower(name)});
        return it == m_texts.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<uint32_t> ReadDword(RegistryHive, const std::string&,
                                      const std::string&) override {
        return std::nullopt;
    }
    bool WriteText(RegistryHive hive, const std::string& key, const std::string& name,
                   const std::string& value) override {
        std::lock_guard lock(m_lock);
        if (!m_keys.count({hive, Lower(key)}))
            return false;
        m_texts[{hive, Lower(key) + "|" + Lower(name)}] = value;
        return true;
    }
    bool WriteDword(RegistryHive, const std::string&, const std::string&, uint32_t) override {
        return false;
    }
    void SetText(const std::string& key, const std::string& name, const std::string& value) {
        CreateKey(RegistryHive::CurrentUser, key);
        WriteText(RegistryHive::CurrentUser, key, name, value);
    }

private:
    static std::string Lower(std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    }
    std::mutex m_lock;
    std::set<std::pair<RegistryHive, std::string>> m_keys;
    std::map<std::pair<RegistryHive, std::string>, std::string> m_texts;
};

// The program around one pipe service, as test doubles, with the host-call lock that its
// hosts share. A fixture derives from it and builds its service over them.
struct ServiceDoubles {
    Trace trace;
    FakeServiceLink link;
    FakeRemoteHost remote;
    FakeCopyDriver copier;
    LockedRegistry registry;
    std::mutex hostCalls;
};

// A module host that records the modules it was asked to start.
class FakeModuleHost : public ServiceModuleHost {
public:
    std::atomic<bool> commandRunning{false};
    std::atomic<int> rescans{0};
    bool InvokeModule(const std::string&, const std::string&) override {
        return !commandRunning.load();
    }
    void RescanModules() override { ++rescans; }
};

} // namespace pontix::test
