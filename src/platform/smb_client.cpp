#include "platform/smb_client.h"

#include "platform/dynamic_library.h"
#include "platform/file_times.h"
#include "platform/win32_error.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <libsmbclient.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <utility>

namespace pontix::platform {

namespace {

// The library's own user-data getter, for the logon callback.
std::atomic<void* (*)(SMBCCTX*)> g_getUserData{nullptr};

// The errors of the network that mean "that place is not there".
bool IsUnreachable(int err) {
    return err == EHOSTUNREACH || err == ENETUNREACH || err == ECONNREFUSED || err == ETIMEDOUT ||
           err == ENODEV || err == ECONNRESET || err == EIO;
}

std::string UpperServer(std::string_view server) {
    std::string name(server.substr(0, server.find(':')));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    });
    return name;
}

void CopyText(const std::string& text, char* out, int length) {
    if (!out || length <= 0)
        return;
    const size_t n = std::min(text.size(), static_cast<size_t>(length - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace

void WipeText(std::string& text) {
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = '\0';
    text.clear();
}

void WipeText(std::u16string& text) {
    volatile char16_t* p = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = u'\0';
    text.clear();
}

// The entry points looked up by name, and the one context.
struct SmbClient::Api {
    DynamicLibrary library;
    SMBCCTX* context = nullptr;
    decltype(&smbc_free_context) freeContext = nullptr;
    smbc_opendir_fn opendir = nullptr;
    smbc_readdir_fn readdir = nullptr;
    smbc_closedir_fn closedir = nullptr;
    smbc_stat_fn stat = nullptr;
    smbc_open_fn open = nullptr;
    smbc_read_fn read = nullptr;
    smbc_write_fn write = nullptr;
    smbc_close_fn close = nullptr;
    smbc_mkdir_fn mkdir = nullptr;
    smbc_unlink_fn unlink = nullptr;
    smbc_rmdir_fn rmdir = nullptr;
    smbc_rename_fn rename = nullptr;
    smbc_lseek_fn lseek = nullptr;
    smbc_utimes_fn utimes = nullptr;

    explicit Api(DynamicLibrary lib) : library(std::move(lib)) {}
    ~Api() {
        if (context && freeContext)
            freeContext(context, 1);
        // Samba's library keeps process-wide state from its first use (talloc pools, its
        // configuration); unloading it under that state is not safe, so it stays to the end.
        library.KeepLoaded();
    }
};

struct SmbCallbacks {
    static void Auth(SMBCCTX* context, const char* server, const char*, char* workgroup,
                     int workgroupLength, char* user, int userLength, char* password,
                     int passwordLength) {
        // The user data is the client (set before the context was initialised).
        static_cast<SmbClient*>(g_getUserData.load()(context))
            ->FillLogon(server, user, userLength, password, passwordLength, workgroup,
                        workgroupLength);
    }
};

SmbClient::SmbClient(std::unique_ptr<Api> api) : m_api(std::move(api)) {}

SmbClient::~SmbClient() {
    m_api.reset();
    for (auto& [server, logon] : m_logons) {
        WipeText(logon.user);
        WipeText(logon.password);
    }
}

std::unique_ptr<SmbClient> SmbClient::Open(const Options& options) {
    auto library = DynamicLibrary::Load(options.library);
    if (!library)
        return nullptr;
    auto api = std::make_unique<Api>(std::move(*library));
    const DynamicLibrary& lib = api->library;
    auto newContext = lib.Lookup<SMBCCTX*()>("smbc_new_context");
    auto initContext = lib.Lookup<SMBCCTX*(SMBCCTX*)>("smbc_init_context");
    auto setTimeout = lib.Lookup<void(SMBCCTX*, int)>("smbc_setTimeout");
    auto setUserData = lib.Lookup<void(SMBCCTX*, void*)>("smbc_setOptionUserData");
    auto getUserData = lib.Lookup<void*(SMBCCTX*)>("smbc_getOptionUserData");
    auto setAuth = lib.Lookup<void(SMBCCTX*, smbc_get_auth_data_with_context_fn)>(
        "smbc_setFunctionAuthDataWithContext");
    auto setKerberos = lib.Lookup<void(SMBCCTX*, smbc_bool)>("smbc_setOptionUseKerberos");
    auto setFallback = lib.Lookup<void(SMBCCTX*, smbc_bool)>("smbc_setOptionFallbackAfterKerberos");
    api->freeContext = lib.Lookup<int(SMBCCTX*, int)>("smbc_free_context");
    const auto get = [&lib](const char* name) { return lib.Symbol(name); };
    void* getters[] = {
        get("smbc_getFunctionOpendir"),  get("smbc_getFunctionReaddir"),
        get("smbc_getFunctionClosedir"), get("smbc_getFunctionStat"),
        get("smbc_getFunctionOpen"),     get("smbc_getFunctionRead"),
        get("smbc_getFunctionWrite"),    get("smbc_getFunctionClose"),
        get("smbc_getFunctionMkdir"),    get("smbc_getFunctionUnlink"),
        get("smbc_getFunctionRmdir"),    get("smbc_getFunctionRename"),
        get("smbc_getFunctionLseek"),    get("smbc_getFunctionUtimes"),
    };
    static_assert(std::size(getters) == 14);
    const bool complete =
        newContext && initContext && setTimeout && setUserData && getUserData && setAuth &&
        api->freeContext &&
        std::all_of(std::begin(getters), std::end(getters), [](void* p) { return p != nullptr; });
    if (!complete) {
        SetLastError(win32::kModNotFound);
        return nullptr;
    }
    SMBCCTX* context = newContext();
    if (!context) {
        SetLastError(win32::kModNotFound);
        return nullptr;
    }
    g_getUserData.store(getUserData);
    std::unique_ptr<SmbClient> client(new SmbClient(nullptr));
    setTimeout(context, options.timeoutMs);
    setUserData(context, client.get());
    setAuth(context, &SmbCallbacks::Auth);
    // A name and a password from the logon, never a ticket cache of the session.
    if (setKerberos && setFallback) {
        setKerberos(context, false);
        setFallback(context, true);
    }
    if (!initContext(context)) {
        api->freeContext(context, 0);
        SetLastError(win32::kModNotFound);
        return nullptr;
    }
    api->context = context;
    using Getter = void* (*)(SMBCCTX*);
    const auto fn = [context](void* getter) { return reinterpret_cast<Getter>(getter)(context); };
    api->opendir = reinterpret_cast<smbc_opendir_fn>(fn(getters[0]));
    api->readdir = reinterpret_cast<smbc_readdir_fn>(fn(getters[1]));
    api->closedir = reinterpret_cast<smbc_closedir_fn>(fn(getters[2]));
    api->stat = reinterpret_cast<smbc_stat_fn>(fn(getters[3]));
    api->open = reinterpret_cast<smbc_open_fn>(fn(getters[4]));
    api->read = reinterpret_cast<smbc_read_fn>(fn(getters[5]));
    api->write = reinterpret_cast<smbc_write_fn>(fn(getters[6]));
    api->close = reinterpret_cast<smbc_close_fn>(fn(getters[7]));
    api->mkdir = reinterpret_cast<smbc_mkdir_fn>(fn(getters[8]));
    api->unlink = reinterpret_cast<smbc_unlink_fn>(fn(getters[9]));
    api->rmdir = reinterpret_cast<smbc_rmdir_fn>(fn(getters[10]));
    api->rename = reinterpret_cast<smbc_rename_fn>(fn(getters[11]));
    api->lseek = reinterpret_cast<smbc_lseek_fn>(fn(getters[12]));
    api->utimes = reinterpret_cast<smbc_utimes_fn>(fn(getters[13]));
    client->m_api = std::move(api);
    return client;
}

std::string SmbClient::UncToSmbUrl(std::string_view unc) {
    std::string url = "smb://";
    size_t start = 0;
    while (start < unc.size() && (unc[start] == '\\' || unc[start] == '/'))
        ++start;
    for (size_t i = start; i < unc.size(); ++i)
        url += unc[i] == '\\' ? '/' : unc[i];
    while (url.size() > 6 && url.back() == '/')
        url.pop_back();
    return url;
}

// ---------------------------------------------------------------------------------------------
// Logons

void SmbClient::SetLogon(const std::string& server, const std::string& user,
                         const std::string& password) {
    std::lock_guard lock(m_logonLock);
    Logon& logon = m_logons[UpperServer(server)];
    WipeText(logon.user);
    WipeText(logon.password);
    logon.user = user;
    logon.password = password;
}

void SmbClient::ForgetLogon(const std::string& server) {
    std::lock_guard lock(m_logonLock);
    auto it = m_logons.find(UpperServer(server));
    if (it == m_logons.end())
        return;
    WipeText(it->second.user);
    WipeText(it->second.password);
    m_logons.erase(it);
}

void SmbClient::FillLogon(const char* server, char* user, int userLength, char* password,
                          int passwordLength, char*, int) {
    std::lock_guard lock(m_logonLock);
    auto it = m_logons.find(UpperServer(server ? server : ""));
    // Without a logon of its own a server is asked as a guest.
    CopyText(it != m_logons.end() ? it->second.user : std::string(), user, userLength);
    CopyText(it != m_logons.end() ? it->second.password : std::string(), password, passwordLength);
}

// ---------------------------------------------------------------------------------------------
// Listings and files

namespace {

// The last error of a failed call. Below a share a missing name is a missing file (2); above,
// a server or share that is not there (53).
void SetNetworkError(int err, bool belowShare) {
    // A connection that dropped since its last use fails some calls without an errno.
    if (err == 0)
        err = EIO;
    if (IsUnreachable(err) || (err == ENOENT && !belowShare)) {
        SetLastError(win32::kBadNetPath);
        return;
    }
    SetLastErrorFromErrno(err);
}

void SetNetworkError(int err, const std::string& url) {
    const size_t start = std::min<size_t>(url.size(), 6); // after "smb://"
    SetNetworkError(
        err, std::count(url.begin() + static_cast<std::ptrdiff_t>(start), url.end(), '/') >= 2);
}

FileInfo InfoFromStat(const struct stat& st, std::string_view name) {
    FileInfo info;
    if (S_ISDIR(st.st_mode))
        info.attributes |= attr::kDirectory;
    else
        info.attributes |= attr::kArchive;
    if (!(st.st_mode & S_IWUSR))
        info.attributes |= attr::kReadOnly;
    if (!name.empty() && name[0] == '.')
        info.attributes |= attr::kHidden;
    info.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    info.lastWrite = FileTimeFromUnix(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
    info.lastAccess =
        FileTimeFromUnix(st.st_atim.tv_sec, static_cast<uint32_t>(st.st_atim.tv_nsec));
    info.creation = FileTimeFromUnix(st.st_ctim.tv_sec, static_cast<uint32_t>(st.st_ctim.tv_nsec));
    return info;
}

} // namespace

std::optional<std::vector<SmbEntry>> SmbClient::List(const std::string& url) {
    std::lock_guard lock(m_lock);
    errno = 0;
    SMBCFILE* dir = m_api->opendir(m_api->context, url.c_str());
    if (!dir) {
        SetNetworkError(errno, url);
        return std::nullopt;
    }
    std::vector<SmbEntry> entries;
    while (struct smbc_dirent* entry = m_api->readdir(m_api->context, dir)) {
        const std::string_view name(entry->name);
        if (name == "." || name == "..")
            continue;
        SmbEntry item;
        item.type = static_cast<SmbEntryType>(entry->smbc_type);
        item.name = std::string(name);
        if (entry->comment)
            item.comment = entry->comment;
        entries.push_back(std::move(item));
    }
    m_api->closedir(m_api->context, dir);
    SetLastError(win32::kSuccess);
    return entries;
}

std::optional<FileInfo> SmbClient::Stat(const std::string& url) {
    std::lock_guard lock(m_lock);
    struct stat st {};
    errno = 0;
    if (m_api->stat(m_api->context, url.c_str(), &st) != 0) {
        SetNetworkError(errno, url);
        return std::nullopt;
    }
    const auto slash = url.find_last_of('/');
    return InfoFromStat(st, slash == std::string::npos ? url : url.substr(slash + 1));
}

std::optional<SmbFile> SmbClient::OpenRead(const std::string& url) {
    std::lock_guard lock(m_lock);
    errno = 0;
    SMBCFILE* file = m_api->open(m_api->context, url.c_str(), O_RDONLY, 0);
    if (!file) {
        SetNetworkError(errno, url);
        return std::nullopt;
    }
    return SmbFile(*this, file);
}

std::optional<SmbFile> SmbClient::OpenWrite(const std::string& url, WriteMode mode) {
    std::lock_guard lock(m_lock);
    errno = 0;
    const int flags = mode == WriteMode::CreateNew ? O_WRONLY | O_CREAT | O_EXCL : O_WRONLY;
    SMBCFILE* file = m_api->open(m_api->context, url.c_str(), flags, 0644);
    if (!file) {
        if (errno == EEXIST)
            SetLastError(win32::kFileExists);
        else
            SetNetworkError(errno, url);
        return std::nullopt;
    }
    if (mode == WriteMode::Append && m_api->lseek(m_api->context, file, 0, SEEK_END) < 0) {
        SetNetworkError(errno ? errno : EIO, true);
        m_api->close(m_api->context, file);
        return std::nullopt;
    }
    return SmbFile(*this, file);
}

bool SmbClient::SetTimes(const std::string& url, const FileTime* lastAccess,
                         const FileTime* lastWrite) {
    if (!lastAccess && !lastWrite)
        return true;
    auto now = Stat(url);
    if (!now)
        return false;
    const auto timeval = [](FileTime time) {
        int64_t seconds = 0;
        uint32_t nanoseconds = 0;
        UnixFromFileTime(time, seconds, nanoseconds);
        struct timeval value {};
        value.tv_sec = static_cast<time_t>(seconds);
        value.tv_usec = static_cast<suseconds_t>(nanoseconds / 1000);
        return value;
    };
    struct timeval times[2] = {timeval(lastAccess ? *lastAccess : now->lastAccess),
                               timeval(lastWrite ? *lastWrite : now->lastWrite)};
    std::lock_guard lock(m_lock);
    errno = 0;
    if (m_api->utimes(m_api->context, url.c_str(), times) == 0)
        return true;
    SetNetworkError(errno, url);
    return false;
}

bool SmbClient::MakeFolder(const std::string& url) {
    std::lock_guard lock(m_lock);
    errno = 0;
    if (m_api->mkdir(m_api->context, url.c_str(), 0755) == 0)
        return true;
    if (errno == EEXIST)
        SetLastError(win32::kAlreadyExists);
    else
        SetNetworkError(errno, url);
    return false;
}

bool SmbClient::DeleteFile(const std::string& url) {
    std::lock_guard lock(m_lock);
    errno = 0;
    if (m_api->unlink(m_api->context, url.c_str()) == 0)
        return true;
    SetNetworkError(errno, url);
    return false;
}

bool SmbClient::RemoveFolder(const std::string& url) {
    std::lock_guard lock(m_lock);
    errno = 0;
    if (m_api->rmdir(m_api->context, url.c_str()) == 0)
        return true;
    SetNetworkError(errno, url);
    return false;
}

bool SmbClient::Rename(const std::string& from, const std::string& to) {
    std::lock_guard lock(m_lock);
    errno = 0;
    if (m_api->rename(m_api->context, from.c_str(), m_api->context, to.c_str()) == 0)
        return true;
    SetNetworkError(errno, from);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Files

SmbFile::SmbFile(SmbFile&& other) noexcept
    : m_client(other.m_client), m_handle(std::exchange(other.m_handle, nullptr)) {}

SmbFile& SmbFile::operator=(SmbFile&& other) noexcept {
    if (this != &other) {
        Close();
        m_client = other.m_client;
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

SmbFile::~SmbFile() {
    Close();
}

bool SmbFile::Read(void* buffer, size_t length, size_t& done) {
    done = 0;
    if (!m_handle) {
        SetLastError(win32::kInvalidHandle);
        return false;
    }
    std::lock_guard lock(m_client->m_lock);
    auto* file = static_cast<SMBCFILE*>(m_handle);
    while (done < length) {
        errno = 0;
        const ssize_t got = m_client->m_api->read(m_client->m_api->context, file,
                                                  static_cast<char*>(buffer) + done, length - done);
        if (got < 0) {
            SetNetworkError(errno, true);
            return false;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return true;
}

bool SmbFile::Write(const void* buffer, size_t length) {
    if (!m_handle) {
        SetLastError(win32::kInvalidHandle);
        return false;
    }
    std::lock_guard lock(m_client->m_lock);
    auto* file = static_cast<SMBCFILE*>(m_handle);
    size_t done = 0;
    while (done < length) {
        errno = 0;
        const ssize_t put = m_client->m_api->write(
            m_client->m_api->context, file, static_cast<const char*>(buffer) + done, length - done);
        if (put <= 0) {
            if (errno == ENOSPC)
                SetLastError(win32::kDiskFull);
            else
                SetNetworkError(errno ? errno : EIO, true);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

bool SmbFile::Seek(uint64_t offset) {
    if (!m_handle) {
        SetLastError(win32::kInvalidHandle);
        return false;
    }
    std::lock_guard lock(m_client->m_lock);
    errno = 0;
    if (m_client->m_api->lseek(m_client->m_api->context, static_cast<SMBCFILE*>(m_handle),
                               static_cast<off_t>(offset), SEEK_SET) >= 0)
        return true;
    SetNetworkError(errno ? errno : EIO, true);
    return false;
}

bool SmbFile::Close() {
    if (!m_handle)
        return true;
    std::lock_guard lock(m_client->m_lock);
    errno = 0;
    const int result = m_client->m_api->close(
        m_client->m_api->context, static_cast<SMBCFILE*>(std::exchange(m_handle, nullptr)));
    if (result != 0) {
        SetNetworkError(errno ? errno : EIO, true);
        return false;
    }
    return true;
}

} // namespace pontix::platform
