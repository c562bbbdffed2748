#pragma once

#include "platform/file_attributes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Windows network through Samba's client library, which is opened at run time: a machine
// without it runs on and only has no network. Places are smb:// addresses ("smb://" the
// workgroups, "smb://GROUP" its computers, "smb://server" its shares, "smb://server/share/dir"
// a folder); UncToSmbUrl turns the Windows form "\\server\share\dir" into one. A server name
// may carry a port ("server:44500").
//
// Every call is bounded by the time-out given at Open, so a dead host fails instead of
// hanging; still, they take seconds and never belong on a GUI thread. One context serves the
// whole program: calls are taken one at a time. Failures leave their Win32 code in the last
// error: 5 access refused (a logon may help), 53 server or network path not found, 2/3
// missing, others as errno maps them.
namespace pontix::platform {

enum class SmbEntryType {
    Workgroup = 1,
    Server = 2,
    DiskShare = 3,
    PrinterShare = 4,
    CommsShare = 5,
    IpcShare = 6,
    Folder = 7,
    File = 8,
    Link = 9,
};

struct SmbEntry {
    SmbEntryType type = SmbEntryType::File;
    std::string name;
    std::string comment;
};

class SmbClient;

// An open file of a share; closed when the object dies.
class SmbFile {
public:
    SmbFile(SmbFile&& other) noexcept;
    SmbFile& operator=(SmbFile&& other) noexcept;
    SmbFile(const SmbFile&) = delete;
    SmbFile& operator=(const SmbFile&) = delete;
    ~SmbFile();

    // Up to length bytes; fewer only at the end of the file.
    bool Read(void* buffer, size_t length, size_t& done);
    bool Write(const void* buffer, size_t length);
    bool Seek(uint64_t offset);
    bool Close();

private:
    friend class SmbClient;
    SmbFile(SmbClient& client, void* handle) : m_client(&client), m_handle(handle) {}

    SmbClient* m_client = nullptr;
    void* m_handle = nullptr; // SMBCFILE*
};

class SmbClient {
public:
    struct Options {
        std::string library = "libsmbclient.so.0";
        int timeoutMs = 8000;
    };

    // Nothing, with 126, when the library cannot be loaded or set up.
    static std::unique_ptr<SmbClient> Open(const Options& options);
    ~SmbClient();
    SmbClient(const SmbClient&) = delete;
    SmbClient& operator=(const SmbClient&) = delete;

    // "\\server\share\dir" -> "smb://server/share/dir"; "" -> "smb://"; a name without
    // backslashes names a workgroup or a server ("GROUP" -> "smb://GROUP").
    static std::string UncToSmbUrl(std::string_view unc);

    std::optional<std::vector<SmbEntry>> List(const std::string& url);
    std::optional<FileInfo> Stat(const std::string& url);
    enum class WriteMode {
        CreateNew, // fails with 80 when the name is taken
        Append,    // an existing file, written at its end
    };
    std::optional<SmbFile> OpenRead(const std::string& url);
    std::optional<SmbFile> OpenWrite(const std::string& url, WriteMode mode);
    bool MakeFolder(const std::string& url);
    bool DeleteFile(const std::string& url);
    bool RemoveFolder(const std::string& url);
    // Replaces a file of the new name.
    bool Rename(const std::string& from, const std::string& to);
    // Null: unchanged (the creation time cannot be set).
    bool SetTimes(const std::string& url, const FileTime* lastAccess, const FileTime* lastWrite);

    // The logon used for a server from now on, kept in memory only for this run. The texts
    // are wiped when replaced, forgotten or at the end.
    void SetLogon(const std::string& server, const std::string& user, const std::string& password);
    void ForgetLogon(const std::string& server);

private:
    struct Api;
    struct Logon {
        std::string user;
        std::string password;
    };
    friend class SmbFile;
    friend struct SmbCallbacks;

    SmbClient(std::unique_ptr<Api> api);
    void FillLogon(const char* server, char* user, int userLength, char* password,
                   int passwordLength, char* workgroup, int workgroupLength);

    std::unique_ptr<Api> m_api;
    std::mutex m_lock; // the library's context serves one call at a time
    std::mutex m_logonLock;
    std::map<std::string, Logon> m_logons; // by upper-cased server name
};

// Overwrites a text's characters before it is dropped.
void WipeText(std::string& text);
void WipeText(std::u16string& text);

} // namespace pontix::platform
