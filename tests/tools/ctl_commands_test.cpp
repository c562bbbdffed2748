// pontixctl's commands against a stand-in for the service of pontix: the requests they send,
// what they print, their exit status, and the notices of copy jobs on their own pipe.
#include "pipe/named_pipe_server.h"
#include "pipe/pipe_marker.h"
#include "platform/text_encoding.h"
#include "support/scratch_dir.h"
#include "tools/ctl_arguments.h"
#include "tools/ctl_commands.h"
#include "xml/xml_message.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace pontix::tools {
namespace {

namespace fs = std::filesystem;

const std::string kSuccess = "<ZEVMSG><T1>NP_Exe_Result_Success</T1></ZEVMSG>";

std::string Hex(const std::string& text) {
    return platform::HexFromUtf16(platform::Utf16FromAnsi(text));
}

std::string Value(const std::string& text, const char* tag) {
    CXMLMsg message;
    return message.Load(text) ? message.GetValue(tag) : std::string();
}

struct ListedItem {
    std::string name;
    bool folder;
    uint64_t size;
};

std::string ListingReply(const std::vector<ListedItem>& items) {
    CXMLMsg lines;
    for (const ListedItem& item : items) {
        lines.NewLine();
        lines.SetValue("TA", item.name);
        lines.SetValue("TF", Hex(item.name));
        lines.SetValue("TN", item.folder ? "16" : "32");
        lines.SetValue("TY", std::to_string(item.size), true);
        lines.SetValue("TX", "2026-12-15 05:00");
        lines.SetValue("TH", item.folder ? "1" : "0");
    }
    lines.EndLines();
    CXMLMsg reply;
    reply.SetValue("T1", "NP_Exe_Result_Success");
    reply.SetValue("NP_LBFFS", "2048");
    reply.SetXML("T8", lines.GetXML());
    return reply.GetXML();
}

// A stand-in for the command service: fixed answers to queries, listings by path, and copy
// jobs that send the notices of a script to the client's pipe from a thread of their own.
class FakeService : public PipeServiceHandler {
public:
    // What the service answers, and the script of every copy job.
    struct Script {
        int confirmations = 0;
        std::string errorMessage;
        bool offlineInsteadOfFinish = false;
        bool waitForCancel = false;
        bool silent = false; // takes the job and never says a word about it
        bool remoteOn = true;
        std::string operationReply = kSuccess;
        std::map<std::string, std::string> listings; // by TG
    };

    ~FakeService() override { JoinJobs(); }

    // The test changes the script while the listener runs, hence the lock.
    void Change(const std::function<void(Script&)>& change) {
        std::lock_guard<std::mutex> lock(m_lock);
        change(m_script);
    }

