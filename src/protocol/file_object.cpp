#include "protocol/file_object.h"

#include "platform/file_times.h"
#include "platform/win32_error.h"
#include "protocol/staged_file.h"

#include <algorithm>

namespace pontix {

namespace {

std::uint64_t TimeForPeer(platform::FileTime utc, PeerMode mode) {
    if (mode == PeerMode::LittleEndianPosix)
        return static_cast<std::uint64_t>(platform::UnixSecondsFromFileTime(utc));
    return utc == 0 ? 0 : platform::LocalFileTimeFromFileTime(utc);
}

} // namespace

FileObject::~FileObject() {
    // A receive file dropped without Close is incomplete.
    if (m_writer)
        Discard();
}

std::uint32_t FileObject::OpenForSending(std::u16string path,
                                         std::optional<std::u16string> timesName, PeerMode mode) {
    if (!m_path.empty())
        return 0;
    if (path.empty())
        return platform::win32::kPathNotFound;
    std::uint32_t error = 0;
    const auto info = m_store.Info(path, error);
    if (!info)
        return error != 0 ? error : platform::win32::kFileNotFound;
    // A folder has no content to send, and a device or fifo would hold the sending thread in
    // a read that may never end.
    if ((info->attributes & platform::attr::kDirectory) ||
        platform::IsSpecialFile(info->attributes))
        return platform::win32::kAccessDenied;
    const std::uint64_t blocks = BlockCountOf(info->size);
    if (blocks > 0xFFFFFFFFu)
        return platform::win32::kFileTooLarge;
    m_path = std::move(path);
    m_timesName = std::move(timesName);
    m_mode = mode;
    m_size = info->size;
    m_sourceWrite = info->lastWrite;
    m_blockCount = static_cast<std::uint32_t>(blocks);
    m_times.m_attributes = info->attributes;
    m_times.m_creationTime = TimeForPeer(info->creation, mode);
    m_times.m_lastAccessTime = TimeForPeer(info->lastAccess, mode);
    m_times.m_lastWriteTime = TimeForPeer(info->lastWrite, mode);
    return 0;
}

FileObject::ReadResult FileObject::ReadNextBlock(std::span<std::uint8_t> buffer) {
    ReadResult result;
    if (m_bytesDone >= m_size)
        return result;
    const std::size_t expected =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, m_size - m_bytesDone));
    if (buffer.size() < expected) {
        result.m_error = platform::win32::kInsufficientBuffer;
        return result;
    }
    std::size_t done = 0;
    std::uint32_t error = 0;
    platform::FileStamp stamp;
    if (!m_store.ReadAt(m_path, m_bytesDone, buffer.first(expected), done, stamp, error)) {
        result.m_error = error != 0 ? error : platform::win32::kGenFailure;
        return result;
    }
    if (done != expected) {
        result.m_error = platform::win32::kHandleEof;
        return result;
    }
    // Blocks of a file that is being written to would add up to neither its old content
    // nor its new one.
    if (stamp.size != m_size || stamp.lastWrite != m_sourceWrite) {
        result.m_error = platform::win32::kFileChanged;
        return result;
    }
    m_bytesDone += done;
    ++m_blocksDone;
    result.m_length = done;
    result.m_last = m_blocksDone >= m_blockCount;
    return result;
}

std::size_t FileObject::TimesMessageSize() const {
    return m_timesName ? kFileTimesHeadSize + 2 * m_timesName->size() : 0;
}

std::optional<Bytes> FileObject::TimesMessage() const {
    if (!m_timesName)
        return std::nullopt;
    FileTimesRequest request = m_times;
    request.m_name = *m_timesName;
    if (m_mode == PeerMode::BigEndianPosix)
        std::replace(request.m_name.begin(), request.m_name.end(), u'\\', u'/');
    return BuildFileTimesRequest(request);
}

std::uint32_t FileObject::WriteBlock(const std::u16string& target, ByteView data,
                                     std::uint32_t blockNumber, std::uint32_t blockCount) {
    if (blockNumber == 0 || blockNumber > blockCount) {
        Discard();
        return platform::win32::kInvalidData;
    }
    std::uint32_t error = 0;
    if (blockNumber == 1) {
        // A first block starts the file afresh, whatever came before.
        Discard();
        std::u16string staging;
        m_writer = CreateStaging(m_store, target, staging, error);
        if (!m_writer)
            return error != 0 ? error : platform::win32::kGenFailure;
        m_path = target;
        m_staging = std::move(staging);
        m_blockCount = blockCount;
        m_blocksDone = 0;
        m_bytesDone = 0;
    } else if (!m_writer || blockNumber != m_blocksDone + 1 || blockCount != m_blockCount ||
               target != m_path) {
        Discard();
        return platform::win32::kInvalidData;
    }
    if (!m_writer->Write(data, error)) {
        Discard();
        return error != 0 ? error : platform::win32::kGenFailure;
    }
    m_blocksDone = blockNumber;
    m_bytesDone += data.size();
    return 0;
}

std::uint32_t FileObject::Close() {
    if (!m_writer)
        return 0;
    std::uint32_t error = 0;
    const bool closed = m_writer->Close(error);
    m_writer.reset();
    if (!closed || m_blockCount == 0 || m_blocksDone != m_blockCount) {
        DiscardStaging(m_store, m_staging);
        return closed ? 0 : error;
    }
    return CommitStaging(m_store, m_staging, m_path);
}

void FileObject::Discard() {
    if (m_writer) {
        std::uint32_t ignored = 0;
        m_writer->Close(ignored);
        m_writer.reset();
    }
    if (!m_staging.empty())
        DiscardStaging(m_store, m_staging);
    m_staging.clear();
}

} // namespace pontix
