#pragma once

// Test modules copied under the file names a test needs, and a host that records what its
// modules say.

#include "app/config_fakes.h"
#include "app/trace.h"
#include "modules/lib_agent.h"
#include "modules/module_path_list.h"
#include "platform/dynamic_library.h"
#include "support/build_paths.h"
#include "support/scratch_dir.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pontix::test {

// Waits for a condition that the module threads make true; generous, since it only
// bounds a failing test.
inline bool WaitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// A copy of a built test module under the given file name (a copy is a library of its own).
inline std::string InstallTestModule(const std::filesystem::path& folder,
                                     const std::string& variant, const std::string& fileName) {
    std::filesystem::create_directories(folder);
    const auto target = folder / fileName;
    std::filesystem::copy_file(TestModuleDir() + "/" + variant + ".so", target,
                               std::filesystem::copy_options::overwrite_existing);
    return target.string();
}

class RecordingEvents : public ModuleHostEvents {
public:
    void HandleLibData(const std::string& moduleName, const std::string& text) override {
        std::lock_guard lock(m_lock);
        m_texts.emplace_back(moduleName, text);
    }
    bool FetchModules(const std::vector<std::pair<std::string, std::string>>& pairs) override {
        std::lock_guard lock(m_lock);
        m_fetches.push_back(pairs);
        return true;
    }
    std::vector<std::pair<std::string, std::string>> Texts() {
        std::lock_guard lock(m_lock);
        return m_texts;
    }
    bool Saw(const std::string& moduleName, const std::string& text) {
        std::lock_guard lock(m_lock);
        for (const auto& [name, said] : m_texts)
            if (name == moduleName && said == text)
                return true;
        return false;
    }
    std::vector<std::vector<std::pair<std::string, std::string>>> Fetches() {
        std::lock_guard lock(m_lock);
        return m_fetches;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::string, std::string>> m_texts;
    std::vector<std::vector<std::pair<std::string, std::string>>> m_fetches;
};

// Reads a counter of a loaded test module through a handle of our own on the same file.
class ModuleProbe {
public:
    explicit ModuleProbe(const std::string& path)
        : m_library(platform::DynamicLibrary::Load(path)) {}
    int QueryCalls() const { return Counter("TestModule_QueryCalls"); }
    int Polls() const { return Counter("TestModule_Polls"); }
    bool Inside() const {
        auto* inside = m_library->Lookup<bool()>("TestModule_Inside");
        return inside && inside();
    }
    void Release() const {
        if (auto* release = m_library->Lookup<void()>("TestModule_Release"))
            release();
    }

private:
    int Counter(const char* name) const {
        auto* counter = static_cast<std::atomic<int>*>(m_library->Symbol(name));
        return counter ? counter->load() : -1;
    }
    std::optional<platform::DynamicLibrary> m_library;
};

struct HostFixture {
    HostFixture()
        : agent(trace, paths, menu,
                ModuleHostOptions{[](const std::string& p) { return std::optional(p); },
                                  [this](const std::string& folder) {
                                      created.push_back(folder);
                                      return true;
                                  },
                                  "C:\\AppData", 0}) {
        agent.SetEvents(&events);
    }
    void Register(int number, const std::string& path) {
        char name[32];
        std::snprintf(name, sizeof name, "ModulesPath%03d", number);
        registry.SetText(ModuleRegistrationKey(), name, path);
    }

    ScratchDir dir{"modules"};
    Trace trace;
    MemoryRegistry registry;
    CModulePathList paths{registry};
    DynamicMenu menu;
    RecordingEvents events;
    std::vector<std::string> created;
    CLibAgent agent;
};

} // namespace pontix::test