    void ServiceProvider(std::string_view message, PipeReplyBuffer& reply) override {
        if (!StartsWithMarker(message, kServiceMarker))
            return;
        const std::string text(message.substr(kPipeMarkerSize));
        Script script;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_requests.push_back(text);
            script = m_script;
        }
        const bool remoteOn = script.remoteOn;
        const auto& listings = script.listings;
        const std::string& operationReply = script.operationReply;
        CXMLMsg request;
        request.Load(text);
        const std::string command = request.GetValue("NP_Cmd");
        if (command == "NP_Cmd_Check_For_Heartbeat") {
            reply.SetText("<ZEVMSG><NP_Server_Is_Live>Y</NP_Server_Is_Live></ZEVMSG>");
        } else if (command == "NP_Cmd_Check_Connection_Status") {
            reply.SetText(std::string("<ZEVMSG><NP_Connection_Device_On>Y</NP_Connection_Device_On>"
                                      "<NP_Connection_Application_On>") +
                          (remoteOn ? "Y" : "N") + "</NP_Connection_Application_On>" +
                          (remoteOn ? "<NP_Remote_OS_Type>Windows</NP_Remote_OS_Type>" : "") +
                          "</ZEVMSG>");
        } else if (command == "Cmd_Get_Tx_Rx_Count") {
            reply.SetText("<ZEVMSG><Tag_Tx_Rx_Count>42</Tag_Tx_Rx_Count></ZEVMSG>");
        } else if (command == "NP_Cmd_Get_Driver_List") {
            reply.SetText("<ZEVMSG><T1>NP_Exe_Result_Success</T1><T8><Line><TD>3</TD><TA>C:</TA>"
                          "</Line><Line><TD>3</TD><TA>D:</TA></Line><Line><TD>6</TD><TA>E:</TA>"
                          "</Line></T8></ZEVMSG>");
        } else if (command == "NP_Cmd_Get_File_List" || command == "NP_Cmd_Get_File_Tree_List") {
            const auto found = listings.find(request.GetValue("TG"));
            reply.SetText(found != listings.end() ? found->second
                                                  : "<ZEVMSG><T1>NP_Exe_Result_Fail</T1></ZEVMSG>");
        } else if (command == "NP_Cmd_Get_Transfer_Speed_Info") {
            reply.SetText("<ZEVMSG><NP_Transfer_Speed_Info_MRS><Line><NP_Transfer_Speed_Info>new"
                          "</NP_Transfer_Speed_Info></Line><Line><NP_Transfer_Speed_Info>old"
                          "</NP_Transfer_Speed_Info></Line></NP_Transfer_Speed_Info_MRS></ZEVMSG>");
        } else if (command == "NP_Cmd_Delete_File" || command == "NP_Cmd_Delete_Folder" ||
                   command == "NP_Cmd_Create_Folder" || command == "NP_Cmd_Rename") {
            reply.SetText(operationReply);
        } else if (command == "NP_Cmd_Show" || command == "NP_Cmd_Hide" ||
                   command == "NP_Cmd_User_Cancel_Operation") {
            reply.SetText(kSuccess);
        } else if (command == "NP_Cmd_Local_To_Remote_Async" ||
                   command == "NP_Cmd_Remote_to_Local_Async") {
            const bool upload = command == "NP_Cmd_Local_To_Remote_Async";
            const std::string pipe = request.GetValue("NP_Up_Notice_NamePipe_Name");
            const std::string session = request.GetValue("NP_CASID");
            std::lock_guard<std::mutex> lock(m_lock);
            m_jobs.emplace_back(
                [this, upload, pipe, session, script] { RunJob(upload, pipe, session, script); });
            reply.SetText(kSuccess);
        }
    }

    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_requests;
    }
    std::vector<std::string> RequestsOf(const std::string& command) {
        std::vector<std::string> found;
        for (const std::string& text : Requests())
            if (Value(text, "NP_Cmd") == command)
                found.push_back(text);
        return found;
    }
    // The replies the client gave to the notices so far, in order; forgets them.
    std::vector<std::string> TakeNoticeReplies() {
        JoinJobs();
        std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(m_noticeReplies, {});
    }
    bool WaitingForCancel() const { return m_waitingForCancel.load(); }
    void JoinJobs() {
        std::vector<std::thread> jobs;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            jobs.swap(m_jobs);
        }
        for (std::thread& job : jobs)
            job.join();
    }

