// Groups of files through the simulator program: pontix-bridge runs as a child process and two
// complete instances in this process sit on its ports. A group of 2,000 small files and three
// big ones goes from A to B and comes back, first on a clean cable and then with each of the
// simulator's faults switched on. Every file arrives whole (SHA-256) with its time and its
// read-only attribute, or the group fails with an error and leaves no partial file; after a
// failure the link comes back and the group goes through.

#include "link_instance.h"
#include "platform/process.h"
#include "platform/signal_wait.h"
#include "platform/unix_socket.h"
#include "service_instance.h"
#include "support/build_paths.h"
#include "support/scratch_dir.h"
#include "sysinfo/file_digest.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace pontix::test {
namespace {

namespace fs = std::filesystem;

constexpr int kSmallFiles = 2000;
constexpr std::uint64_t kBlock = 8'381'312;
// Where the big files stand in the group, and their sizes (all just over one block).
const std::map<int, std::size_t> kBigFiles = {
    {500, kBlock + 1}, {1000, kBlock + 4096}, {1500, kBlock + 65'500}};
// A whole second, so that the time survives every conversion on the way exactly.
constexpr std::int64_t kFirstTime = 1'600'000'000;
constexpr int kReadOnlyFile = 7;

// pontix-bridge as a child process, with its control socket.
class BridgeProgram {
public:
    explicit BridgeProgram(const fs::path& dir) : m_dir(dir / "sock") {
        fs::create_directories(m_dir);
        m_process = platform::Process::Start({BridgeProgramPath(), "--socket-dir", m_dir});
        for (int i = 0; i < 1000 && m_process && !fs::exists(m_dir / "control.sock"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~BridgeProgram() {
        if (!m_process)
            return;
        platform::SendTerminationSignal(m_process->Pid());
        if (!m_process->Wait(10000)) {
            m_process->Kill();
            m_process->Wait(5000);
        }
    }
    BridgeProgram(const BridgeProgram&) = delete;
    BridgeProgram& operator=(const BridgeProgram&) = delete;

    bool Running() const { return m_process && fs::exists(m_dir / "control.sock"); }
    std::string Port(int port) const {
        return (m_dir / (port == 0 ? "port-a.sock" : "port-b.sock")).string();
    }

    // Sends one control line; the reply without its closing "." line.
    std::string Control(const std::string& line) const {
        std::uint32_t error = 0;
        platform::UnixSocket socket =
            platform::UnixSocket::Connect((m_dir / "control.sock").string(), error);
        if (!socket.Valid())
            return "no connection";
        const std::string out = line + "\n";
        if (socket.WriteExact(out.data(), out.size(), 5000) != platform::UnixSocket::Io::Ok)
            return "not sent";
        std::string reply, current;
        char c = 0;
        while (socket.ReadExact(&c, 1, 5000) == platform::UnixSocket::Io::Ok) {
            if (c != '\n') {
                current += c;
                continue;
            }
            if (current == ".")
                break;
            reply += current + "\n";
            current.clear();
        }
        return reply;
    }

    // How often the fault of this name struck, on both ports together.
    int Strikes(const std::string& kind) const {
        std::istringstream stats(Control("stats"));
        std::string line;
        int total = 0;
        while (std::getline(stats, line)) {
            if (line.find("faults:") == std::string::npos)
                continue;
            std::istringstream words(line.substr(line.find(':') + 1));
            std::string name;
            int count = 0;
            while (words >> name >> count)
                if (name == kind)
                    total += count;
        }
        return total;
    }

private:
    fs::path m_dir;
    std::optional<platform::Process> m_process;
};

struct FaultCase {
    const char* name;
    const char* kind;   // as the simulator counts it
    const char* spec;   // for the control line "fault", empty for none
    bool mayFailGroups; // the fault takes the link down: a group may fail and is tried again
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class BridgeProgramTransfer : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        ::setenv("HOME", (dir.path() / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir.path() / "home" / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir.path() / "home" / "config").c_str(), 1);
        fs::create_directories(dir.path() / "home");
        bridge = std::make_unique<BridgeProgram>(dir.path());
        ASSERT_TRUE(bridge->Running());
        a = std::make_unique<ServiceInstance>(bridge->Port(0), dir.path() / "a",
                                              dir.path() / "home");
        b = std::make_unique<ServiceInstance>(bridge->Port(1), dir.path() / "b",
                                              dir.path() / "home");
        a->TraceToFile((dir.path() / "a.trace").string());
        b->TraceToFile((dir.path() / "b.trace").string());
        a->Start();
        b->Start();
        ASSERT_TRUE(LinkUp()) << "the login answers did not arrive";
        MakeSources();
    }
    void TearDown() override {
        if (a && fs::exists(a->Native("src")))
            fs::permissions(a->Native("src/" + Name(kReadOnlyFile)), fs::perms::owner_write,
                            fs::perm_options::add);
        a.reset();
        b.reset();
        bridge.reset();
    }

    bool LinkUp(int seconds = 60) {
        return WaitFor(
            [&] {
                return a->Client().LoggedIn() && b->Client().LoggedIn() &&
                       !a->Client().RemoteDrives().empty() && !b->Client().RemoteDrives().empty();
            },
            seconds);
    }

    // The last lines of both programs' traces, to show why a link stayed down.
    std::string TraceTails() const {
        std::string tails;
        for (const char* trace : {"a.trace", "b.trace"}) {
            std::ifstream in(dir.path() / trace);
            std::deque<std::string> lines;
            for (std::string line; std::getline(in, line);) {
                lines.push_back(line);
                if (lines.size() > 40)
                    lines.pop_front();
            }
            tails += std::string("--- ") + trace + "\n";
            for (const std::string& line : lines)
                tails += line + "\n";
        }
        return tails;
    }

    static std::string Name(int i) {
        return kBigFiles.count(i) ? "big" + std::to_string(i) : "s" + std::to_string(i);
    }
    static std::size_t SizeOf(int i) {
        const auto big = kBigFiles.find(i);
        return big != kBigFiles.end() ? big->second
                                      : 1024 + static_cast<std::size_t>(i) * 37 % 3073;
    }

    void MakeSources() {
        for (int i = 0; i < kSmallFiles + static_cast<int>(kBigFiles.size()); ++i) {
            const std::string name = Name(i);
            a->MakeFile("src/" + name, SizeOf(i), static_cast<std::uint32_t>(i));
            fs::last_write_time(a->Native("src/" + name),
                                fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(
                                    std::chrono::seconds(kFirstTime + i))));
            m_digests[name] = Sha256DigestText(a->Native("src/" + name).string());
        }
        fs::permissions(a->Native("src/" + Name(kReadOnlyFile)), fs::perms::owner_write,
                        fs::perm_options::remove);
    }

    // What a finished group must look like: every file there, whole, with its time and
    // attribute.
    void ExpectWholeGroup(const ServiceInstance& side, const std::string& folder) {
        std::vector<std::string> names = side.Names(folder);
        ASSERT_EQ(names.size(), m_digests.size()) << folder;
        for (int i = 0; i < kSmallFiles + static_cast<int>(kBigFiles.size()); ++i) {
            const std::string name = Name(i);
            const fs::path path = side.Native(folder + "/" + name);
            ASSERT_EQ(Sha256DigestText(path.string()), m_digests[name]) << path;
            EXPECT_EQ(std::chrono::time_point_cast<std::chrono::seconds>(
                          fs::file_time_type::clock::to_sys(fs::last_write_time(path))),
                      std::chrono::sys_seconds(std::chrono::seconds(kFirstTime + i)))
                << path;
            const bool readOnly =
                (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
            EXPECT_EQ(readOnly, i == kReadOnlyFile) << path;
        }
    }

    // What a failed group may leave: no staging file, and only files that arrived whole.
    void ExpectNoPartialFile(const ServiceInstance& side, const std::string& folder) {
        // The receiver drops a cut transfer's staging file when it learns of the cut, which
        // for a side that did not see the link go down is the other side's next login.
        WaitFor(
            [&] {
                for (const std::string& name : side.Names(folder))
                    if (name.front() == '.')
                        return false;
                return true;
            },
            10);
        for (const std::string& name : side.Names(folder)) {
            ASSERT_NE(name.front(), '.') << "staging file left in " << folder;
            ASSERT_TRUE(m_digests.count(name)) << name;
            EXPECT_EQ(Sha256DigestText(side.Native(folder + "/" + name).string()), m_digests[name])
                << folder << "/" << name;
        }
    }

    // A's group goes up into B's `folder`; the reply.
    std::optional<Reply> Upload(const std::string& folder, std::uint32_t multiId) {
        std::vector<UploadGroupFile> files;
        for (int i = 0; i < kSmallFiles + static_cast<int>(kBigFiles.size()); ++i)
            files.push_back({++m_id, ServiceInstance::Windows("src/" + Name(i)),
                             ServiceInstance::Windows(folder + "/" + Name(i))});
        fs::create_directories(b->Native(folder));
        return a->Do([&] { return a->Client().UploadFiles(multiId, files); });
    }

    // B's `from` comes down into A's `to`, with the times and attributes B's listing shows.
    std::optional<Reply> Download(const std::string& from, const std::string& to,
                                  std::uint32_t multiId) {
        a->Client().AnswerEvent().Reset();
        if (!a->Client().ListFolder(ServiceInstance::Windows(from)))
            return std::nullopt;
        const auto listed = a->Client().AnswerEvent().Wait(kWait);
        if (!listed || listed->m_status != 0)
            return listed;
        std::vector<DownloadItem> items;
        for (const DirectoryRecord& record : a->Client().RemoteListing().m_records) {
            const std::string name(record.m_name.begin(), record.m_name.end());
            FileTimesValues times;
            times.m_attributes = record.m_attributes;
            times.m_creationTime = record.m_creationTime;
            times.m_lastAccessTime = record.m_lastAccessTime;
            times.m_lastWriteTime = record.m_lastWriteTime;
            items.push_back({++m_id, ServiceInstance::Windows(from + "/" + name),
                             ServiceInstance::Windows(to + "/" + name), times});
        }
        fs::create_directories(a->Native(to));
        return a->Do([&] { return a->Client().DownloadFiles(multiId, items); });
    }

    // Runs `transfer` until it succeeds; a failure must be reported with an error, leave
    // no partial file and be followed by the link coming back. Only faults that take the
    // link down may make it fail, and after a failure the faults are switched off.
    void UntilDone(const std::function<std::optional<Reply>(int attempt)>& transfer,
                   const std::function<void(int attempt)>& checkFailed, bool mayFail) {
        for (int attempt = 0;; ++attempt) {
            SCOPED_TRACE("attempt " + std::to_string(attempt));
            const std::optional<Reply> reply = transfer(attempt);
            ASSERT_TRUE(reply) << "no reply";
            if (reply->m_status == 0)
                return;
            std::cout << "group failed (attempt " << attempt
                      << "): " << a->Client().LastError().m_message << "\n";
            ASSERT_TRUE(mayFail) << "status " << reply->m_status << ": "
                                 << a->Client().LastError().m_message;
            EXPECT_FALSE(a->Client().LastError().m_message.empty());
            ASSERT_TRUE(LinkUp()) << "the link did not come back\n" << TraceTails();
            checkFailed(attempt);
            // The fault has shown what it does to a group: the next attempt runs on a
            // clean cable and must go through.
            bridge->Control("clear-faults");
            ASSERT_LT(attempt, 1);
        }
    }

    ScratchDir dir{"bridge-transfer"};
    std::unique_ptr<BridgeProgram> bridge;
    std::unique_ptr<ServiceInstance> a, b;
    std::map<std::string, std::string> m_digests;
    std::uint32_t m_id = 10'000;
};

TEST_P(BridgeProgramTransfer, GroupOfSmallAndBigFilesGoesUpAndComesBackWhole) {
    const FaultCase& c = GetParam();
    const auto switchFaultOn = [&] {
        bridge->Control("clear-faults");
        if (*c.spec) {
            ASSERT_EQ(bridge->Control(std::string("fault ") + c.spec).find("error"),
                      std::string::npos);
        }
    };
    switchFaultOn();

    std::string up;
    UntilDone(
        [&](int attempt) {
            up = "up" + std::to_string(attempt);
            return Upload(up, 100 + static_cast<std::uint32_t>(attempt));
        },
        [&](int attempt) { ExpectNoPartialFile(*b, "up" + std::to_string(attempt)); },
        c.mayFailGroups);
    switchFaultOn();
    std::string back;
    UntilDone(
        [&](int attempt) {
            back = "back" + std::to_string(attempt);
            return Download(up, back, 200 + static_cast<std::uint32_t>(attempt));
        },
        [&](int attempt) { ExpectNoPartialFile(*a, "back" + std::to_string(attempt)); },
        c.mayFailGroups);

    if (*c.spec) {
        EXPECT_GE(bridge->Strikes(c.kind), c.mayFailGroups ? 1 : 3) << bridge->Control("stats");
    }
    ExpectWholeGroup(*b, up);
    ExpectWholeGroup(*a, back);
    // Every message that arrived was one the kernels know.
    for (const char* trace : {"a.trace", "b.trace"}) {
        std::ifstream in(dir.path() / trace);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find("Bad Client Command"), std::string::npos) << trace;
        EXPECT_EQ(text.str().find("Bad Server Command"), std::string::npos) << trace;
    }
}

// Rates are chances per frame command: each strikes several times in the run of about two
// thousand frames. A link that stays down longer than the half second after which the other
// side gives it up fails the group under way; faults are switched off after such a failure.
INSTANTIATE_TEST_SUITE_P(
    Faults, BridgeProgramTransfer,
    ::testing::Values(
        FaultCase{"Clean", "", "", false},
        FaultCase{"TornFrame", "torn", "torn,port=both,dir=read,rate=0.01,seed=11", false},
        FaultCase{"ReadTimeout", "read-timeout",
                  "read-timeout,port=both,dir=read,rate=0.01,seed=12", false},
        FaultCase{"RepeatedFrame", "repeat", "repeat,port=both,dir=read,rate=0.01,seed=13", false},
        FaultCase{"WriteRetry", "write-retry", "write-retry,port=both,dir=write,rate=0.01,seed=14",
                  false},
        FaultCase{"LostLastFrame", "lost", "lost,port=both,dir=write,rate=0.01,seed=15", false},
        FaultCase{"LinkDown", "link-down", "link-down,port=both,dir=both,rate=0.003,seed=16,ms=800",
                  true}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace pontix::test
