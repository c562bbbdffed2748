#include "modules/module_router.h"

#include "app/link_hold_time.h"
#include "modules/module_text.h"
#include "platform/text_encoding.h"
#include "xml/tag_text.h"

#include <cstdio>

namespace pontix {

namespace {

constexpr std::size_t kTraceCut = 255;

} // namespace

ModuleRouter::ModuleRouter(Trace& trace, CLibAgent& agent, DynamicMenu& menu, ModuleLink& link,
                           ModuleDownloads& downloads, GroupIdMap& groups)
    : m_trace(trace), m_agent(agent), m_menu(menu), m_link(link), m_downloads(downloads),
      m_groups(groups) {}

void ModuleRouter::TraceText(const char* what, const std::string& moduleName,
                             const std::string& text) {
    if (!m_trace.IsOn(TraceChannel::Transfer))
        return;
    const std::string shown = text.size() >= kTraceCut + 1 ? text.substr(0, kTraceCut) : text;
    m_trace.Printf("%s(): strDllName: %s, strData: '%s'", what, moduleName.c_str(), shown.c_str());
}

int ModuleRouter::HandleLibData(const std::string& moduleName, const std::string& text) {
    if (text.rfind("<ZEVMSG>", 0) != 0)
        return 0;
    TraceText("HandleLibData", moduleName, text);
    if (m_trace.IsOn(TraceChannel::Transfer) &&
        (text.find(">TransferFile<") != std::string::npos ||
         text.find(">TransferFileFolder<") != std::string::npos)) {
        const auto request = text.find(">TransferFile<") != std::string::npos
                                 ? ReadFileRequest(text)
                                 : ReadFolderRequest(text);
        if (request)
            for (const ModuleFileEntry& file : request->m_files)
                m_trace.Printf("DL: %s", platform::AnsiFromUtf16(file.m_source).c_str());
    }
    std::string command;
    std::size_t offset = 0;
    if (!FindTagText(text, "DynamicLibCmd", command, offset))
        return 0;

    if (command == "TransferFile") {
        m_downloads.LibDownloadFiles(moduleName, text);
    } else if (command == "TransferFileFolder") {
        if (text.find("<SrcPathW>") != std::string::npos ||
            text.find("<SrcPathA>") != std::string::npos)
            m_downloads.LibDownloadFolders(moduleName, text);
        else
            m_downloads.LibDownloadFiles(moduleName, text);
    } else if (command == "DynamicLibPacket") {
        m_link.SendModuleData(moduleName, text);
    } else if (command == "DownLoadAbort") {
        m_link.SendModuleData(moduleName, text);
        AbortTransfers(moduleName);
        m_agent.SendToLib(moduleName, CommandText("DownLoadAbortFinish"));
    } else if (command == "SkarrowModifyTimeOut") {
        std::string value;
        if (FindTagText(text, "TimeOutInSecond", value, offset)) {
            m_link.SetTimeOutInSecond(LinkHoldTime::SecondsFromText(value));
        }
    } else if (command == "SkarrowRemoteDriveList") {
        m_agent.SendToLib(moduleName, "<ZEVMSG><DynamicLibCmd>SkarrowRemoteDriveList</"
                                      "DynamicLibCmd><DriveListData>" +
                                          RemoteDriveListText() + "</DriveListData></ZEVMSG>");
    } else if (command == "CallBackREQ") {
        std::uint16_t id = 0;
        if (m_link.ProgressDialogOpen() || m_runningModuleId.load() != 0 ||
            !m_agent.GetLibId(moduleName, id))
            return 0;
        m_runningModuleId.store(id);
        m_agent.SendToLib(moduleName,
                          "<ZEVMSG><DynamicLibCmd>CallBackStart</DynamicLibCmd><CallBackParam>" +
                              GetTagText(text, "CallBackParam") + "</CallBackParam></ZEVMSG>");
    } else if (command == "CallBackEnd") {
        m_runningModuleId.store(0);
    } else if (command == "ReloadAllLibrary") {
        m_menu.DropAllMenus();
        m_link.PostFrameMessage(kReloadModulesMessage);
    } else if (const auto item = m_menu.FindByCommandEnd(command)) {
        std::string flag;
        const std::int32_t check = FindTagText(text, "MenuCheckFlag", flag, offset)
                                       ? static_cast<std::int32_t>(ReadDecimal(flag))
                                       : 0;
        m_menu.SetCheck(*item, check);
        const auto owner = m_menu.FindCommand(*item);
        if (owner && owner->m_moduleName == moduleName) {
            EndCommandTransfers(moduleName);
            m_runningModuleId.store(0);
        }
    }
    return 0;
}

bool ModuleRouter::PutLibData(const std::string& moduleName, const std::string& text) {
    TraceText("PutLibData", moduleName, text);
    return m_agent.SendToLib(moduleName, text);
}

bool ModuleRouter::InvokeDllModule(const std::string& moduleName, const std::string& command) {
    if (m_runningModuleId.load() != 0)
        return false;
    m_agent.SendToLib(moduleName, CommandText(command));
    std::uint16_t id = 0;
    if (m_agent.GetLibId(moduleName, id))
        m_runningModuleId.store(id);
    return true;
}

void ModuleRouter::ChooseCommand(std::uint32_t commandId) {
    const auto command = m_menu.FindCommand(commandId);
    if (!command)
        return;
    m_agent.SendToLib(command->m_moduleName, CommandText(command->m_commandStart));
    std::uint16_t id = 0;
    m_runningModuleId.store(m_agent.GetLibId(command->m_moduleName, id) ? id : 0);
}

void ModuleRouter::ModuleNotice(std::uint16_t whoId, const std::string& text) {
    if (GetTagText(text, "DynamicLibCmd") != "DownLoadFileComplete") {
        m_agent.SendToLibById(whoId, text);
        return;
    }
    // The module knows its job by the group id it gave, not by the link's multi id.
    const auto multiId = static_cast<std::uint32_t>(ReadDecimal(GetTagText(text, "MultiID")));
    const auto groupId = m_groups.Take(multiId);
    char notice[160];
    std::snprintf(notice, sizeof notice,
                  "<ZEVMSG><DynamicLibCmd>DownLoadFileComplete</DynamicLibCmd><MultiID>%d</"
                  "MultiID></ZEVMSG>",
                  static_cast<int>(groupId.value_or(multiId)));
    m_agent.SendToLibById(whoId, notice);
}

void ModuleRouter::AbortTransfers(const std::string& moduleName) {
    std::uint16_t whoId = 0;
    if (!m_agent.GetLibId(moduleName, whoId))
        return;
    const auto multiId = m_link.FindMultiByWho(whoId);
    if (multiId)
        m_link.CloseReceiveFiles(*multiId);
    m_link.DropWho(whoId);
    if (multiId) {
        m_link.CancelUploads(*multiId);
        m_groups.Take(*multiId);
    }
}

void ModuleRouter::EndCommandTransfers(const std::string& moduleName) {
    std::uint16_t whoId = 0;
    if (!m_agent.GetLibId(moduleName, whoId))
        return;
    const auto multiId = m_link.DropWho(whoId);
    if (!multiId)
        return;
    m_link.CancelDownloads(*multiId, 0);
    m_link.CloseReceiveFiles(*multiId);
}

std::string ModuleRouter::RemoteDriveListText() {
    const auto drives = m_link.RemoteDrives();
    std::string bytes;
    const auto count = static_cast<std::uint16_t>(drives.size());
    bytes += static_cast<char>(count & 0xFF);
    bytes += static_cast<char>(count >> 8);
    for (const DriveRecord& drive : drives) {
        bytes += static_cast<char>(drive.m_letter);
        bytes += static_cast<char>(drive.m_type & 0x0F);
    }
    std::string hex;
    for (unsigned char byte : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", byte);
        hex += two;
    }
    return hex;
}

} // namespace pontix
