#include "protocol/transfer_table.h"

#include "link/ticks.h"
#include "protocol/staged_file.h"

#include <algorithm>
#include <utility>

namespace pontix {

TransferEntry MakeReceiveEntry(std::uint32_t singleId, std::uint32_t multiId,
                               std::u16string localPath, TransferKind kind, TransferRole role) {
    TransferEntry entry;
    entry.m_singleId = singleId;
    entry.m_multiId = multiId;
    entry.m_kind = kind;
    entry.m_role = role;
    entry.m_localPath = std::move(localPath);
    return entry;
}

TransferEntry MakeModuleEntry(std::uint32_t singleId, std::uint32_t multiId, std::uint16_t whoId,
                              std::uint32_t moduleMultiId, std::uint32_t moduleSingleId,
                              std::u16string localPath, std::u16string otherPath) {
    TransferEntry entry;
    entry.m_singleId = singleId;
    entry.m_multiId = multiId;
    entry.m_kind = TransferKind::GroupMember;
    entry.m_role = TransferRole::Downloading;
    entry.m_whoId = whoId;
    entry.m_moduleMultiId = moduleMultiId;
    entry.m_moduleSingleId = moduleSingleId;
    entry.m_localPath = std::move(localPath);
    entry.m_otherPath = std::move(otherPath);
    return entry;
}

TransferEntry MakeTransferEntry(std::uint32_t singleId, std::u16string localPath,
                                std::u16string otherPath, std::uint64_t size) {
    TransferEntry entry;
    entry.m_singleId = singleId;
    entry.m_localPath = std::move(localPath);
    entry.m_otherPath = std::move(otherPath);
    entry.m_size = size;
    return entry;
}

bool TransferTable::Add(TransferEntry entry) {
    std::lock_guard lock(m_lock);
    for (const TransferEntry& present : m_entries)
        if (present.m_singleId == entry.m_singleId)
            return false;
    entry.m_progressDone = 0;
    entry.m_progressTotal = 100;
    m_entries.push_back(std::move(entry));
    return true;
}

std::optional<TransferEntry> TransferTable::Find(std::uint32_t singleId) const {
    std::lock_guard lock(m_lock);
    for (const TransferEntry& entry : m_entries)
        if (entry.m_singleId == singleId)
            return entry;
    return std::nullopt;
}

bool TransferTable::Contains(std::uint32_t singleId) const {
    std::lock_guard lock(m_lock);
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const TransferEntry& e) { return e.m_singleId == singleId; });
}

bool TransferTable::Drop(std::uint32_t singleId, bool deletePartial) {
    std::vector<TransferEntry> dropped;
    {
        std::lock_guard lock(m_lock);
        const auto it =
            std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const TransferEntry& e) { return e.m_singleId == singleId; });
        if (it == m_entries.end())
            return false;
        dropped.push_back(std::move(*it));
        m_entries.erase(it);
    }
    if (deletePartial)
        DeletePartial(dropped);
    return true;
}

std::size_t TransferTable::DropGroup(std::uint32_t multiId, bool deletePartial) {
    if (multiId == 0)
        return 0; // names no group: single transfers carry 0
    std::vector<TransferEntry> dropped;
    {
        std::lock_guard lock(m_lock);
        const auto keep =
            std::stable_partition(m_entries.begin(), m_entries.end(),
                                  [&](const TransferEntry& e) { return e.m_multiId != multiId; });
        dropped.assign(std::make_move_iterator(keep), std::make_move_iterator(m_entries.end()));
        m_entries.erase(keep, m_entries.end());
    }
    if (deletePartial)
        DeletePartial(dropped);
    return dropped.size();
}

std::optional<std::uint32_t> TransferTable::DropWho(std::uint16_t whoId) {
    std::vector<TransferEntry> dropped;
    {
        std::lock_guard lock(m_lock);
        const auto keep =
            std::stable_partition(m_entries.begin(), m_entries.end(),
                                  [&](const TransferEntry& e) { return e.m_whoId != whoId; });
        dropped.assign(std::make_move_iterator(keep), std::make_move_iterator(m_entries.end()));
        m_entries.erase(keep, m_entries.end());
    }
    DeletePartial(dropped);
    if (dropped.empty())
        return std::nullopt;
    return dropped.front().m_multiId;
}

std::optional<std::uint32_t> TransferTable::FindMultiByWho(std::uint16_t whoId) const {
    std::lock_guard lock(m_lock);
    for (const TransferEntry& entry : m_entries)
        if (entry.m_whoId == whoId)
            return entry.m_multiId;
    return std::nullopt;
}

