#include "pipe/u_channel.h"

namespace pontix {

bool UChannel::Issue(const std::string& text, bool wake) {
    const std::string xml = "<ExtraXmlCommand>HookAppService</ExtraXmlCommand><ExtraXmlParam>" +
                            text + "</ExtraXmlParam>";
    const bool sent = m_link.IssueExtraXml(xml, wake);
    if (!sent)
        PX_TRACE(m_trace, TraceChannel::Pipe, "UChannel: the request did not reach the link");
    return sent;
}

void UChannel::DriveUpdateNotice() {
    Issue("<ZEVMSG><NP_Cmd>NP_Cmd_Get_Drive_Update_Info</NP_Cmd></ZEVMSG>", true);
}

void UChannel::RemoteOperationNotice(bool begin) {
    if (!m_state.m_remoteOperationReports.load())
        return;
    Issue(begin ? "<ZEVMSG><NP_Cmd>NP_Cmd_Remote_Is_In_Opeartion</NP_Cmd></ZEVMSG>"
                : "<ZEVMSG><NP_Cmd>NP_Cmd_Remote_Finish_Opeartion</NP_Cmd></ZEVMSG>",
          true);
}

} // namespace pontix
