#pragma once

// Two complete remote file services in one process, their links looped back to back
// through the real receive dispatcher: what one side queues, the other receives. Each
// side has its own drive C: in a scratch folder, and the home, trash and user folders
// point into scratch folders too.

#include "link/frame.h"
#include "link/frame_list.h"
#include "link/rx_dispatcher.h"
#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "protocol/remote_file_service.h"
#include "protocol/transfer_file_store.h"
#include "scratch_drive_files.h"
#include "support/scratch_dir.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pontix::test {

// Sets an environment variable for the life of the object.
class EnvOverride {
public:
    EnvOverride(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvOverride() {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// What the kernels tell the program around them.
class RecordingHost : public KernelHost {
public:
    void PostFrameMessage(std::uint32_t id, std::uintptr_t wParam, std::intptr_t) override {
        std::lock_guard lock(m_lock);
        m_messages.push_back({id, wParam});
    }
    void RemoteSpecialFolder(std::uint32_t id, const std::u16string& path) override {
        std::lock_guard lock(m_lock);
        m_folders.push_back({id, path});
    }
    void ModuleNotice(std::uint16_t, const std::string& xml) override {
        std::lock_guard lock(m_lock);
        m_notices.push_back(xml);
    }
    // Pipeline mode, as the pipe service would run it: a client program takes the data
    // while `m_pipelineTakes` holds.
    bool PipelineActive() override { return m_pipeline.load(); }
    bool PipelineData(const std::uint8_t* data, std::size_t length) override {
        if (!m_pipelineTakes.load())
            return false;
        std::lock_guard lock(m_lock);
        m_piped.insert(m_piped.end(), data, data + length);
        return true;
    }
    bool PipelineOpen() override { return m_pipelineTakes.load(); }
    void EndPipeline(bool completed) override {
        std::lock_guard lock(m_lock);
        m_pipelineEnds.push_back(completed);
        m_pipeline.store(false);
    }
    std::atomic<bool> m_pipeline{false};
    std::atomic<bool> m_pipelineTakes{true};
    std::vector<std::uint8_t> m_piped;
    std::vector<bool> m_pipelineEnds;

    std::vector<std::pair<std::uint32_t, std::uintptr_t>> m_messages;
    std::vector<std::pair<std::uint32_t, std::u16string>> m_folders;
    std::vector<std::string> m_notices;

private:
    std::mutex m_lock;
};

// One PC: drive C:, link queues, the service and the receive dispatcher.
class PairSide : public ScratchDriveFiles {
public:
    // `home` becomes drive D:, so the user folders have Windows paths.
    PairSide(const char* name, std::filesystem::path home)
        : ScratchDriveFiles(std::string(name) + "-c"), m_home(std::move(home)),
          m_config(std::string(name) + "-cfg"), m_queues(1), m_drives(WriteDrivesIni()),
          m_files(m_drives), m_store(m_files),
          m_service(m_trace, m_queues, m_state, m_files, m_store, m_host, {false, 7},
                    {2, std::chrono::milliseconds(0)}),
          m_rx(m_queues, m_trace, std::chrono::milliseconds(0)) {
        m_service.Attach(m_rx);
    }

    CCKernel& Client() { return m_service.Client(); }
    CSKernel& Server() { return m_service.Server(); }

    Trace m_trace;
    RecordingHost m_host;
    LinkState m_state;

private:
    std::string WriteDrivesIni() {
        std::ofstream(m_config.path() / "drives.ini")
            << "C = " << RootPath().string() << "\nD = " << m_home.string() << "\n";
        return m_config.path().string();
    }

    std::filesystem::path m_home;
    ScratchDir m_config;

public:
    LinkQueues m_queues;
    platform::DriveTable m_drives;
    platform::FileSystem m_files;
    PlatformTransferFileStore m_store;
    RemoteFileService m_service;
    RxDispatcher m_rx;
};

class KernelPairTest : public ::testing::Test {
protected:
    KernelPairTest()
        : m_home("home"), m_homeEnv("HOME", m_home.path().string()),
          m_dataEnv("XDG_DATA_HOME", (m_home.path() / "data").string()),
          m_configEnv("XDG_CONFIG_HOME", (m_home.path() / "config").string()),
          m_a("a", m_home.path()), m_b("b", m_home.path()) {}

    PairSide& Other(PairSide& side) { return &side == &m_a ? m_b : m_a; }

    // Carries frames both ways, letting the transmit kernels generate, until both queues
    // stay empty. `stop` ends the pumping early once it holds (checked after each frame).
    void Pump(const std::function<bool()>& stop = nullptr) {
        for (int round = 0; round < 100'000; ++round) {
            bool moved = false;
            for (PairSide* side : {&m_a, &m_b}) {
                side->m_service.Transmit().GenerateTxBuffer(LinkQueues::kFastQueueLimit);
                for (;;) {
                    auto frames = side->m_queues.m_lstTxData.TakeFront(1);
                    if (frames.empty())
                        break;
                    moved = true;
                    if (m_onFrame)
                        m_onFrame(*side, *frames.front());
                    Other(*side).m_rx.DispatchFrame(*frames.front());
                    if (stop && stop())
                        return;
                }
            }
            if (!moved)
                return;
        }
        ADD_FAILURE() << "the link never went quiet";
    }

    // The link is cut: nothing queued arrives, both sides see it go down.
    void CutLink() {
        m_a.m_queues.m_lstTxData.TakeFront(SIZE_MAX);
        m_b.m_queues.m_lstTxData.TakeFront(SIZE_MAX);
        m_a.m_service.LinkDown();
        m_b.m_service.LinkDown();
        m_a.m_queues.m_lstTxData.TakeFront(SIZE_MAX);
        m_b.m_queues.m_lstTxData.TakeFront(SIZE_MAX);
    }

    // A logs in at B.
    void LogIn() {
        ASSERT_TRUE(m_a.Client().Login("TXLIN1"));
        Pump();
        ASSERT_TRUE(m_a.Client().LoggedIn());
    }

    // The reply that the last operation of A's client got (nothing when none came).
    std::optional<Reply> ReplyOfA() {
        return m_a.Client().ReplyEvent().Wait(std::chrono::milliseconds(0));
    }

    // Sees every frame Pump carries, with the side that sent it.
    std::function<void(const PairSide& from, const Frame& frame)> m_onFrame;

    ScratchDir m_home;
    EnvOverride m_homeEnv;
    EnvOverride m_dataEnv;
    EnvOverride m_configEnv;
    PairSide m_a;
    PairSide m_b;
};

} // namespace pontix::test