private:
    std::string Send(const std::string& pipe, const std::string& text) {
        PipeReply reply;
        PipeTransact(pipe, MarkedMessage(kServiceMarkerKind, text), &reply, 65536, 5000);
        std::lock_guard<std::mutex> lock(m_lock);
        m_noticeReplies.push_back(reply.Text());
        return reply.Text();
    }

    void MessageBox(const std::string& pipe, const std::string& text) {
        Send(pipe, "<ZEVMSG><NP_Cmd>NP_Cmd_Show_Message_Box</NP_Cmd><NP_Message_Box_Title>Pontix"
                   "</NP_Message_Box_Title><NP_Message_Box_Content>" +
                       text +
                       "</NP_Message_Box_Content><NP_Message_Box_TypeID>16"
                       "</NP_Message_Box_TypeID></ZEVMSG>");
    }

    void RunJob(bool upload, const std::string& pipe, const std::string& session,
                const Script& script) {
        if (script.silent)
            return;
        Send(pipe, "<ZEVMSG><NP_Cmd>NP_Cmd_Copy_Progress_Status_Notify</NP_Cmd>"
                   "<NP_Copy_Process_Progress_Info>C:\\item</NP_Copy_Process_Progress_Info>"
                   "<NP_Copy_Process_Elasp_Time>  1.0 Seconds , 50.00 % 2.000 Mbytes"
                   "</NP_Copy_Process_Elasp_Time><NP_Copy_Process_Progress_Bar_Total>1000"
                   "</NP_Copy_Process_Progress_Bar_Total><NP_Copy_Process_Progress_Bar_Current>"
                   "500</NP_Copy_Process_Progress_Bar_Current></ZEVMSG>");
        for (int i = 0; i < script.confirmations; ++i)
            Send(pipe, "<ZEVMSG><NP_Cmd>NP_Cmd_Get_Confirmation_For_Copy</NP_Cmd>"
                       "<NP_Copy_Confirmation_Message>C:\\target exists. Replace it?"
                       "</NP_Copy_Confirmation_Message></ZEVMSG>");
        if (script.waitForCancel) {
            m_waitingForCancel.store(true);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (Value(Send(pipe, "<ZEVMSG><NP_Cmd>NP_Cmd_Check_For_User_Click_Cancel</NP_Cmd>"
                                    "</ZEVMSG>"),
                         "NP_User_Click_Cancel") != "Y" &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            MessageBox(pipe, "The operation was cancelled by the user");
        }
        if (!script.errorMessage.empty())
            MessageBox(pipe, script.errorMessage);
        if (script.offlineInsteadOfFinish) {
            Send(pipe, "<ZEVMSG><NP_Cmd>NP_Cmd_Remote_Is_Offline</NP_Cmd></ZEVMSG>");
            return;
        }
        Send(pipe,
             std::string("<ZEVMSG><NP_Cmd>") +
                 (upload ? "NP_Cmd_Local_To_Remote_Finish" : "NP_Cmd_Remote_to_Local_Finish") +
                 "</NP_Cmd><NP_CASID>" + session + "</NP_CASID></ZEVMSG>");
    }

    std::mutex m_lock;
    Script m_script;
    std::vector<std::string> m_requests;
    std::vector<std::string> m_noticeReplies;
    std::vector<std::thread> m_jobs;
    std::atomic<bool> m_waitingForCancel{false};
};

struct CtlResult {
    int code = -1;
    std::string out, err;
};

class CtlCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<unsigned> counter{0};
        m_pipeBase = "ctl-service-" + std::to_string(counter++);
        m_settings.SetPipeParams("\\\\.\\pipe\\" + m_pipeBase, 64 * 1024, 0xA00000);
        ASSERT_TRUE(m_server.StartListen());
        ASSERT_TRUE(m_server.WaitListening(10000));
        fs::create_directories(m_home.path());
        fs::create_directories(m_drive);
        std::ofstream(m_home / "drives.ini") << "C = " << m_drive.string() << "\n";
    }
    void TearDown() override {
        m_service.JoinJobs();
        m_server.StopListen();
    }

    CtlResult Ctl(std::vector<std::string> words, const std::string& input = {}) {
        words.insert(words.begin(), {"--pipe", m_pipeBase});
        const CtlArguments arguments = ParseCtlArguments(words);
        std::istringstream in(input);
        std::ostringstream out, err;
        CtlContext context{m_home.path().string(), in, out, err, m_interrupt, m_trace};
        context.copyQuietLimitSeconds = 1;
        CtlResult result;
        result.code = arguments.error.empty() ? RunCtlCommand(arguments, context) : kExitUsage;
        result.out = out.str();
        result.err = err.str();
        return result;
    }
    fs::path MakeFile(const std::string& relative, size_t size) {
        const fs::path path = m_drive / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << std::string(size, 'x');
        return path;
    }

    Trace m_trace;
    PipeSettings m_settings;
    FakeService m_service;
    CNamedPipeServer m_server{m_settings, m_trace, &m_service};
    std::string m_pipeBase;
    test::ScratchDir m_home{"ctl-home"};
    fs::path m_drive = m_home / "c";
    std::function<bool(int)> m_interrupt = [](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return false;
    };
};

