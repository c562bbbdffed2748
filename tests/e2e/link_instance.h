#pragma once

#include "app/mailbox.h"
#include "app/platform_config_access.h"
#include "app/trace.h"
#include "device/bridge_access.h"
#include "device/engine_shared.h"
#include "link/kernel_dispatcher.h"
#include "pontix/pontix_app.h"
#include "pontix/zev_bridge_provider.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pontix::test {

// What a kernel saw of one message: enough to tell content, order and duplicates apart
// without keeping 64 MiB copies.
struct MessageDigest {
    std::uint8_t code = 0;
    std::size_t length = 0;
    std::uint64_t hash = 0;
    bool operator==(const MessageDigest&) const = default;
};

std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t length);
// A message of `length` bytes: code, then a 32-bit sequence number, then bytes from a seed.
std::vector<std::uint8_t> MakeTestMessage(std::uint8_t code, std::uint32_t sequence,
                                          std::size_t length);
MessageDigest DigestOf(const std::vector<std::uint8_t>& message);

class DigestKernel : public KernelDispatcher {
public:
    int Dispatch(const std::uint8_t* packet, std::size_t available, std::size_t& consumed) override;
    // The digests of the messages that started with `code`, in arrival order.
    std::vector<MessageDigest> With(std::uint8_t code) const;

private:
    mutable std::mutex m_lock;
    std::vector<MessageDigest> m_seen;
};

// Reaches a simulator port through its socket.
class SimulatorPortAccess : public BridgeAccess {
public:
    explicit SimulatorPortAccess(std::string socketPath) : m_path(std::move(socketPath)) {}
    Transport ChooseTransport() override { return Transport::PassThrough; }
    std::unique_ptr<platform::ScsiTarget> OpenRaw(char letter, std::uint32_t& error) override;
    std::unique_ptr<platform::BlockFile> CreateMailbox(char, std::uint32_t& error) override {
        error = 2;
        return nullptr;
    }
    std::uint64_t CapacityKb(char) override { return 2048; }
    bool IsCdRom(char) override { return false; }

private:
    std::string m_path;
};

// Locks of one instance only (each instance in the process is its own "PC").
class LocalLocks : public InstanceLocks {
public:
    std::unique_ptr<Lock> Create(const std::string& name, bool& existed) override;

private:
    std::shared_ptr<std::mutex> m_lock = std::make_shared<std::mutex>();
    std::shared_ptr<std::set<std::string>> m_held = std::make_shared<std::set<std::string>>();
};

// The services a real protocol would give: the login is a small request message.
class LoginServices : public LinkHooks {
public:
    static constexpr std::uint8_t kLoginCode = 0x01;
    LinkQueues* queues = nullptr;
    std::atomic<int> logins{0};
    std::atomic<int> offline{0};

    bool QueueLogin(const std::string& lineName) override;
    void OnLoggedIn() override { ++logins; }
    void OnRemoteOffline() override { ++offline; }
};

// One complete instance: application object, link threads, engine and a main thread.
class LinkInstance {
public:
    LinkInstance(std::string portSocket, std::filesystem::path folder);
    ~LinkInstance();

    void Start();
    // Asks the program to close and waits for its main thread; the exit code.
    int Stop();
    bool Exited() const { return m_exited.load(); }
    int ExitCodeValue() const { return m_exitCode.load(); }

    bool LoggedIn() { return m_app.Link().State().m_fRemoteAppOn.load() == 1; }
    void Send(const std::vector<std::uint8_t>& message);
    CPontixApp& App() { return m_app; }
    DigestKernel& ServerKernel() { return m_server; }
    DigestKernel& ClientKernel() { return m_client; }
    LoginServices& Services() { return m_services; }

private:
    Trace m_trace;
    MainThreadMailbox m_mailbox;
    EngineShared m_shared;
    SimulatorPortAccess m_access;
    PlatformRegistryAccess m_registry;
    ZevBridgeProvider m_provider;
    LocalLocks m_locks;
    LoginServices m_services;
    DigestKernel m_server;
    DigestKernel m_client;
    CPontixApp m_app;
    std::thread m_main;
    std::atomic<bool> m_exited{false};
    std::atomic<int> m_exitCode{-1};
};

// Polls `condition` every 10 ms for at most `seconds`; true once it holds.
bool WaitFor(const std::function<bool()>& condition, int seconds = 60);

} // namespace pontix::test
