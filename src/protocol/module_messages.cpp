#include "protocol/module_messages.h"

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

#include <limits>

namespace pontix {

std::optional<Bytes> BuildModuleDataRequest(const ModuleDataRequest& request) {
    if (request.m_moduleName.size() > kMaxModuleNameBytes ||
        request.m_data.size() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    ByteWriter writer(6 + request.m_moduleName.size() + request.m_data.size());
    writer.WriteU8(kReqModuleData);
    writer.WriteU8(static_cast<std::uint8_t>(request.m_moduleName.size()));
    writer.WriteNarrowText(request.m_moduleName);
    writer.WriteU32(static_cast<std::uint32_t>(request.m_data.size()));
    writer.WriteNarrowText(request.m_data);
    return writer.Take();
}

std::optional<ModuleDataRequest> ParseModuleDataRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    ModuleDataRequest request;
    std::uint8_t code = 0;
    std::uint8_t nameLength = 0;
    std::uint32_t dataLength = 0;
    if (!(reader.ReadU8(code) && code == kReqModuleData && reader.ReadU8(nameLength) &&
          reader.ReadNarrowText(nameLength, request.m_moduleName) && reader.ReadU32(dataLength) &&
          reader.ReadNarrowText(dataLength, request.m_data)))
        return std::nullopt;
    return request;
}

ModuleDataRequest MakeModuleUnexistAnswer(const std::string& moduleName) {
    return ModuleDataRequest{moduleName, kModuleUnexistText};
}

std::optional<Bytes> BuildModuleDownloadRequest(const ModuleDownloadRequest& request) {
    if (request.m_entries.size() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    const bool large = request.m_entries.size() > kMaxShortListEntries;
    ByteWriter writer;
    writer.WriteU8(large ? kReqModuleDownloadLarge : kReqModuleDownload);
    writer.WriteU16(request.m_whoId);
    writer.WriteU32(request.m_multiId);
    writer.WriteU8(request.m_flag);
    if (large)
        writer.WriteU32(static_cast<std::uint32_t>(request.m_entries.size()));
    else
        writer.WriteU16(static_cast<std::uint16_t>(request.m_entries.size()));
    if (!WriteFileList(writer, request.m_entries))
        return std::nullopt;
    return writer.Take();
}

std::optional<ModuleDownloadRequest> ParseModuleDownloadRequest(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    ModuleDownloadRequest request;
    std::uint8_t code = 0;
    if (!(reader.ReadU8(code) && (code == kReqModuleDownload || code == kReqModuleDownloadLarge) &&
          reader.ReadU16(request.m_whoId) && reader.ReadU32(request.m_multiId) &&
          reader.ReadU8(request.m_flag)))
        return std::nullopt;
    std::uint32_t count = 0;
    if (code == kReqModuleDownloadLarge) {
        if (!reader.ReadU32(count))
            return std::nullopt;
    } else {
        std::uint16_t shortCount = 0;
        if (!reader.ReadU16(shortCount))
            return std::nullopt;
        count = shortCount;
    }
    if (!ReadFileList(reader, count, FileListForm{}, request.m_entries))
        return std::nullopt;
    return request;
}

} // namespace pontix