TEST_F(CtlCommandsTest, QueriesPrintWhatTheServiceAnswers) {
    m_service.Change([](FakeService::Script& s) {
        s.listings["C:\\data"] = ListingReply({{"Ordner ä", true, 0}, {"b.bin", false, 1234}});
    });
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {{"heartbeat"}, {"pontix is alive"}},
        {{"status"}, {"connected", "on line (Windows)", "frames read:   42"}},
        {{"drives"}, {"C:  fixed", "E:  removable"}},
        {{"ls", "c:/data/"},
         {"<DIR>  2026-12-15 05:00  Ordner ä", "1234  2026-12-15 05:00  b.bin", "2.0 KiB free"}},
        {{"tree", "C:\\data"}, {"1234  b.bin"}},
        {{"transfers"}, {"new\nold\n"}},
        {{"show"}, {"shown"}},
        {{"hide"}, {"hidden"}},
        {{"cancel"}, {"cancel requested"}},
    };
    for (const Case& c : cases) {
        const CtlResult result = Ctl(c.words);
        EXPECT_EQ(result.code, kExitOk) << c.words[0] << ": " << result.err;
        for (const std::string& text : c.printed)
            EXPECT_NE(result.out.find(text), std::string::npos) << c.words[0] << ": " << result.out;
    }
    const auto lists = m_service.RequestsOf("NP_Cmd_Get_File_List");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(Value(lists[0], "TG"), "C:\\data");
    EXPECT_EQ(Value(lists[0], "TF"), Hex("C:\\data"));
}

TEST_F(CtlCommandsTest, FailuresGiveExitStatusOneAndSayWhy) {
    m_service.Change([](FakeService::Script& s) { s.remoteOn = false; });
    struct Case {
        std::vector<std::string> words;
        int code;
        std::string said;
    };
    const Case cases[] = {
        {{"ls", "C:\\missing"}, kExitFailed, "the other PC is not on line"},
        {{"status", "--wait", "0"}, kExitFailed, "did not come on line"},
        {{"ls", "relative\\path"}, kExitUsage, "drive letter"},
        {{"put", "only-one"}, kExitUsage, "needs"},
        {{"put", "--yes", "--no", "a", "C:\\x"}, kExitUsage, "exclude"},
        {{"rm"}, kExitUsage, "needs"},
        {{"frobnicate"}, kExitUsage, "unknown command"},
        {{"mount"}, kExitUsage, "needs one local folder"},
        {{"mount", "--cache-limit", "lots", "mnt"}, kExitUsage, "--cache-limit needs a size"},
        {{"mount", "--cache-seconds", "-1", "mnt"}, kExitUsage, "--cache-seconds needs"},
        {{"mount", "/no/such/folder"}, kExitFailed, "not a folder"},
    };
    for (const Case& c : cases) {
        const CtlResult result = Ctl(c.words);
        EXPECT_EQ(result.code, c.code) << c.words[0];
        EXPECT_NE(result.err.find(c.said), std::string::npos) << c.words[0] << ": " << result.err;
    }
    // Nobody on the pipe.
    const CtlArguments arguments = ParseCtlArguments({"--pipe", "ctl-nobody-here", "heartbeat"});
    std::istringstream in;
    std::ostringstream out, err;
    CtlContext context{m_home.path().string(), in, out, err, m_interrupt, m_trace};
    EXPECT_EQ(RunCtlCommand(arguments, context), kExitFailed);
    EXPECT_NE(err.str().find("is pontix running?"), std::string::npos) << err.str();
}

TEST_F(CtlCommandsTest, FileOperationsSendTheirPathsAndReportTheEngineText) {
    m_service.Change([](FakeService::Script& s) {
        s.listings["C:\\data"] = ListingReply({{"sub", true, 0}, {"f.txt", false, 3}});
    });

    EXPECT_EQ(Ctl({"mkdir", "C:/data/new"}).code, kExitOk);
    EXPECT_EQ(Value(m_service.RequestsOf("NP_Cmd_Create_Folder").at(0), "TG"), "C:\\data\\new");

    // rm picks file or folder from the listing, and needs -r for a folder.
    EXPECT_EQ(Ctl({"rm", "C:\\data\\F.TXT"}).code, kExitOk);
    EXPECT_EQ(Value(m_service.RequestsOf("NP_Cmd_Delete_File").at(0), "TG"), "C:\\data\\f.txt");
    const CtlResult folder = Ctl({"rm", "C:\\data\\sub"});
    EXPECT_EQ(folder.code, kExitFailed);
    EXPECT_NE(folder.err.find("rm -r"), std::string::npos);
    EXPECT_TRUE(m_service.RequestsOf("NP_Cmd_Delete_Folder").empty());
    EXPECT_EQ(Ctl({"rm", "-r", "C:\\data\\sub"}).code, kExitOk);
    EXPECT_EQ(Value(m_service.RequestsOf("NP_Cmd_Delete_Folder").at(0), "TF"),
              Hex("C:\\data\\sub"));
    EXPECT_EQ(Ctl({"rm", "C:\\data\\nothing"}).code, kExitFailed);

    // A bare new name stays in the folder.
    EXPECT_EQ(Ctl({"mv", "C:\\data\\f.txt", "g.txt"}).code, kExitOk);
    const std::string rename = m_service.RequestsOf("NP_Cmd_Rename").at(0);
    EXPECT_EQ(Value(rename, "TJ"), Hex("C:\\data\\f.txt"));
    EXPECT_EQ(Value(rename, "TK"), Hex("C:\\data\\g.txt"));

    m_service.Change([](FakeService::Script& s) {
        s.operationReply = "<ZEVMSG><T1>NP_Exe_Result_Fail</T1>"
                           "<T2>Cannot rename: the target exists.</T2></ZEVMSG>";
    });
    const CtlResult failed = Ctl({"mv", "C:\\data\\f.txt", "C:\\data\\sub"});
    EXPECT_EQ(failed.code, kExitFailed);
    EXPECT_NE(failed.err.find("Cannot rename: the target exists."), std::string::npos)
        << failed.err;
}

