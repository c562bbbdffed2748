#include "support/samba_server.h"

#include "platform/process.h"
#include "platform/smb_client.h"
#include "platform/tick_count.h"
#include "platform/user_account.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace pontix::test {

namespace {

// The NT hash of kPassword, so no password has to be typed into smbpasswd; the account's
// password was last set in 2021 (a time of 0 would ask for a new one at the first logon).
constexpr const char* kPasswordHash = "241235B87288E1847108E23CBDEDCC76";

bool HasProgram(const std::string& name) {
    for (const char* folder : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"}) {
        if (platform::IsProgramFile(folder + name))
            return true;
    }
    return false;
}

// kill's name for a process group. Built by appending: g++ 12 at -O3 warns about
// "-" + std::to_string(...) (-Wrestrict, a false alarm).
std::string GroupArgument(long leader) {
    std::string group(1, '-');
    group += std::to_string(leader);
    return group;
}

} // namespace

std::unique_ptr<SambaServer> SambaServer::Start(std::string& why) {
    if (!HasProgram("smbd")) {
        why = "smbd is not installed (Debian package samba)";
        return nullptr;
    }
    std::unique_ptr<SambaServer> server(new SambaServer());
    if (!server->Launch(why))
        return nullptr;
    return server;
}

bool SambaServer::Launch(std::string& why) {
    namespace fs = std::filesystem;
    const fs::path root = m_dir.path();
    for (const char* folder : {"pub", "secret", "state", "lock", "private", "cache", "pid", "log"})
        fs::create_directories(root / folder);
    fs::permissions(root / "private", fs::perms::owner_all, fs::perm_options::replace);
    m_user = platform::CurrentUserName();
    {
        std::ofstream passwords(root / "private" / "smbpasswd");
        passwords << m_user << ":" << ::getuid()
                  << ":XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX:" << kPasswordHash
                  << ":[U          ]:LCT-60000000:\n";
    }
    fs::permissions(root / "private" / "smbpasswd", fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);

    auto client = platform::SmbClient::Open({});
    if (!client) {
        why = "libsmbclient is not installed (Debian package libsmbclient-dev)";
        return false;
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        m_port = static_cast<uint16_t>(20000 + (::getpid() * 7 + attempt * 977) % 40000);
        const fs::path conf = root / "smb.conf";
        {
            const std::string r = root.string();
            std::ofstream out(conf);
            out << "[global]\n"
                << "  netbios name = PONTIXTEST\n  workgroup = PONTIXGROUP\n"
                << "  smb ports = " << m_port << "\n"
                << "  bind interfaces only = yes\n  interfaces = 127.0.0.1\n"
                << "  state directory = " << r << "/state\n"
                << "  lock directory = " << r << "/lock\n"
                << "  private dir = " << r << "/private\n"
                << "  cache directory = " << r << "/cache\n"
                << "  pid directory = " << r << "/pid\n"
                << "  ncalrpc dir = " << r << "/state/ncalrpc\n"
                << "  log file = " << r << "/log/smbd.log\n"
                << "  passdb backend = smbpasswd:" << r << "/private/smbpasswd\n"
                << "  map to guest = Bad User\n  guest account = " << m_user << "\n"
                << "  load printers = no\n  printcap name = /dev/null\n  disable spoolss = yes\n"
                << "  server role = standalone server\n  disable netbios = yes\n"
                << "[pub]\n  path = " << r << "/pub\n  guest ok = yes\n  read only = no\n"
                << "  comment = Public files\n"
                << "[secret]\n  path = " << r << "/secret\n  guest ok = no\n  read only = no\n"
                << "  valid users = " << m_user << "\n"
                << "[hidden$]\n  path = " << r << "/pub\n  guest ok = yes\n";
        }
        // smbd makes a process group of its own, which Stop ends as a whole. Its output goes
        // to its log folder: smbd and its helpers holding the test's own output open would
        // keep ctest waiting for the time-out after a test that crashed.
        m_smbd =
            platform::Process::Start({"sh", "-c", "exec smbd --foreground -s \"$0\" >>\"$1\" 2>&1",
                                      conf.string(), (root / "log" / "smbd.out").string()});
        if (!m_smbd) {
            why = "smbd cannot be started";
            return false;
        }
        const uint32_t start = platform::TickCount();
        while (platform::TicksBetween(start, platform::TickCount()) < 20000) {
            if (m_smbd->Wait(200))
                break; // this port was taken, or smbd cannot run here
            if (client->List("smb://" + Server()))
                return true;
        }
        Stop();
    }
    why = "smbd did not come up (see " + (root / "log").string() + ")";
    return false;
}

void SambaServer::Stop() {
    if (!m_smbd)
        return;
    const std::string group = GroupArgument(m_smbd->Pid());
    platform::RunForOutput({"kill", "-TERM", "--", group}, 5000);
    if (!m_smbd->Wait(10000)) {
        platform::RunForOutput({"kill", "-KILL", "--", group}, 5000);
        m_smbd->Wait(5000);
    }
    // Children of a connection that outlived their parent.
    platform::RunForOutput({"kill", "-KILL", "--", group}, 5000);
    m_smbd.reset();
    // The RPC helper that smbd starts for a listing of its shares runs in a session of its
    // own, which the group above does not reach: its pid file names it.
    const std::filesystem::path pidFile = m_dir.path() / "pid" / "samba-dcerpcd.pid";
    long helper = 0;
    if (std::ifstream(pidFile) >> helper && helper > 1)
        platform::RunForOutput({"kill", "-TERM", "--", GroupArgument(helper)}, 5000);
    std::error_code ignored;
    std::filesystem::remove(pidFile, ignored);
}

SambaServer::~SambaServer() {
    Stop();
}

} // namespace pontix::test
