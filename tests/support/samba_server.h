#pragma once

#include "platform/process.h"
#include "support/scratch_dir.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace pontix::test {

// A real Samba file server on 127.0.0.1 for the tests of the network neighbourhood: its own
// configuration and state in a scratch folder, an unprivileged port, run as this user. Shares:
// "pub" (guests may read and write), "secret" (only this user with kPassword), "hidden$" and
// the server's IPC share. Every process it starts is stopped when it dies.
class SambaServer {
public:
    static constexpr const char* kPassword = "Pw-4-tests";

    // Nothing, with the reason in `why`, when smbd or smbpasswd is missing or smbd does not
    // come up.
    static std::unique_ptr<SambaServer> Start(std::string& why);
    ~SambaServer();
    SambaServer(const SambaServer&) = delete;
    SambaServer& operator=(const SambaServer&) = delete;

    // "127.0.0.1:PORT", the server name the client library takes.
    std::string Server() const { return "127.0.0.1:" + std::to_string(m_port); }
    const std::string& User() const { return m_user; }
    std::filesystem::path Pub() const { return m_dir.path() / "pub"; }
    std::filesystem::path Secret() const { return m_dir.path() / "secret"; }

private:
    SambaServer() : m_dir("samba") {}
    bool Launch(std::string& why);
    void Stop();

    ScratchDir m_dir;
    uint16_t m_port = 0;
    std::string m_user;
    std::optional<platform::Process> m_smbd;
};

} // namespace pontix::test
