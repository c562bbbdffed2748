// Plug-in modules and the forwarding of client programs' requests through the real
// programs: pontix-bridge and two pontix programs, driven by pontixctl on either PC.
// The built-in modules greet each other and fetch a folder; a module that only PC B has
// is fetched by PC A and loaded there only when PC A's user accepts the other PC's
// modules; a client program on PC A asks one listening on PC B and gets its answer, and
// PC B answers a question it serves itself.
#include "pipe/pipe_frame.h"
#include "platform/unix_socket.h"
#include "program_pair.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace pontix::test {
namespace {

constexpr const char* kModuleKey = "Software\\Pontix\\6611\\Pontix\\AdvanceFunctionModules";

std::string InvokeModule(const std::string& module, const std::string& command) {
    return "<ZEVMSG><NP_Cmd>NP_Cmd_Invoke_Dll_Module</NP_Cmd><NP_Function_Dll_Name>" + module +
           "</NP_Function_Dll_Name><NP_Function_Dll_Start_Method>" + command +
           "</NP_Function_Dll_Start_Method></ZEVMSG>";
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The rest of the last trace line that starts with the label; empty when none does.
std::string TracedAfter(const std::string& trace, const std::string& label) {
    const auto at = trace.rfind(label);
    if (at == std::string::npos)
        return "";
    const auto from = at + label.size();
    return trace.substr(from, trace.find('\n', from) - from);
}

// Whether the process has that file mapped: a loaded shared object.
bool ProcessMaps(const platform::Process& process, const std::string& fileName) {
    return Contains(ReadAll("/proc/" + std::to_string(process.Pid()) + "/maps"), "/" + fileName);
}

class ProgramModulesEndToEnd : public ProgramPairTest {
protected:
    ProgramModulesEndToEnd() : ProgramPairTest("modules-e2e") {}

    void SetUp() override {
        // Module messages traced on both PCs, so that the test sees what the twins said.
        for (const Pc* pc : {&m_pcA, &m_pcB})
            pc->WriteRegistry("\"ShowDebugStringPXDLL\"=\"Y\"\n" + TraceSwitches(), Sections(*pc));
        ProgramPairTest::SetUp();
        // Both module hosts have scanned their modules once the link came up.
        for (const Pc* pc : {&m_pcA, &m_pcB})
            ASSERT_TRUE(WaitUntil([&] {
                return Contains(ReadAll(pc->trace), "DoScanDynamicLib.end");
            })) << ReadAll(pc->trace);
    }
    // Further registry keys of a PC, written before its pontix starts.
    virtual std::string Sections(const Pc& /*pc*/) { return ""; }
    // Further trace switch lines of both PCs.
    virtual std::string TraceSwitches() { return ""; }

    // The reply of pontix on PC A to a raw request.
    std::string Raw(const std::string& request) {
        std::string said;
        EXPECT_EQ(CtlStatus({"raw", request}, &said), 0) << said;
        return said;
    }
};

TEST_F(ProgramModulesEndToEnd, TheBuiltInModulesGreetEachOtherAndFetchAFolderWhole) {
    // Say hello: A's module greets its twin on B, which answers.
    EXPECT_TRUE(Contains(Raw(InvokeModule("QRN001.DLL", "SayHello")), "NP_Exe_Result_Success"));
    EXPECT_TRUE(WaitUntil([&] {
        return Contains(ReadAll(m_pcB.trace), "<Op>Hello</Op>") &&
               Contains(ReadAll(m_pcA.trace), "<Op>HelloBack</Op>");
    })) << ReadAll(m_pcA.trace);

    // A folder of B, with nested folders, an empty file and a file of several blocks.
    const fs::path share = m_pcB.c / "share";
    WriteFile(share / "empty.txt", "");
    WriteFile(share / "one.bin", Pattern(1, 1));
    WriteFile(share / "sub" / "middle.bin", Pattern(70000, 2));
    WriteFile(share / "sub" / "deeper" / "big.bin", Pattern(8381312 * 2 + 5, 3));
    WriteFile(share / "sub" / "deeper" / "also-empty", "");
    for (int i = 0; i < 12; ++i)
        WriteFile(share / "many" / ("small-" + std::to_string(i)), Pattern(90 + i * 31, 10 + i));
    const auto expected = TreeContents(share);

    // Accepted once the greeting has ended its command.
    const std::string fetch = InvokeModule("QRN001.DLL", "FetchFolder|C:\\share|C:\\incoming");
    EXPECT_TRUE(WaitUntil([&] { return Contains(Raw(fetch), "NP_Exe_Result_Success"); }));
    EXPECT_TRUE(WaitUntil([&] {
        return fs::exists(m_pcA.c / "incoming") && TreeContents(m_pcA.c / "incoming") == expected;
    })) << ReadAll(m_pcA.trace);
    // The fetch ends its command: the module takes the next one (a malformed fetch, which
    // ends at once).
    EXPECT_TRUE(WaitUntil([&] {
        return Contains(Raw(InvokeModule("QRN001.DLL", "FetchFolder|C:\\x")),
                        "NP_Exe_Result_Success");
    }));
    // Nothing but the files themselves (no temporary names left over).
    size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(m_pcA.c / "incoming"))
        entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, expected.size());
}

