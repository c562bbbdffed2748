#pragma once

// CDynamicLib: one loaded module library, its entry points, its input queue and the thread
// that polls it. The module host owns it through shared pointers, so that a thread that
// outlives its wait at unloading still holds a live object.

#include "platform/dynamic_library.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/version.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <pontix/module.h>
#include <string>

namespace pontix {

// Turns a module path (Windows form, or native) into the native path to load.
using ModulePathResolver = std::function<std::optional<std::string>(const std::string& path)>;

class CDynamicLib {
public:
    static constexpr std::uint16_t kModuleIdBase = 0x1000;
    static constexpr int kFirstBufferSize = 10'240;

    explicit CDynamicLib(ModulePathResolver resolve) : m_resolve(std::move(resolve)) {}
    ~CDynamicLib();
    CDynamicLib(const CDynamicLib&) = delete;
    CDynamicLib& operator=(const CDynamicLib&) = delete;

    // Loads (or, when loaded, re-reads the version of) the library and accepts it: true when
    // both entry points are there and the description holds a menu collection.
    bool Load(const std::string& path, int moduleNumber);
    // Load again from the stored path, keeping the module id.
    bool Reload();

    // One poll of the module's output: true when it produced a text (possibly empty).
    bool PollOutput(std::string& text);
    // Hands the oldest queued text to the module; true when more than one was waiting.
    bool DeliverInput();
    // False when the module is being destroyed.
    bool Queue(const std::string& text);

    // Clears the entry points under the IO lock and unloads the library, keeping the object
    // and its thread (a newer version is being fetched).
    void UnloadForUpdate();

    // Sets the deleting and stop flags, drops the queue, waits for the thread (100 ms, then
    // up to 10 s) and unloads the library. A thread still inside the module after that keeps
    // the library loaded: unloading code that runs would crash the program.
    void Destroy();

    void StartThread(std::function<void()> body, const std::string& name);

    // Sets the stop flag and wakes the module's thread from its wait.
    void RequestStop();
    // The module thread's sleep until its next poll is due; a stop request ends it early.
    void WaitForStop(std::uint32_t ms) { m_stopRequested.Wait(ms); }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_deleting{false};
    std::atomic<std::uint8_t> m_updateMark{0};

    std::uint16_t ModuleId() const { return m_moduleId.load(); }
    platform::VersionQuad Version() const;
    std::string FileName() const;
    std::string Path() const;
    std::string MenuText() const;
    // Texts handed to the module that it has not taken yet.
    std::size_t QueuedTexts() const;

private:
    bool LoadLocked(const std::string& path, std::optional<int> moduleNumber);
    void ReadVersion();

    ModulePathResolver m_resolve;
    std::atomic<std::uint16_t> m_moduleId{0};
    platform::Event m_stopRequested{platform::Event::Reset::Manual};

    mutable std::mutex m_stateLock; // names, version, menu text, library
    platform::VersionQuad m_version{0, 0, 0, 0};
    std::string m_fileName;
    std::string m_path;
    std::string m_menuText;
    std::optional<platform::DynamicLibrary> m_library;

    mutable std::mutex m_ioLock; // IO calls and clearing the entry points
    ZevDynamicLibQuery m_query = nullptr;
    ZevDynamicLibIo m_io = nullptr;

    mutable std::mutex m_queueLock;
    std::deque<std::string> m_input;

    std::unique_ptr<platform::Thread> m_thread;
};

} // namespace pontix
