#include "pontix/extra_xml_router.h"

#include "xml/tag_text.h"

namespace pontix {

void ExtraXmlRouter::Route(const std::string& xml) {
    const std::string command = GetTagText(xml, "ExtraXmlCommand");
    if (command == "HookAppService") {
        PX_TRACE(m_trace, TraceChannel::General,
                 "Handle_Extra_XML_PACKET:HookAppService(__SERVER_NODE_).start\r\n");
        if (CServerNodeNotify* forwarding = m_forwarding.load())
            forwarding->DoRemoteRequest(GetTagText(xml, "ExtraXmlParam"));
        PX_TRACE(m_trace, TraceChannel::General,
                 "Handle_Extra_XML_PACKET:HookAppService(__SERVER_NODE_).end\r\n");
    } else if (command == "LocalLibraryInformation" || command == "LocalNetworkInformation") {
        if (m_modules)
            m_modules(xml);
    }
}

} // namespace pontix