// PC B has a module that PC A lacks; PC A's AcceptRemoteModules is the parameter.
class RemoteModuleEndToEnd : public ProgramModulesEndToEnd,
                             public ::testing::WithParamInterface<int> {
protected:
    std::string Sections(const Pc& pc) override {
        if (&pc == &m_pcB) {
            fs::create_directories(m_pcB.c / "mods");
            fs::copy_file(TestModuleDir() + "/accepting.so", m_pcB.c / "mods" / "QRN020.DLL");
            return std::string("[") + kModuleKey +
                   "]\n\"ModulesPath020\"=\"C:\\\\mods\\\\QRN020.DLL\"\n";
        }
        return std::string("[") + kModuleKey + "]\n\"AcceptRemoteModules\"=dword:0000000" +
               std::to_string(GetParam()) + "\n";
    }
};

TEST_P(RemoteModuleEndToEnd, AModuleOfTheOtherPcIsFetchedAndLoadedOnlyWhenAccepted) {
    const bool accepted = GetParam() == 1;
    // Kept in a folder of its version (the test module says 1, 2, 3, 4).
    const fs::path fetched = m_pcA.c / "PontixModules" / "Arvelle" / "1.2.3.4" / "QRN020.DLL";
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(fetched); })) << ReadAll(m_pcA.trace);
    EXPECT_EQ(ReadAll(fetched), ReadAll(m_pcB.c / "mods" / "QRN020.DLL"));
    EXPECT_TRUE(ProcessMaps(*m_b, "QRN020.DLL"));
    const fs::path registry = m_pcA.home / "registry" / "HKCU.reg";
    if (accepted) {
        EXPECT_TRUE(WaitUntil([&] { return ProcessMaps(*m_a, "QRN020.DLL"); }))
            << ReadAll(m_pcA.trace);
        EXPECT_TRUE(Contains(ReadAll(registry), "ModulesPath020"));
    } else {
        ASSERT_TRUE(WaitUntil([&] {
            return Contains(ReadAll(m_pcA.trace), "AcceptRemoteModules is not 1");
        })) << ReadAll(m_pcA.trace);
        // The reload after the fetch has run by the time the scan is traced again.
        EXPECT_TRUE(WaitUntil([&] {
            return Contains(Raw("<ZEVMSG><NP_Cmd>NP_Cmd_Rescan_Dll_Module</NP_Cmd></ZEVMSG>"),
                            "NP_Exe_Result_Success");
        }));
        EXPECT_FALSE(ProcessMaps(*m_a, "QRN020.DLL"));
        EXPECT_FALSE(Contains(ReadAll(registry), "ModulesPath020"));
    }
}

INSTANTIATE_TEST_SUITE_P(AcceptRemoteModules, RemoteModuleEndToEnd, ::testing::Values(0, 1));

