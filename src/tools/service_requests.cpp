#include "tools/service_requests.h"

#include "platform/text_encoding.h"
#include "tools/service_vocabulary.h"
#include "xml/xml_message.h"

#include <utility>

namespace pontix::tools {

namespace {

std::string HexPath(const std::string& path) {
    return platform::HexFromUtf16(platform::Utf16FromAnsi(path));
}

std::string High(uint64_t value) {
    return std::to_string(static_cast<uint32_t>(value >> 32));
}

std::string Low(uint64_t value) {
    return std::to_string(static_cast<uint32_t>(value & 0xFFFFFFFFu));
}

} // namespace

std::string CommandRequest(const std::string& command) {
    CXMLMsg message;
    message.SetValue("NP_Cmd", command);
    return message.GetXML();
}

std::string PathRequest(const std::string& command, const std::string& path) {
    CXMLMsg message;
    message.SetValue("NP_Cmd", command);
    message.SetValue("TG", path, true);
    message.SetValue("TF", HexPath(path), true);
    return message.GetXML();
}

std::string RenameRequest(const std::string& oldPath, const std::string& newPath) {
    CXMLMsg message;
    message.SetValue("NP_Cmd", vocab::kRename);
    message.SetValue("TJ", HexPath(oldPath), true);
    message.SetValue("TK", HexPath(newPath), true);
    return message.GetXML();
}

std::string PropertiesText(const ItemProperties& properties) {
    CXMLMsg message;
    message.SetValue("TN", std::to_string(properties.attributes), true);
    message.SetValue("TZ", High(properties.size), true);
    message.SetValue("TZ1", Low(properties.size), true);
    message.SetValue("TP", High(properties.creation), true);
    message.SetValue("TQ", Low(properties.creation), true);
    message.SetValue("TS", High(properties.lastAccess), true);
    message.SetValue("TT", Low(properties.lastAccess), true);
    message.SetValue("TV", High(properties.lastWrite), true);
    message.SetValue("TW", Low(properties.lastWrite), true);
    return message.GetXML();
}

std::string CopyRequest(const CopyJob& job) {
    const bool upload = job.direction == CopyDirection::Upload;
    // Which pair of tags holds the item and which the destination depends on the direction.
    const char* itemTag = upload ? "T9" : "TA";
    const char* itemHexTag = upload ? "TB" : "TC";
    const char* destinationTag = upload ? "TA" : "T9";
    const char* destinationHexTag = upload ? "TC" : "TB";

    CXMLMsg lines;
    for (const CopyItem& item : job.items) {
        lines.NewLine();
        lines.SetValue(itemTag, item.path, true);
        lines.SetValue(itemHexTag, HexPath(item.path), true);
        lines.SetValue(destinationTag, job.destination, true);
        lines.SetValue(destinationHexTag, HexPath(job.destination), true);
        lines.SetValue("TL", PropertiesText(item.properties), true);
        lines.SetValue("NP_Up_Notice_NamePipe_Name", job.noticePipe);
    }
    lines.EndLines();

    CXMLMsg message;
    message.SetValue("NP_Cmd", upload ? vocab::kUploadAsync : vocab::kDownloadAsync);
    message.SetValue("TK4", "N");
    if (!upload)
        message.SetValue("NP_ISCP", "N");
    message.SetValue("NP_CASID", job.sessionId);
    message.SetValue("NP_Up_Notice_NamePipe_Name", job.noticePipe);
    message.SetSubMsg("T8", std::move(lines));
    return message.GetXML();
}

} // namespace pontix::tools