TEST_F(CtlCommandsTest, PutSendsDriveLetterPathsAndAnswersReplaceQuestions) {
    MakeFile("src/folder/inner.bin", 100);
    const fs::path file = MakeFile("src/größe.txt", 10);
    m_service.Change([](FakeService::Script& s) { s.confirmations = 2; });
    struct Case {
        std::vector<std::string> options;
        std::string input;
        std::vector<std::string> answerTags; // one for each of the two questions
    };
    const std::string all = "NP_Copy_Confirmation_Replace_All", no = "NP_Copy_Confirmation_No",
                      yes = "NP_Copy_Confirmation_Yes", cancel = "NP_Copy_Confirmation_Cancel";
    const Case cases[] = {
        {{"--yes"}, "", {all, all}},
        {{"--no"}, "y\n", {no, no}},
        // An answer that is none of the four is asked again; with nothing more to read the
        // target is kept.
        {{}, "what?\ny\n", {yes, no}},
        {{}, "A\nc\n", {all, cancel}},
        {{}, "", {no, no}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"put"};
        words.insert(words.end(), c.options.begin(), c.options.end());
        words.insert(words.end(), {(m_drive / "src" / "folder").string(), file.string(), "D:/in"});
        const CtlResult result = Ctl(words, c.input);
        EXPECT_EQ(result.code, kExitOk) << c.input << ": " << result.err;
        EXPECT_NE(result.out.find("C:\\item  50%  2.0 MB/s"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("copied 110 bytes"), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("C:\\target exists. Replace it?"), std::string::npos);

        std::vector<std::string> answers;
        for (const std::string& reply : m_service.TakeNoticeReplies())
            for (const std::string& tag : {all, no, yes, cancel})
                if (Value(reply, tag.c_str()) == "Y")
                    answers.push_back(tag);
        EXPECT_EQ(answers, c.answerTags) << c.input;
    }

    const auto requests = m_service.RequestsOf("NP_Cmd_Local_To_Remote_Async");
    ASSERT_FALSE(requests.empty());
    CXMLMsg request;
    ASSERT_TRUE(request.Load(requests.back()));
    CXMLMsg lines;
    ASSERT_TRUE(request.GetSubMsg("T8", lines));
    ASSERT_EQ(lines.GetLineCount(), 2);
    EXPECT_EQ(lines.GetValue("T9"), "C:\\src\\folder");
    CXMLMsg properties;
    ASSERT_TRUE(properties.Load(lines.GetValue("TL")));
    EXPECT_EQ(properties.GetIntValue("TN") & 0x10, 0x10);
    lines.NextLine();
    EXPECT_EQ(lines.GetValue("T9"), "C:\\src\\größe.txt");
    EXPECT_EQ(lines.GetValue("TB"), Hex("C:\\src\\größe.txt"));
    EXPECT_EQ(lines.GetValue("TA"), "D:\\in");
    ASSERT_TRUE(properties.Load(lines.GetValue("TL")));
    EXPECT_EQ(properties.GetIntValue("TZ1"), 10);
    EXPECT_FALSE(request.GetValue("NP_CASID").empty());
    EXPECT_EQ(lines.GetValue("NP_Up_Notice_NamePipe_Name"),
              request.GetValue("NP_Up_Notice_NamePipe_Name"));
}

TEST_F(CtlCommandsTest, CopyFailuresReportTheirCause) {
    const fs::path file = MakeFile("a.txt", 5);
    struct Case {
        std::string name;
        std::function<void(FakeService::Script&)> script;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"engine error", [](FakeService::Script& s) { s.errorMessage = "Not enough space on C:"; },
         "Not enough space on C:"},
        {"off line", [](FakeService::Script& s) { s.offlineInsteadOfFinish = true; },
         "went off line"},
        {"silence", [](FakeService::Script& s) { s.silent = true; }, "sent nothing"},
    };
    for (const Case& c : cases) {
        m_service.Change([&](FakeService::Script& s) {
            s = FakeService::Script();
            c.script(s);
        });
        const CtlResult result = Ctl({"put", file.string(), "D:\\"});
        m_service.JoinJobs();
        EXPECT_EQ(result.code, kExitFailed) << c.name;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << c.name << ": " << result.err;
    }

    // A local path that no drive holds never reaches the service.
    test::ScratchDir elsewhere("ctl-elsewhere");
    std::ofstream(elsewhere / "x") << "x";
    const size_t before = m_service.Requests().size();
    const CtlResult outside = Ctl({"put", (elsewhere / "x").string(), "D:\\"});
    EXPECT_EQ(outside.code, kExitFailed);
    EXPECT_NE(outside.err.find("drives.ini"), std::string::npos) << outside.err;
    EXPECT_EQ(m_service.Requests().size(), before);
}

