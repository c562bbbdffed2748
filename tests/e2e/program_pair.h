#pragma once

// Two pontix programs on the ports of a pontix-bridge program, each with its configuration
// folder, runtime folder and drive C:, and pontixctl started as a program on either of them.
// The fixture starts the three programs and stops every one of them again.

#include "platform/environment.h"
#include "platform/process.h"
#include "platform/signal_wait.h"
#include "support/build_paths.h"
#include "support/scratch_dir.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace pontix::test {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// Content that differs from file to file and from byte to byte.
inline std::string Pattern(size_t size, unsigned seed) {
    std::string data(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : data) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return data;
}

inline bool WaitUntil(const std::function<bool()>& condition, int seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Every regular file below a folder, by relative path, with its content.
inline std::map<std::string, std::string> TreeContents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = ReadAll(entry.path());
    return files;
}

// One "PC": configuration folder with its drive table, runtime folder, drive C:.
struct Pc {
    fs::path home, run, c, trace;

    Pc(const fs::path& root, const std::string& name, const std::string& bridgeSocket)
        : home(root / name / "home"), run(root / name / "run"), c(root / name / "c"),
          trace(root / name / "trace.log") {
        fs::create_directories(home / "registry");
        fs::create_directories(run);
        fs::create_directories(c);
        std::ofstream drives(home / "drives.ini");
        drives << "C = " << c.string() << "\n"
               << "E = sim:" << bridgeSocket << ", removable, capacity=2048K\n";
        WriteRegistry();
    }
    // The user's registry before pontix starts: the general trace into the trace file, plus
    // further trace switch lines and further key sections.
    void WriteRegistry(const std::string& traceLines = "", const std::string& sections = "") const {
        std::ofstream registry(home / "registry" / "HKCU.reg", std::ios::trunc);
        registry << "[SOFTWARE\\Zev\\Kestrune]\n"
                 << "\"ShowDebugStringPX\"=\"Y\"\n"
                 << "\"TraceFile\"=\"" << trace.string() << "\"\n"
                 << traceLines << sections;
    }
    void UseEnvironment() const {
        platform::SetEnv("PONTIX_HOME", home.string());
        platform::SetEnv("PONTIX_RUNTIME_DIR", run.string());
    }
};

// A pontixctl run with its output in files.
struct CtlProcess {
    std::optional<platform::Process> process;
    fs::path out, err;

    CtlProcess() = default;
    CtlProcess(CtlProcess&&) = default;
    CtlProcess& operator=(CtlProcess&&) = default;
    // A run still going when its test ends early (a failed assertion) ends with it.
    ~CtlProcess() {
        if (process && process->Pid() >= 0 && !process->ExitCode()) {
            process->Kill();
            process->Wait(5000);
        }
    }

    std::string Out() const { return ReadAll(out); }
    std::string Err() const { return ReadAll(err); }
    // The exit status, or -1 when it did not end in time (then it is killed).
    int Finish(uint32_t boundMs = 120000) {
        if (!process)
            return -2;
        if (!process->Wait(boundMs)) {
            process->Kill();
            process->Wait(5000);
            return -1;
        }
        return process->ExitCode().value_or(-2);
    }
};

class ProgramPairTest : public ::testing::Test {
protected:
    explicit ProgramPairTest(const char* scratchName) : m_dir(scratchName) {}

    void SetUp() override {
        fs::create_directories(m_dir.path() / "sock");
        m_bridge = platform::Process::Start({BridgeProgramPath(), "--socket-dir",
                                             (m_dir.path() / "sock").string(), "--rate", "usb2"});
        ASSERT_TRUE(m_bridge);
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(m_dir.path() / "sock" / "control.sock"); }));
        m_a = StartPc(m_pcA);
        m_b = StartPc(m_pcB);
        ASSERT_TRUE(m_a && m_b);
        // pontixctl waits for the link itself.
        CtlProcess status = Ctl({"status", "--wait", "60"});
        ASSERT_EQ(status.Finish(), 0) << status.Out() << status.Err() << ReadAll(m_pcA.trace);
        // On line means the other PC has answered the login: a listing goes through at once.
        CtlProcess listing = Ctl({"ls", "C:\\"});
        ASSERT_EQ(listing.Finish(), 0) << listing.Out() << listing.Err() << ReadAll(m_pcA.trace);
    }
    void TearDown() override {
        for (auto* process : {&m_b, &m_a, &m_bridge}) {
            if (!*process)
                continue;
            platform::SendTerminationSignal((*process)->Pid());
            if (!(*process)->Wait(15000)) {
                (*process)->Kill();
                (*process)->Wait(5000);
            }
        }
        // Later tests of this process use the scratch folders of the test main again.
        platform::SetEnv("PONTIX_HOME", (ScratchRoot() / "home").string());
        platform::SetEnv("PONTIX_RUNTIME_DIR", (ScratchRoot() / "run").string());
    }

    std::optional<platform::Process> StartPc(const Pc& pc) {
        pc.UseEnvironment();
        std::vector<std::string> argv = {PontixProgramPath(), "--headless"};
        for (const std::string& argument : ExtraArguments(pc))
            argv.push_back(argument);
        return platform::Process::Start(argv);
    }
    // Further command-line arguments of that PC's pontix.
    virtual std::vector<std::string> ExtraArguments(const Pc& /*pc*/) { return {}; }

    // Starts pontixctl as a program on PC A.
    CtlProcess Ctl(const std::vector<std::string>& arguments) { return CtlOn(m_pcA, arguments); }
    // Starts pontixctl as a program on that PC; its standard input is the file `input`
    // (nothing to read when none is given).
    CtlProcess CtlOn(const Pc& pc, const std::vector<std::string>& arguments,
                     const fs::path& input = "/dev/null") {
        static int counter = 0;
        CtlProcess run;
        const std::string stem = "ctl-" + std::to_string(counter++);
        run.out = m_dir.path() / (stem + ".out");
        run.err = m_dir.path() / (stem + ".err");
        std::vector<std::string> argv = {
            "/bin/sh",
            "-c",
            "out=$1; err=$2; in=$3; shift 3; exec \"$@\" >\"$out\" 2>\"$err\" "
            "<\"$in\"",
            "sh",
            run.out.string(),
            run.err.string(),
            input.string(),
            CtlProgramPath()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        pc.UseEnvironment();
        run.process = platform::Process::Start(argv);
        return run;
    }
    int CtlStatus(const std::vector<std::string>& arguments, std::string* out = nullptr) {
        return CtlStatusOn(m_pcA, arguments, out);
    }
    int CtlStatusOn(const Pc& pc, const std::vector<std::string>& arguments,
                    std::string* out = nullptr) {
        CtlProcess run = CtlOn(pc, arguments);
        const int status = run.Finish();
        if (out != nullptr)
            *out = run.Out() + run.Err();
        return status;
    }

    ScratchDir m_dir;
    Pc m_pcA{m_dir.path(), "a", (m_dir.path() / "sock" / "port-a.sock").string()};
    Pc m_pcB{m_dir.path(), "b", (m_dir.path() / "sock" / "port-b.sock").string()};
    std::optional<platform::Process> m_bridge, m_a, m_b;
};

} // namespace pontix::test
