#include "protocol/drive_messages.h"

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"
#include "protocol/wire_fields.h"

namespace pontix {

namespace {
constexpr std::uint8_t kDriveTypeMask = 0x0F;
constexpr std::size_t kSpecialFoldersHeadSize = 6; // code, remaining length, count
} // namespace

std::optional<Bytes> BuildDrivesAnswer(const DrivesAnswer& answer) {
    if (answer.m_peerMode.value_or(PeerMode::Windows) != PeerMode::Windows ||
        answer.m_drives.size() > 0xFFFF)
        return std::nullopt;
    ByteWriter writer(3 + 2 * answer.m_drives.size());
    writer.WriteU8(kRspDrives);
    writer.WriteU16(static_cast<std::uint16_t>(answer.m_drives.size()));
    for (const DriveRecord& drive : answer.m_drives) {
        if (drive.m_peerText1 || drive.m_peerText2)
            return std::nullopt;
        writer.WriteU8(drive.m_letter);
        writer.WriteU8(drive.m_type & kDriveTypeMask);
    }
    if (writer.Size() > kOneFrameMessageMax)
        return std::nullopt;
    return writer.Take();
}

std::optional<DrivesAnswer> ParseDrivesAnswer(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    DrivesAnswer answer;
    std::uint8_t code = 0;
    std::uint16_t count = 0;
    if (!(reader.ReadU8(code) && code == kRspDrives && reader.ReadU16(count) &&
          reader.Remaining() / 2 >= count))
        return std::nullopt;
    answer.m_drives.resize(count);
    for (DriveRecord& drive : answer.m_drives) {
        std::uint8_t type = 0;
        reader.ReadU8(drive.m_letter);
        reader.ReadU8(type);
        drive.m_type = type & kDriveTypeMask;
        answer.m_peerMode = PeerModeFromOsClass(type);
    }
    if (answer.m_peerMode.value_or(PeerMode::Windows) == PeerMode::Windows)
        return answer;
    ByteReader textReader(reader.Rest(), ByteOrderOf(*answer.m_peerMode));
    for (DriveRecord& drive : answer.m_drives) {
        std::u16string first;
        std::u16string second;
        if (!(ReadWide16(textReader, first) && ReadWide16(textReader, second)))
            return std::nullopt;
        drive.m_peerText1 = std::move(first);
        drive.m_peerText2 = std::move(second);
    }
    return answer;
}

std::optional<Bytes> BuildSpecialFoldersAnswer(const SpecialFoldersAnswer& answer) {
    ByteWriter writer;
    writer.WriteU8(kRspSpecialFolders);
    writer.WriteU32(0); // remaining length, known at the end
    writer.WriteU8(0);  // count, known at the end
    std::size_t count = 0;
    for (const SpecialFolder& folder : answer.m_folders) {
        if (folder.m_path.empty())
            continue;
        writer.WriteU32(folder.m_id);
        writer.WriteU32(static_cast<std::uint32_t>(folder.m_path.size() * 2));
        writer.WriteWideText(folder.m_path);
        ++count;
    }
    if (count > 0xFF || writer.Size() > kOneFrameMessageMax)
        return std::nullopt;
    // The remaining length counts every byte after the code and the length field itself.
    writer.PatchU32(1, static_cast<std::uint32_t>(writer.Size() - 5));
    Bytes bytes = writer.Take();
    bytes[kSpecialFoldersHeadSize - 1] = static_cast<std::uint8_t>(count);
    return bytes;
}

std::optional<SpecialFoldersAnswer> ParseSpecialFoldersAnswer(ByteView message, PeerMode mode) {
    ByteReader reader(message, ByteOrderOf(mode));
    std::uint8_t code = 0;
    std::uint32_t remaining = 0;
    ByteView body;
    if (!(reader.ReadU8(code) && code == kRspSpecialFolders && reader.ReadU32(remaining) &&
          reader.ReadBytes(remaining, body)))
        return std::nullopt;
    ByteReader bodyReader(body, reader.Order());
    std::uint8_t count = 0;
    if (!bodyReader.ReadU8(count))
        return std::nullopt;
    SpecialFoldersAnswer answer;
    answer.m_folders.resize(count);
    for (SpecialFolder& folder : answer.m_folders) {
        std::uint32_t length = 0;
        if (!(bodyReader.ReadU32(folder.m_id) && bodyReader.ReadU32(length) &&
              bodyReader.ReadWideText(length, folder.m_path)))
            return std::nullopt;
    }
    return answer;
}

} // namespace pontix
