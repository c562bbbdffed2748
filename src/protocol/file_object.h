#pragma once

// One file in transfer: a file that this PC sends block by block (read with the file
// opened only for the moment of each read), or a downloaded file that it receives into
// a staging file beside the target (staged_file.h).

#include "protocol/data_block.h"
#include "protocol/peer_mode.h"
#include "protocol/transfer_file_store.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace pontix {

// What a file object is sent for.
struct FileObjectIds {
    std::uint32_t m_singleId = 0;
    std::uint32_t m_multiId = 0;
    std::uint16_t m_whoId = 0;
    bool m_upload = false; // this PC sends the file to the other (code 12), else 0xA3
    bool m_groupMember = false;
    bool m_continueOnError = false;
};

class FileObject {
public:
    FileObject(TransferFileStore& store, FileObjectIds ids) : m_store(store), m_ids(ids) {}
    ~FileObject();
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    // --- sending ---

    // Learns size, attributes and times of the file to send. The times are kept as the
    // peer reads them: local FILETIME, or seconds since 1970 for a mode 32 peer. `timesName`
    // is the name the other side sets the times on (REQ_FILE_TIMES), if it needs them.
    // 0 or the Windows error.
    std::uint32_t OpenForSending(std::u16string path, std::optional<std::u16string> timesName,
                                 PeerMode mode);

    struct ReadResult {
        std::size_t m_length = 0; // bytes read into the buffer
        std::uint32_t m_error = 0;
        bool m_last = false; // this was the last block of the file
    };
    // Reads the next block into `buffer` (at least one block long). Reads exactly the
    // bytes the block must hold: a file that shrank since it was opened gives error 38
    // rather than a short block that the other side would wait behind forever. A file
    // whose size or modification time differs from those it had when it was opened, after
    // the block is read, gives error 1006 (it changed while it was being sent).
    ReadResult ReadNextBlock(std::span<std::uint8_t> buffer);

    // The data message of the whole file as one block (batches), and the REQ_FILE_TIMES
    // message: nothing without a times name.
    std::size_t DataMessageSize() const { return kDataBlockHeadSize + m_size; }
    std::optional<Bytes> TimesMessage() const;
    std::size_t TimesMessageSize() const;

    // --- receiving ---

    // Writes block `blockNumber` of `blockCount` into the staging file of `target`:
    // block 1 starts it afresh (making missing folders), later blocks must follow in order.
    // On an error the staging file is deleted. 0 or the Windows error.
    std::uint32_t WriteBlock(const std::u16string& target, ByteView data, std::uint32_t blockNumber,
                             std::uint32_t blockCount);
    // Ends the file: a complete file replaces its target, an incomplete one is deleted.
    // 0 or the Windows error.
    std::uint32_t Close();
    // Deletes what was received so far.
    void Discard();

    // --- state ---
    const FileObjectIds& Ids() const { return m_ids; }
    const std::u16string& Path() const { return m_path; }
    const std::u16string& StagingPath() const { return m_staging; }
    const std::optional<std::u16string>& TimesName() const { return m_timesName; }
    std::uint64_t Size() const { return m_size; }
    std::uint32_t BlockCount() const { return m_blockCount; }
    std::uint32_t BlocksDone() const { return m_blocksDone; }
    std::uint64_t BytesDone() const { return m_bytesDone; }
    const FileTimesRequest& Times() const { return m_times; }

    // Set by a removal while the object is being worked on elsewhere: nothing more of it
    // may be sent.
    void Cancel() { m_cancelled.store(true); }
    bool Cancelled() const { return m_cancelled.load(); }

private:
    TransferFileStore& m_store;
    FileObjectIds m_ids;
    std::u16string m_path;
    std::optional<std::u16string> m_timesName;
    PeerMode m_mode = PeerMode::Windows;
    std::uint64_t m_size = 0;
    platform::FileTime m_sourceWrite = 0; // UTC, when the file was opened for sending
    std::uint32_t m_blockCount = 0;
    std::uint32_t m_blocksDone = 0;
    std::uint64_t m_bytesDone = 0; // also the read position
    FileTimesRequest m_times{};    // attributes and times as sent; the name is set when sent
    std::unique_ptr<TransferWriteFile> m_writer;
    std::u16string m_staging;
    std::atomic<bool> m_cancelled{false};
};

} // namespace pontix
