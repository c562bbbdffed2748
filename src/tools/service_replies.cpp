#include "tools/service_replies.h"

#include "platform/text_encoding.h"
#include "tools/service_vocabulary.h"
#include "xml/line_record_reader.h"
#include "xml/xml_message.h"

#include <charconv>

namespace pontix::tools {

namespace {

bool LoadReply(const std::string& reply, CXMLMsg& message) {
    return !reply.empty() && message.Load(reply) && message.Root().Name() == "ZEVMSG";
}

uint64_t Decimal(const std::string& text) {
    return ParseDecimal(text).value_or(0);
}

// A name from its hex UTF-16 form when that decodes, else the ANSI text.
template <typename Record>
std::string NameOf(Record& line, const char* ansiTag, const char* hexTag) {
    const std::string hex = line.GetValue(hexTag);
    if (!hex.empty()) {
        if (const auto wide = platform::Utf16FromHex(hex); wide && !wide->empty())
            return platform::AnsiFromUtf16(*wide);
    }
    return line.GetValue(ansiTag);
}

// A record read straight from the text, asked as a Line of a message is.
struct PlainRecord {
    const LineRecord& m_record;
    std::string GetValue(std::string_view name) const { return m_record.Value(name); }
};

template <typename Record> RemoteItem ItemOf(Record& line) {
    RemoteItem item;
    item.name = NameOf(line, "TA", "TF");
    item.attributes = static_cast<uint32_t>(Decimal(line.GetValue("TN")));
    item.size = Decimal(line.GetValue("TY"));
    item.creation = Decimal(line.GetValue("TO"));
    item.lastAccess = Decimal(line.GetValue("TR"));
    item.lastWrite = Decimal(line.GetValue("TU"));
    item.lastWriteText = line.GetValue("TX");
    item.folder = line.GetValue("TH") == "1" || (item.attributes & 0x10) != 0;
    return item;
}

// Loads a listing reply (or its message without the record list) and reads its results.
bool ReadListingHead(const std::string& text, CXMLMsg& message, Listing& listing) {
    if (!LoadReply(text, message))
        return false;
    listing.answered = true;
    listing.success = message.GetValue("T1") == vocab::kSuccess;
    if (listing.success)
        listing.freeSpace = ParseDecimal(message.GetValue("NP_LBFFS"));
    return true;
}

} // namespace

std::optional<uint64_t> ParseDecimal(const std::string& text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

OperationResult ParseOperationResult(const std::string& reply) {
    OperationResult result;
    CXMLMsg message;
    if (!LoadReply(reply, message))
        return result;
    result.answered = true;
    result.success = message.GetValue("T1") == vocab::kSuccess;
    if (!result.success)
        result.errorText = message.GetValue("T2");
    return result;
}

bool DeviceIsRemoved(const std::string& reply) {
    CXMLMsg message;
    return LoadReply(reply, message) && message.GetValue("NP_Exe_Result_Device_Is_Removed") == "Y";
}

ItemProperties PropertiesOf(const RemoteItem& item) {
    ItemProperties properties;
    properties.attributes = item.attributes;
    properties.size = item.size;
    properties.creation = item.creation;
    properties.lastAccess = item.lastAccess;
    properties.lastWrite = item.lastWrite;
    return properties;
}

Listing ParseListing(const std::string& reply) {
    Listing listing;
    // The plain form our service writes is read without a tree; any other form goes
    // through the message reader, with the same result.
    if (const auto split = SplitLastElement(reply, "T8")) {
        if (const auto records = ReadLineRecords(split->m_content)) {
            CXMLMsg head;
            if (!ReadListingHead(split->m_head, head, listing) || !listing.success)
                return listing;
            listing.items.reserve(records->size());
            for (const LineRecord& record : *records) {
                PlainRecord line{record};
                listing.items.push_back(ItemOf(line));
            }
            return listing;
        }
    }
    CXMLMsg message;
    if (!ReadListingHead(reply, message, listing) || !listing.success)
        return listing;
    CXMLMsg lines;
    if (!message.TakeSubMsg("T8", lines))
        return listing;
    for (lines.ResetLines(); !lines.IsLinesEnd(); lines.NextLine())
        listing.items.push_back(ItemOf(lines));
    return listing;
}

DriveList ParseDriveList(const std::string& reply) {
    DriveList list;
    CXMLMsg message;
    if (!LoadReply(reply, message))
        return list;
    list.answered = true;
    list.success = message.GetValue("T1") == vocab::kSuccess;
    CXMLMsg lines;
    if (!list.success || !message.TakeSubMsg("T8", lines))
        return list;
    for (lines.ResetLines(); !lines.IsLinesEnd(); lines.NextLine())
        list.drives.push_back({NameOf(lines, "TA", "TF"), lines.GetIntValue("TD")});
    return list;
}

std::string DriveTypeName(int type) {
    switch (type) {
    case 2:
    case 6:
        return "removable";
    case 3:
        return "fixed";
    case 4:
        return "network";
    case 5:
        return "CD-ROM";
    default:
        return "drive type " + std::to_string(type);
    }
}

ConnectionStatus ParseConnectionStatus(const std::string& reply) {
    ConnectionStatus status;
    CXMLMsg message;
    if (!LoadReply(reply, message))
        return status;
    status.answered = true;
    status.deviceOn = message.GetValue("NP_Connection_Device_On") == "Y";
    status.remoteOn = message.GetValue("NP_Connection_Application_On") == "Y";
    status.remoteOs = message.GetValue("NP_Remote_OS_Type");
    return status;
}

std::vector<std::string> ParseTransferSpeeds(const std::string& reply) {
    std::vector<std::string> texts;
    CXMLMsg message;
    CXMLMsg lines;
    if (!LoadReply(reply, message) || !message.TakeSubMsg("NP_Transfer_Speed_Info_MRS", lines))
        return texts;
    for (lines.ResetLines(); !lines.IsLinesEnd(); lines.NextLine())
        texts.push_back(lines.GetValue("NP_Transfer_Speed_Info"));
    return texts;
}

} // namespace pontix::tools