TEST_F(CtlCommandsTest, AnInterruptCancelsTheCopy) {
    const fs::path file = MakeFile("a.txt", 5);
    m_service.Change([](FakeService::Script& s) { s.waitForCancel = true; });
    std::atomic<bool> fired{false};
    m_interrupt = [&](int ms) {
        if (m_service.WaitingForCancel() && !fired.exchange(true))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return false;
    };
    const CtlResult result = Ctl({"put", file.string(), "D:\\"});
    EXPECT_EQ(result.code, kExitFailed);
    EXPECT_NE(result.err.find("cancelled by the user"), std::string::npos) << result.err;
    EXPECT_EQ(m_service.RequestsOf("NP_Cmd_User_Cancel_Operation").size(), 1u);
}

TEST_F(CtlCommandsTest, GetLooksUpTheRemoteItemsAndNamesTheLocalFolderByDriveLetter) {
    m_service.Change([](FakeService::Script& s) {
        s.listings["C:\\remote"] = ListingReply({{"tree", true, 0}, {"one.bin", false, 7}});
        s.listings["C:\\remote\\tree"] = ListingReply({{"x", false, 3}, {"y", false, 4}});
    });
    fs::create_directories(m_drive / "down");

    const CtlResult result = Ctl(
        {"get", "--quiet", "C:\\remote\\tree", "C:\\remote\\one.bin", (m_drive / "down").string()});
    EXPECT_EQ(result.code, kExitOk) << result.err;
    EXPECT_NE(result.out.find("copied 14 bytes"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("50%"), std::string::npos) << "quiet: " << result.out;
    const auto requests = m_service.RequestsOf("NP_Cmd_Remote_to_Local_Async");
    ASSERT_EQ(requests.size(), 1u);
    CXMLMsg request;
    ASSERT_TRUE(request.Load(requests[0]));
    EXPECT_EQ(request.GetValue("NP_ISCP"), "N");
    CXMLMsg lines;
    ASSERT_TRUE(request.GetSubMsg("T8", lines));
    ASSERT_EQ(lines.GetLineCount(), 2);
    EXPECT_EQ(lines.GetValue("TA"), "C:\\remote\\tree");
    EXPECT_EQ(lines.GetValue("T9"), "C:\\down");
    CXMLMsg properties;
    ASSERT_TRUE(properties.Load(lines.GetValue("TL")));
    EXPECT_EQ(properties.GetIntValue("TN"), 16);

    // A missing item, or a local folder that is no folder: no copy is asked for.
    EXPECT_EQ(Ctl({"get", "C:\\remote\\none", (m_drive / "down").string()}).code, kExitFailed);
    EXPECT_EQ(Ctl({"get", "C:\\remote\\one.bin", (m_drive / "nofolder").string()}).code,
              kExitFailed);
    EXPECT_EQ(m_service.RequestsOf("NP_Cmd_Remote_to_Local_Async").size(), 1u);
}

} // namespace
} // namespace pontix::tools