void TransferTable::DeletePartial(const std::vector<TransferEntry>& dropped) {
    // Finished files were renamed into place and have no staging file left; files that
    // never started have none either. Deleting the staging file of every unfinished entry
    // therefore touches nothing but partly written data. A first block that was being
    // written when the entry went finds no entry to note its file in and deletes it itself.
    for (const TransferEntry& entry : dropped)
        if (entry.InProgress() && !entry.m_stagingPath.empty())
            DiscardStaging(m_store, entry.m_stagingPath);
}

void TransferTable::StampStart(std::uint32_t singleId, std::optional<std::uint64_t> size) {
    std::lock_guard lock(m_lock);
    for (TransferEntry& entry : m_entries)
        if (entry.m_singleId == singleId) {
            entry.m_startTick = TickCount();
            if (size)
                entry.m_size = *size;
        }
}

void TransferTable::StampFirstBlock(std::uint32_t singleId) {
    std::lock_guard lock(m_lock);
    for (TransferEntry& entry : m_entries)
        if (entry.m_singleId == singleId)
            entry.m_firstBlockTick = TickCount();
}

void TransferTable::StampEnd(std::uint32_t singleId) {
    std::lock_guard lock(m_lock);
    for (TransferEntry& entry : m_entries)
        if (entry.m_singleId == singleId)
            entry.m_endTick = TickCount();
}

void TransferTable::StampGroupEnd(std::uint32_t multiId) {
    std::lock_guard lock(m_lock);
    for (TransferEntry& entry : m_entries)
        if (entry.m_multiId == multiId)
            entry.m_endTick = TickCount();
}

void TransferTable::SetProgress(std::uint32_t singleId, std::uint32_t done, std::uint32_t total) {
    std::lock_guard lock(m_lock);
    for (TransferEntry& entry : m_entries)
        if (entry.m_singleId == singleId) {
            entry.m_progressDone = done;
            entry.m_progressTotal = total;
        }
}

std::optional<BlockProgress> TransferTable::ProgressOf(std::uint32_t id) const {
    std::lock_guard lock(m_lock);
    const auto begun = [](const TransferEntry& entry) {
        return entry.m_progressDone > 0 && entry.m_progressDone < entry.m_progressTotal;
    };
    for (const TransferEntry& entry : m_entries)
        if (entry.m_singleId == id)
            return begun(entry)
                       ? std::optional<BlockProgress>({entry.m_progressDone, entry.m_progressTotal})
                       : std::nullopt;
    for (const TransferEntry& entry : m_entries)
        if (entry.m_multiId == id && entry.m_kind == TransferKind::GroupMember && begun(entry))
            return BlockProgress{entry.m_progressDone, entry.m_progressTotal};
    return std::nullopt;
}

bool TransferTable::IsNextBlock(std::uint32_t singleId, std::uint32_t blockNumber,
                                std::uint32_t blockCount) const {
    if (blockNumber == 0 || blockNumber > blockCount)
        return false;
    if (blockNumber == 1)
        return true;
    std::lock_guard lock(m_lock);
    for (const TransferEntry& entry : m_entries)
        if (entry.m_singleId == singleId)
            return entry.m_progressDone + 1 == blockNumber && entry.m_progressTotal == blockCount;
    return false;
}

bool TransferTable::SetStaging(std::uint32_t singleId, const std::u16string& stagingPath) {
    std::lock_guard lock(m_lock);
    for (TransferEntry& entry : m_entries)
        if (entry.m_singleId == singleId) {
            entry.m_stagingPath = stagingPath;
            return true;
        }
    return false;
}

void TransferTable::SetTimes(std::uint32_t singleId, std::uint32_t attributes,
                             std::uint64_t creation, std::uint64_t lastAccess,
                             std::uint64_t lastWrite, bool unixTimes) {
    std::lock_guard lock(m_lock);
    for (TransferEntry& entry : m_entries)
        if (entry.m_singleId == singleId) {
            entry.m_attributes = attributes;
            entry.m_creationTime = creation;
            entry.m_lastAccessTime = lastAccess;
            entry.m_lastWriteTime = lastWrite;
            entry.m_unixTimes = unixTimes;
        }
}

std::size_t TransferTable::CountGroup(std::uint32_t multiId) const {
    std::lock_guard lock(m_lock);
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [&](const TransferEntry& e) {
            return e.m_multiId == multiId && e.m_kind == TransferKind::GroupMember;
        }));
}

std::size_t TransferTable::Size() const {
    std::lock_guard lock(m_lock);
    return m_entries.size();
}

} // namespace pontix