TEST_F(ProgramModulesEndToEnd, AClientOnTheOtherPcAnswersAndBServesWhatItKnowsItself) {
    struct Case {
        const char* pipe; // the asking and the listening client's pipe; "" names none
    } cases[] = {{"E2E_Asker"}, {""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pipe);
        std::vector<std::string> listen = {"listen", "--count", "1", "--timeout", "60"};
        if (*c.pipe != '\0')
            listen.insert(listen.end(), {"--name", c.pipe});
        std::vector<std::string> answering = listen;
        answering.insert(answering.end(), {"--answer", "pong & more"});
        CtlProcess onB = CtlOn(m_pcB, answering);
        CtlProcess onA = CtlOn(m_pcA, listen);
        ASSERT_TRUE(WaitUntil([&] {
            return Contains(onB.Out(), "listening on") && Contains(onA.Out(), "listening on");
        })) << onA.Err()
            << onB.Err();

        const std::string question =
            std::string("<ZEVMSG><NP_Cmd>E2E_Ping</NP_Cmd>") +
            (*c.pipe != '\0' ? std::string("<NP_Up_Notice_NamePipe_Name>\\\\.\\pipe\\") + c.pipe +
                                   "</NP_Up_Notice_NamePipe_Name>"
                             : std::string()) +
            "<NP_Async_Question_Answer_Session_ID>42</NP_Async_Question_Answer_Session_ID>"
            "<Question>ping</Question></ZEVMSG>";
        EXPECT_TRUE(Contains(Raw("<ZEVMSG><NP_Cmd>NP_Cmd_Issue_Request_To_Remote</NP_Cmd>"
                                 "<NP_Local_Request_Info_2>" +
                                 question + "</NP_Local_Request_Info_2></ZEVMSG>"),
                             "NP_Exe_Result_Success"));

        EXPECT_EQ(onB.Finish(), 0) << onB.Out() << onB.Err() << ReadAll(m_pcB.trace);
        EXPECT_TRUE(Contains(onB.Out(), "request: " + question + "\n")) << onB.Out();
        EXPECT_TRUE(Contains(onB.Out(), "answered")) << onB.Out();
        EXPECT_EQ(onA.Finish(), 0) << onA.Out() << onA.Err() << ReadAll(m_pcA.trace);
        const std::string answer = onA.Out();
        EXPECT_TRUE(Contains(answer, "<NP_Remote_Answer>pong &amp; more</NP_Remote_Answer>"))
            << answer;
        EXPECT_TRUE(Contains(answer, "<NP_Async_Question_Answer_Session_ID>42<")) << answer;
    }

    // A question B answers itself: who is logged on there. The answer comes to the pipe
    // the question named.
    CtlProcess onA =
        CtlOn(m_pcA, {"listen", "--name", "E2E_Asker", "--count", "1", "--timeout", "60"});
    ASSERT_TRUE(WaitUntil([&] { return Contains(onA.Out(), "listening on"); })) << onA.Err();
    Raw("<ZEVMSG><NP_Cmd>NP_Cmd_Query_Remote_Logon_User_Info</NP_Cmd>"
        "<NP_Up_Notice_NamePipe_Name>\\\\.\\pipe\\E2E_Asker</NP_Up_Notice_NamePipe_Name>"
        "<NP_Async_Question_Answer_Session_ID>7</NP_Async_Question_Answer_Session_ID></ZEVMSG>");
    EXPECT_EQ(onA.Finish(), 0) << onA.Out() << onA.Err() << ReadAll(m_pcB.trace);
    const std::string answer = onA.Out();
    EXPECT_TRUE(Contains(answer, "<NP_Cmd>NP_Cmd_Return_Remote_Logon_User_Info</NP_Cmd>"))
        << answer;
    EXPECT_TRUE(Contains(answer, "<NP_Misc_Logon_User_ID>")) << answer;
    EXPECT_TRUE(Contains(answer, "<NP_Async_Question_Answer_Session_ID>7<")) << answer;

    // A listener told to stop ends cleanly and takes its pipe with it.
    CtlProcess idle = CtlOn(m_pcA, {"listen", "--name", "E2E_Idle"});
    ASSERT_TRUE(WaitUntil([&] { return Contains(idle.Out(), "listening on"); })) << idle.Err();
    EXPECT_TRUE(fs::exists(m_pcA.run / "pipe" / "E2E_Idle"));
    ASSERT_TRUE(platform::SendTerminationSignal(idle.process->Pid()));
    EXPECT_EQ(idle.Finish(), 0) << idle.Err();
    EXPECT_FALSE(fs::exists(m_pcA.run / "pipe" / "E2E_Idle"));
}

