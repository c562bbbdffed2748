#pragma once

// The transfer table: what each single id in flight on this PC stands for. Both kernels,
// the transmit kernel and the threads of remote host operations use it; every operation
// takes the table lock for its whole walk and copies values out before letting go.

#include "protocol/transfer_file_store.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pontix {

struct BlockProgress {
    std::uint32_t m_done = 0;
    std::uint32_t m_total = 0;
    bool operator==(const BlockProgress&) const = default;
};

enum class TransferKind : std::uint8_t { Single = 0, GroupMember = 1 };

// Which side writes the entry's local file. A data block may only write an entry of its own
// direction: the other PC's upload blocks an entry the server took for that upload, and the
// file data of a download an entry that this PC asked for; never this PC's own source file.
enum class TransferRole : std::uint8_t {
    Sending = 0,      // this PC reads the local file: its upload, or a file it serves
    Downloading = 1,  // this PC asked for the file and writes it
    TakingUpload = 2, // the other PC uploads the file and this PC writes it
};

struct TransferEntry {
    std::uint32_t m_singleId = 0; // the key
    std::uint32_t m_multiId = 0;  // the group, or 0
    TransferKind m_kind = TransferKind::Single;
    TransferRole m_role = TransferRole::Sending;
    std::uint32_t m_moduleMultiId = 0; // the ids a module gave when it asked for the file
    std::uint32_t m_moduleSingleId = 0;
    std::uint16_t m_whoId = 0;
    bool m_continueOnError = false;
    std::uint32_t m_startTick = 0;
    std::uint32_t m_firstBlockTick = 0;
    std::uint32_t m_endTick = 0;
    std::uint32_t m_progressDone = 0; // blocks done of m_progressTotal
    std::uint32_t m_progressTotal = 100;
    std::u16string m_localPath{};
    std::u16string m_otherPath{};   // the path on the other PC, may be empty
    std::u16string m_stagingPath{}; // where the received data is written, once it began
    std::uint64_t m_size = 0;
    std::uint64_t m_creationTime = 0;
    std::uint64_t m_lastAccessTime = 0;
    std::uint64_t m_lastWriteTime = 0;
    std::uint32_t m_attributes = 0;
    bool m_unixTimes = false; // the times are seconds since 1970 (a mode 32 peer)

    // Started and not finished: the only state in which a file has partly written data.
    bool InProgress() const { return m_progressDone != m_progressTotal; }
};

// A file of a group or a single upload to this server, with the side that writes it.
TransferEntry MakeReceiveEntry(std::uint32_t singleId, std::uint32_t multiId,
                               std::u16string localPath, TransferKind kind, TransferRole role);
// A file that a module asked for (this PC downloads it).
TransferEntry MakeModuleEntry(std::uint32_t singleId, std::uint32_t multiId, std::uint16_t whoId,
                              std::uint32_t moduleMultiId, std::uint32_t moduleSingleId,
                              std::u16string localPath, std::u16string otherPath);
// A single download or upload made from this side, with the other side's path and size.
TransferEntry MakeTransferEntry(std::uint32_t singleId, std::u16string localPath,
                                std::u16string otherPath, std::uint64_t size);

class TransferTable {
public:
    // Dropping with deletion removes partly written data through `store`.
    explicit TransferTable(TransferFileStore& store) : m_store(store) {}
    TransferTable(const TransferTable&) = delete;
    TransferTable& operator=(const TransferTable&) = delete;

    // Fails, changing nothing, when the single id is already there.
    bool Add(TransferEntry entry);
    std::optional<TransferEntry> Find(std::uint32_t singleId) const;
    bool Contains(std::uint32_t singleId) const;

    bool Drop(std::uint32_t singleId, bool deletePartial = false);
    // Drops every entry of the group (multi id 0 names none); the number dropped.
    std::size_t DropGroup(std::uint32_t multiId, bool deletePartial);
    // Drops every entry of a requester (deleting partly written data); the multi id of
    // the first one dropped.
    std::optional<std::uint32_t> DropWho(std::uint16_t whoId);
    std::optional<std::uint32_t> FindMultiByWho(std::uint16_t whoId) const;

    void StampStart(std::uint32_t singleId, std::optional<std::uint64_t> size = std::nullopt);
    void StampFirstBlock(std::uint32_t singleId);
    void StampEnd(std::uint32_t singleId);
    void StampGroupEnd(std::uint32_t multiId);

    void SetProgress(std::uint32_t singleId, std::uint32_t done, std::uint32_t total);
    // Blocks done of the file under way in a transfer: the entry of the single id, else the
    // first of the group's entries that has begun and not ended; nothing when none has.
    std::optional<BlockProgress> ProgressOf(std::uint32_t id) const;
    // Whether a block may follow what the entry has taken so far: block 1 always (it starts
    // the file afresh), later ones only in order and with the same count.
    bool IsNextBlock(std::uint32_t singleId, std::uint32_t blockNumber,
                     std::uint32_t blockCount) const;

    // Notes the staging file that the entry's data goes to; false when the entry is gone
    // (then nobody will finish or delete that file but the caller).
    bool SetStaging(std::uint32_t singleId, const std::u16string& stagingPath);

    void SetTimes(std::uint32_t singleId, std::uint32_t attributes, std::uint64_t creation,
                  std::uint64_t lastAccess, std::uint64_t lastWrite, bool unixTimes);

    // Entries of a multi id that belong to a group.
    std::size_t CountGroup(std::uint32_t multiId) const;
    std::size_t Size() const;

private:
    // Deletes the partly written data of dropped entries, outside the lock.
    void DeletePartial(const std::vector<TransferEntry>& dropped);

    TransferFileStore& m_store;
    mutable std::mutex m_lock;
    std::vector<TransferEntry> m_entries;
};

} // namespace pontix
