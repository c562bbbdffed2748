// Feeds arbitrary text to the message reader and exercises what callers do next with the
// tree: read values by path, take sub-messages, insert the text as a fragment, write it out
// and read the output again.
#include "xml/xml_message.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool verbatim : {true, false}) {
        pontix::CXMLMsg msg;
        msg.SetVerbatim(verbatim);
        msg.Load(text);
        const std::string written = msg.GetXML();
        for (msg.ResetLines(); !msg.IsLinesEnd(); msg.NextLine()) {
            msg.GetValue("NP_Cmd");
            msg.GetIntValue("Group/Item[1]");
        }
        pontix::CXMLMsg sub;
        msg.GetSubMsg("Group", sub);
        sub.EnsureRoot();
        sub.GetValue("Line[-2]/Name");

        pontix::CXMLMsg again;
        again.Load(written);
        again.InsertXMLWithoutLog("/ZEVMSG", text);
        again.SetValue("A[3]/B", text);
        again.GetXML();
    }
    return 0;
}