// A client program that takes every request on its pipe and never answers; its connections
// close when it ends.
class SilentClient {
public:
    explicit SilentClient(const fs::path& pipe) {
        fs::create_directories(pipe.parent_path());
        uint32_t error = 0;
        m_socket = platform::UnixSocket::Listen(pipe.string(), error);
        EXPECT_TRUE(m_socket.Valid()) << error;
        m_thread = std::thread([this] { Serve(); });
    }
    ~SilentClient() {
        m_stop.store(true);
        m_thread.join();
    }
    int Taken() const { return m_taken.load(); }

private:
    void Serve() {
        const auto greeting = EncodeGreeting(PipeGreeting{kGreetingAccepted, 1 << 16});
        while (!m_stop.load()) {
            uint32_t error = 0;
            platform::UnixSocket client = m_socket.Accept(200, error);
            if (!client.Valid())
                continue;
            client.WriteExact(greeting.data(), greeting.size(), 5000);
            m_held.push_back(std::move(client));
            ++m_taken;
        }
    }

    platform::UnixSocket m_socket;
    std::vector<platform::UnixSocket> m_held;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_taken{0};
    std::thread m_thread;
};

TEST_F(ProgramModulesEndToEnd, AClientProgramThatNeverAnswersHoldsUpNeitherListingsNorCopies) {
    const std::string data = Pattern(300000, 11);
    WriteFile(m_pcB.c / "held" / "data.bin", data);
    SilentClient silent(m_pcB.run / "pipe" / "E2E_Silent");
    // Several requests for B's silent client: were they served on B's link, each would hold
    // it up for as long as B waits for an answer.
    for (int i = 0; i < 4; ++i)
        Raw("<ZEVMSG><NP_Cmd>NP_Cmd_Issue_Request_To_Remote</NP_Cmd><NP_Local_Request_Info_2>"
            "<ZEVMSG><NP_Cmd>E2E_Wait</NP_Cmd><NP_Up_Notice_NamePipe_Name>\\\\.\\pipe\\E2E_Silent"
            "</NP_Up_Notice_NamePipe_Name></ZEVMSG></NP_Local_Request_Info_2></ZEVMSG>");
    ASSERT_TRUE(WaitUntil([&] { return silent.Taken() > 0; })) << ReadAll(m_pcB.trace);

    // While B's client program holds its request, A lists B's folder and copies from it.
    CtlProcess listing = Ctl({"ls", "C:\\held"});
    ASSERT_EQ(listing.Finish(60000), 0) << listing.Out() << listing.Err() << ReadAll(m_pcB.trace);
    EXPECT_TRUE(Contains(listing.Out(), "data.bin")) << listing.Out();
    fs::create_directories(m_pcA.c / "in");
    CtlProcess copy = Ctl({"get", "--quiet", "C:\\held\\data.bin", (m_pcA.c / "in").string()});
    ASSERT_EQ(copy.Finish(60000), 0) << copy.Out() << copy.Err() << ReadAll(m_pcB.trace);
    EXPECT_EQ(ReadAll(m_pcA.c / "in" / "data.bin"), data);
}

// A program file of a PC that writes its arguments to a file beside it.
void WriteRecordingProgram(const fs::path& program, const std::string& record) {
    WriteFile(program, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/" + record + "\"\n");
    fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
}

// PC A has a module of its own beside the built-in one: the test module, which says back
// every command it is given.
class ModuleReloadEndToEnd : public ProgramModulesEndToEnd {
protected:
    std::string Sections(const Pc& pc) override {
        if (&pc != &m_pcA)
            return "";
        fs::create_directories(m_pcA.c / "mods");
        fs::copy_file(TestModuleDir() + "/accepting.so", m_pcA.c / "mods" / "QRN020.DLL");
        return std::string("[") + kModuleKey +
               "]\n\"ModulesPath020\"=\"C:\\\\mods\\\\QRN020.DLL\"\n";
    }
};

