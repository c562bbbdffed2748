#include "modules/dynamic_lib.h"

#include "modules/module_text.h"

#include <chrono>
#include <vector>

namespace pontix {

namespace {

constexpr std::uint32_t kThreadWaitMs = 100 + 1'000 * 10;

// Calls the entry point with a 10,240-byte buffer and, when it asks for more, once more
// with the size it named. The result of the last call; the text when it is 0 or more.
template <typename Call> int CallWithGrowingBuffer(Call call, std::string& text) {
    std::vector<char> buffer(CDynamicLib::kFirstBufferSize, '\0');
    int size = CDynamicLib::kFirstBufferSize;
    int result = call(buffer.data(), &size);
    if (result < 0) {
        if (size <= 0 || size >= 64 * 1024 * 1024)
            return result; // a size no module needs: take it as nothing to say
        buffer.assign(static_cast<std::size_t>(size) + 1, '\0');
        int second = size;
        result = call(buffer.data(), &second);
    }
    if (result >= 0) {
        buffer.back() = '\0'; // a module that forgot the terminator cannot make us read on
        text.assign(buffer.data());
    }
    return result;
}

} // namespace

CDynamicLib::~CDynamicLib() {
    Destroy();
}

bool CDynamicLib::Load(const std::string& path, int moduleNumber) {
    return LoadLocked(path, moduleNumber);
}

bool CDynamicLib::Reload() {
    return LoadLocked(Path(), std::nullopt);
}

bool CDynamicLib::LoadLocked(const std::string& path, std::optional<int> moduleNumber) {
    {
        std::lock_guard lock(m_stateLock);
        if (m_library && m_library->IsLoaded()) {
            ReadVersion();
            return true;
        }
        m_path = path;
        m_fileName = ModuleFileName(path);
    }
    const auto native = m_resolve ? m_resolve(path) : std::optional<std::string>(path);
    if (!native)
        return false;
    auto library = platform::DynamicLibrary::Load(*native);
    if (!library)
        return false;
    auto* query = library->Lookup<int(char*, int*)>(PONTIX_MODULE_QUERY_NAME);
    if (!query)
        return false;
    std::string description;
    const int answer =
        CallWithGrowingBuffer([query](char* b, int* s) { return query(b, s); }, description);
    if (answer <= 0)
        return false;
    auto menu = MenuTextOf(description);
    if (!menu)
        return false;
    auto* io = library->Lookup<int(char*, int*, int)>(PONTIX_MODULE_IO_NAME);
    {
        std::lock_guard lock(m_stateLock);
        m_library = std::move(library);
        m_menuText = std::move(*menu);
        ReadVersion();
    }
    {
        std::lock_guard io_lock(m_ioLock);
        m_query = query;
        m_io = io;
    }
    if (moduleNumber)
        m_moduleId.store(static_cast<std::uint16_t>(*moduleNumber + kModuleIdBase));
    m_updateMark.store(0);
    return io != nullptr;
}

void CDynamicLib::ReadVersion() {
    if (!m_library || !m_library->IsLoaded())
        return;
    const auto* text = static_cast<const char*>(m_library->Symbol(PONTIX_MODULE_VERSION_NAME));
    if (!text)
        return;
    // Read at most a short text: the export is a C string of the module's own.
    std::string version;
    for (int i = 0; i < 64 && text[i] != '\0'; ++i)
        version += text[i];
    m_version = platform::ParseVersionQuad(version);
}

bool CDynamicLib::PollOutput(std::string& text) {
    text.clear();
    if (m_deleting.load())
        return false;
    std::lock_guard lock(m_ioLock);
    if (!m_io)
        return false;
    ZevDynamicLibIo io = m_io;
    const int result = CallWithGrowingBuffer([io](char* b, int* s) { return io(b, s, 0); }, text);
    if (result < 0)
        text.clear();
    return result >= 0;
}

bool CDynamicLib::DeliverInput() {
    if (m_deleting.load())
        return false;
    std::string text;
    bool more = false;
    {
        std::lock_guard lock(m_queueLock);
        if (m_input.empty())
            return false;
        more = m_input.size() > 1;
        text = std::move(m_input.front());
        m_input.pop_front();
    }
    std::lock_guard lock(m_ioLock);
    if (m_io) {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        int size = static_cast<int>(text.size());
        m_io(buffer.data(), &size, 1);
    }
    return more;
}

bool CDynamicLib::Queue(const std::string& text) {
    if (m_deleting.load())
        return false;
    std::lock_guard lock(m_queueLock);
    m_input.push_back(text);
    return true;
}

void CDynamicLib::UnloadForUpdate() {
    m_updateMark.store(2);
    {
        std::lock_guard lock(m_ioLock);
        m_query = nullptr;
        m_io = nullptr;
    }
    std::lock_guard lock(m_stateLock);
    m_library.reset();
}

void CDynamicLib::StartThread(std::function<void()> body, const std::string& name) {
    m_thread = std::make_unique<platform::Thread>(name, std::move(body));
}

void CDynamicLib::RequestStop() {
    m_stop.store(true);
    m_stopRequested.Set();
}

void CDynamicLib::Destroy() {
    m_deleting.store(true);
    {
        std::lock_guard lock(m_queueLock);
        m_input.clear();
    }
    bool threadEnded = true;
    if (m_thread) {
        RequestStop();
        threadEnded = m_thread->WaitExit(kThreadWaitMs);
        m_thread.reset();
    }
    if (!threadEnded)
        return;
    {
        std::lock_guard lock(m_ioLock);
        m_query = nullptr;
        m_io = nullptr;
    }
    std::lock_guard lock(m_stateLock);
    m_library.reset();
}

platform::VersionQuad CDynamicLib::Version() const {
    std::lock_guard lock(m_stateLock);
    return m_version;
}
std::string CDynamicLib::FileName() const {
    std::lock_guard lock(m_stateLock);
    return m_fileName;
}
std::string CDynamicLib::Path() const {
    std::lock_guard lock(m_stateLock);
    return m_path;
}
std::string CDynamicLib::MenuText() const {
    std::lock_guard lock(m_stateLock);
    return m_menuText;
}

std::size_t CDynamicLib::QueuedTexts() const {
    std::lock_guard lock(m_queueLock);
    return m_input.size();
}
} // namespace pontix