TEST_F(ModuleReloadEndToEnd, AModuleAsksForAReloadAndEveryModuleHearsTheQuitAtTheEnd) {
    ASSERT_TRUE(WaitUntil([&] { return ProcessMaps(*m_a, "QRN020.DLL"); })) << ReadAll(m_pcA.trace);
    // Said back by the module, the command is the module's own request to reload.
    EXPECT_TRUE(
        Contains(Raw(InvokeModule("QRN020.DLL", "ReloadAllLibrary")), "NP_Exe_Result_Success"));
    // Both modules are loaded again (the built-in one first).
    EXPECT_TRUE(WaitUntil([&] {
        return TracedAfter(ReadAll(m_pcA.trace), "ReloadAllLibrary: loaded again: ")
            .starts_with("QRN001.DLL, QRN020.DLL");
    })) << ReadAll(m_pcA.trace);
    EXPECT_TRUE(ProcessMaps(*m_a, "QRN020.DLL"));
    // The modules are back and take commands again: the built-in one greets its twin.
    EXPECT_TRUE(WaitUntil([&] {
        return Contains(Raw(InvokeModule("QRN001.DLL", "SayHello")), "NP_Exe_Result_Success");
    }));
    EXPECT_TRUE(WaitUntil([&] { return Contains(ReadAll(m_pcB.trace), "<Op>Hello</Op>"); }))
        << ReadAll(m_pcB.trace);

    // Closing pontix tells every module before it is unloaded.
    ASSERT_TRUE(platform::SendTerminationSignal(m_a->Pid()));
    ASSERT_TRUE(m_a->Wait(30000));
    EXPECT_EQ(m_a->ExitCode(), 0);
    m_a.reset();
    const std::string trace = ReadAll(m_pcA.trace);
    const std::string took = TracedAfter(trace, "SkarrowQuit taken by: ");
    EXPECT_TRUE(Contains(took, "QRN001.DLL") && Contains(took, "QRN020.DLL")) << trace;
}

// PC B's AcceptRemoteRun is the parameter.
class RemoteRunEndToEnd : public ProgramModulesEndToEnd, public ::testing::WithParamInterface<int> {
protected:
    std::string Sections(const Pc& pc) override {
        if (&pc != &m_pcB)
            return "";
        return std::string("[") + kModuleKey + "]\n\"AcceptRemoteRun\"=dword:0000000" +
               std::to_string(GetParam()) + "\n";
    }
};

TEST_P(RemoteRunEndToEnd, TheOtherPcStartsAProgramOnlyWhenItsUserAccepts) {
    const bool accepted = GetParam() == 1;
    WriteRecordingProgram(m_pcB.c / "run.sh", "ran.txt");
    CtlProcess onA =
        CtlOn(m_pcA, {"listen", "--name", "E2E_Run", "--count", "1", "--timeout", "60"});
    ASSERT_TRUE(WaitUntil([&] { return Contains(onA.Out(), "listening on"); })) << onA.Err();
    Raw("<ZEVMSG><NP_Cmd>NP_Cmd_Issue_Request_To_Remote</NP_Cmd><NP_Local_Request_Info_2>"
        "<ZEVMSG><NP_Cmd>NP_Cmd_Invoke_App_On_Other_PC</NP_Cmd>"
        "<NP_Invoke_App_Path>C:\\run.sh</NP_Invoke_App_Path>"
        "<NP_Invoke_App_Params>one \"two three\"</NP_Invoke_App_Params>"
        "<NP_Up_Notice_NamePipe_Name>\\\\.\\pipe\\E2E_Run</NP_Up_Notice_NamePipe_Name>"
        "<NP_Async_Question_Answer_Session_ID>5</NP_Async_Question_Answer_Session_ID>"
        "</ZEVMSG></NP_Local_Request_Info_2></ZEVMSG>");
    // The asker hears the outcome either way.
    EXPECT_EQ(onA.Finish(), 0) << onA.Out() << onA.Err() << ReadAll(m_pcB.trace);
    const std::string answer = onA.Out();
    EXPECT_TRUE(Contains(answer, "<NP_Cmd>NP_Cmd_General_Return_Status</NP_Cmd>")) << answer;
    EXPECT_TRUE(Contains(answer, "<NP_Async_Question_Answer_Session_ID>5<")) << answer;
    if (accepted) {
        EXPECT_TRUE(Contains(answer, "<T1>NP_Exe_Result_Success</T1>")) << answer;
        EXPECT_TRUE(WaitUntil([&] { return ReadAll(m_pcB.c / "ran.txt") == "one two three\n"; }))
            << ReadAll(m_pcB.trace);
    } else {
        EXPECT_TRUE(Contains(answer, "<T1>NP_Exe_Result_Fail</T1>")) << answer;
        EXPECT_TRUE(Contains(ReadAll(m_pcB.trace), "refused (AcceptRemoteRun is not 1)"))
            << ReadAll(m_pcB.trace);
        EXPECT_FALSE(fs::exists(m_pcB.c / "ran.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(AcceptRemoteRun, RemoteRunEndToEnd, ::testing::Values(0, 1));

// PC A's pontix finds a stand-in for the desktop's opener first in its PATH, which notes
// what it was asked to open.
class OpenOnThisPcEndToEnd : public ProgramModulesEndToEnd {
protected:
    void SetUp() override {
        m_path = platform::GetEnv("PATH");
        const fs::path bin = m_dir.path() / "bin";
        WriteRecordingProgram(bin / "xdg-open", "opened.txt");
        platform::SetEnv("PATH", bin.string() + ":" + m_path.value_or("/usr/bin:/bin"));
        ProgramModulesEndToEnd::SetUp();
    }
    void TearDown() override {
        ProgramModulesEndToEnd::TearDown();
        if (m_path)
            platform::SetEnv("PATH", *m_path);
    }
    std::optional<std::string> m_path;
};

TEST_F(OpenOnThisPcEndToEnd, ADocumentOpensWithTheUsersProgramAndAProgramStartsItself) {
    const auto invoke = [](const std::string& path, const std::string& parameters) {
        return "<ZEVMSG><NP_Cmd>NP_Cmd_Invoke_App_On_This_PC</NP_Cmd><NP_Invoke_App_Path>" + path +
               "</NP_Invoke_App_Path><NP_Invoke_App_Params>" + parameters +
               "</NP_Invoke_App_Params></ZEVMSG>";
    };
    WriteFile(m_pcA.c / "notes.txt", "a document");
    EXPECT_TRUE(Contains(Raw(invoke("C:\\notes.txt", "")), "NP_Exe_Result_Success"));
    EXPECT_TRUE(WaitUntil([&] {
        return ReadAll(m_dir.path() / "bin" / "opened.txt") ==
               (m_pcA.c / "notes.txt").string() + "\n";
    })) << ReadAll(m_pcA.trace);

    WriteRecordingProgram(m_pcA.c / "run.sh", "ran.txt");
    EXPECT_TRUE(Contains(Raw(invoke("C:\\run.sh", "x y")), "NP_Exe_Result_Success"));
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(m_pcA.c / "ran.txt") == "x y\n"; }))
        << ReadAll(m_pcA.trace);
}

// The other PC's password checks: wrong ones slow the next ones down, and no password
// reaches a trace on either PC.
class LogonCheckEndToEnd : public ProgramModulesEndToEnd {
protected:
    std::string TraceSwitches() override { return "\"ShowDebugStringPX2\"=\"Y\"\n"; }
};

TEST_F(LogonCheckEndToEnd, FailedPasswordChecksWaitLongerEachTimeAndStaySecret) {
    CtlProcess onA =
        CtlOn(m_pcA, {"listen", "--name", "E2E_Logon", "--count", "3", "--timeout", "90"});
    ASSERT_TRUE(WaitUntil([&] { return Contains(onA.Out(), "listening on"); })) << onA.Err();
    for (int i = 1; i <= 3; ++i)
        Raw("<ZEVMSG><NP_Cmd>NP_Cmd_Validate_User_Logon_Info</NP_Cmd>"
            "<NP_Misc_Logon_User_ID>pontix-e2e-nobody</NP_Misc_Logon_User_ID>"
            "<NP_Misc_Logon_User_Password>Guess-" +
            std::to_string(i) +
            "-Secret</NP_Misc_Logon_User_Password>"
            "<NP_Up_Notice_NamePipe_Name>\\\\.\\pipe\\E2E_Logon</NP_Up_Notice_NamePipe_Name>"
            "</ZEVMSG>");
    EXPECT_EQ(onA.Finish(), 0) << onA.Out() << onA.Err() << ReadAll(m_pcB.trace);
    const std::string answers = onA.Out();
    size_t rejected = 0;
    for (size_t at = answers.find("NP_Exe_Result_Reject_User_Logon"); at != std::string::npos;
         at = answers.find("NP_Exe_Result_Reject_User_Logon", at + 1))
        ++rejected;
    EXPECT_EQ(rejected, 3u) << answers;

    const std::string traceB = ReadAll(m_pcB.trace);
    EXPECT_TRUE(Contains(traceB, "Logon check waits 1000 ms after 1 failed checks")) << traceB;
    EXPECT_TRUE(Contains(traceB, "Logon check waits 2000 ms after 2 failed checks")) << traceB;
    for (const std::string& trace : {traceB, ReadAll(m_pcA.trace)})
        EXPECT_FALSE(Contains(trace, "-Secret")) << trace;
}

} // namespace
} // namespace pontix::test
