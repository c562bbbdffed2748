#include "protocol/tx_file_kernel.h"

#include "link/frame.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "protocol/batch.h"
#include "protocol/staged_file.h"
#include "protocol/transfer_messages.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace pontix {

namespace {

std::string Narrow(const std::u16string& text) {
    return platform::AnsiFromUtf16(text);
}

// Keeps the count of generators running at once, for the trace.
class NestingCount {
public:
    explicit NestingCount(std::atomic<int>& count) : m_count(count) { ++m_count; }
    ~NestingCount() { --m_count; }
    NestingCount(const NestingCount&) = delete;
    NestingCount& operator=(const NestingCount&) = delete;

private:
    std::atomic<int>& m_count;
};

constexpr std::size_t kSmallFilesPerPause = 50;
// A batch of small files goes out once it fills about one frame, although a batch may hold
// far more: the other side can write these files while this side reads the next ones,
// where one large batch would keep each side waiting for the other's whole share.
constexpr std::size_t kSmallBatchBytes = kFrameMaxPayload;

} // namespace

TxFileKernel::TxFileKernel(Trace& trace, LinkQueues& queues, LinkState& state, TransferTable& table,
                           TransferFileStore& store, TxFileEvents& events)
    : m_trace(trace), m_queues(queues), m_state(state), m_table(table), m_store(store),
      m_events(events), m_sweeper(store) {}

PeerMode TxFileKernel::Mode() const {
    return PeerModeFromOsClass(ModeBitsOf(static_cast<PeerMode>(m_state.peerMode.load())));
}

// ---------------------------------------------------------------- adding files

bool TxFileKernel::AddSingleFile(const SingleFileSend& file, std::uint64_t& size,
                                 std::uint32_t& error, Bytes* inlineContent) {
    size = 0;
    error = 0;
    const auto sameId = [&](const FilePtr& f) { return f->Ids().m_singleId == file.m_singleId; };
    bool known = false;
    {
        std::lock_guard lock(m_txFileLock);
        known = std::any_of(m_lstTxFile.begin(), m_lstTxFile.end(), sameId) ||
                (m_sending && sameId(m_sending));
    }
    if (!known) {
        std::lock_guard lock(m_receiveLock);
        known = m_receive.count(file.m_singleId) != 0;
    }
    if (known) {
        error = platform::win32::kAlreadyExists;
        return false;
    }

    FileObjectIds ids;
    ids.m_singleId = file.m_singleId;
    ids.m_upload = file.m_upload;
    auto object = std::make_shared<FileObject>(m_store, ids);
    error = object->OpenForSending(file.m_path, file.m_timesName, Mode());
    if (error != 0)
        return false;
    size = object->Size();
    if (size == 0)
        return true;
    if (size <= kInlineFileMax && inlineContent != nullptr) {
        inlineContent->resize(static_cast<std::size_t>(size));
        const auto read = object->ReadNextBlock(*inlineContent);
        if (read.m_error != 0) {
            inlineContent->clear();
            error = read.m_error;
            return false;
        }
        return true;
    }
    if (file.m_upload)
        m_events.SingleUploadStarted(object->Path(), size);
    std::lock_guard lock(m_txFileLock);
    m_lstTxFile.push_back(std::move(object));
    return true;
}

void TxFileKernel::AddGroupEntries(std::vector<GroupFileSend> entries) {
    if (entries.empty())
        return;
    {
        std::lock_guard lock(m_groupLock);
        m_groups.insert(entries.front().m_multiId);
    }
    std::lock_guard lock(m_pendingLock);
    for (GroupFileSend& entry : entries)
        m_lstMultiTxFileInfo.push_back(std::move(entry));
}

void TxFileKernel::AddDownloadGroup(std::uint32_t multiId,
                                    const std::vector<FileListEntry>& entries) {
    AddModuleGroup(multiId, kWhoExplorer, false, entries);
}

void TxFileKernel::AddModuleGroup(std::uint32_t multiId, std::uint16_t whoId, bool continueOnError,
                                  const std::vector<FileListEntry>& entries) {
    std::vector<GroupFileSend> group;
    group.reserve(entries.size());
    for (const FileListEntry& entry : entries) {
        GroupFileSend file;
        file.m_multiId = multiId;
        file.m_singleId = entry.m_singleId;
        file.m_path = entry.m_path;
        if (entry.m_peerText)
            file.m_otherPath = *entry.m_peerText;
        file.m_whoId = whoId;
        file.m_continueOnError = continueOnError;
        group.push_back(std::move(file));
    }
    AddGroupEntries(std::move(group));
}

void TxFileKernel::AddUploadGroup(std::uint32_t multiId,
                                  const std::vector<UploadGroupFile>& files) {
    std::vector<GroupFileSend> group;
    group.reserve(files.size());
    for (const UploadGroupFile& file : files) {
        GroupFileSend entry;
        entry.m_multiId = multiId;
        entry.m_singleId = file.m_singleId;
        entry.m_path = file.m_localPath;
        entry.m_otherPath = file.m_targetPath;
        entry.m_upload = true;
        TransferEntry send = MakeReceiveEntry(file.m_singleId, multiId, file.m_localPath,
                                              TransferKind::GroupMember, TransferRole::Sending);
        send.m_otherPath = file.m_targetPath;
        m_table.Add(std::move(send));
        group.push_back(std::move(entry));
    }
    AddGroupEntries(std::move(group));
}

std::uint32_t TxFileKernel::TxMultiFileInit(const GroupFileSend& entry, bool& big) {
    FileObjectIds ids;
    ids.m_singleId = entry.m_singleId;
    ids.m_multiId = entry.m_multiId;
    ids.m_whoId = entry.m_whoId;
    ids.m_upload = entry.m_upload;
    ids.m_groupMember = true;
    ids.m_continueOnError = entry.m_continueOnError;
    std::optional<std::u16string> timesName;
    if (entry.m_upload && !entry.m_otherPath.empty())
        timesName = entry.m_otherPath;
    auto object = std::make_shared<FileObject>(m_store, ids);
    if (const std::uint32_t error = object->OpenForSending(entry.m_path, timesName, Mode());
        error != 0)
        return error;
    PX_TRACE(m_trace, TraceChannel::Transfer, "TxMultiFileInit: %s", Narrow(entry.m_path).c_str());
    // An empty file travels as one empty block in a batch, so the other side makes it and
    // the group still ends.
    big = object->Size() >= kBigFileThreshold;
    if (big) {
        std::lock_guard lock(m_txFileLock);
        m_lstTxFile.push_back(std::move(object));
    } else {
        std::lock_guard lock(m_smallLock);
        m_lstSmallTxFile.push_back(std::move(object));
    }
    return 0;
}

// ---------------------------------------------------------------- groups

bool TxFileKernel::DoMultiFileJob(std::uint32_t multiId, bool upload, std::uint32_t& error,
                                  std::uint32_t& singleId, std::uint16_t whoId) {
    JobResult result = RunGroup(multiId, upload, whoId);
    error = result.m_error;
    singleId = result.m_singleId;
    if (!result.m_ok && upload) {
        // A first file that cannot be opened ends this PC's upload as a later one does: the
        // other side drops the group and the waiting copy hears of the failure at once.
        FileObjectIds ids;
        ids.m_multiId = multiId;
        ids.m_whoId = whoId;
        ids.m_upload = true;
        ids.m_groupMember = true;
        GroupCannotGoOn(ids, std::move(result));
        return false;
    }
    return result.m_ok;
}

TxFileKernel::JobResult TxFileKernel::RunGroup(std::uint32_t multiId, bool upload,
                                               std::uint16_t whoId) {
    JobResult result;
    if (m_trace.IsOn(TraceChannel::Transfer)) {
        std::size_t count = 0;
        {
            std::lock_guard lock(m_pendingLock);
            count = m_lstMultiTxFileInfo.size();
        }
        m_trace.Printf("CTxFileKernel::DoMultiFileJob(): dwMultiFileId: %u, "
                       "m_lstMultiTxFileInfo count: %zu",
                       multiId, count);
    }
    for (;;) {
        std::optional<GroupFileSend> entry;
        {
            // The entry leaves the list before it is opened: a file that cannot be opened
            // must not be met again by the next call.
            std::lock_guard lock(m_pendingLock);
            const auto it =
                std::find_if(m_lstMultiTxFileInfo.begin(), m_lstMultiTxFileInfo.end(),
                             [&](const GroupFileSend& e) { return e.m_multiId == multiId; });
            if (it != m_lstMultiTxFileInfo.end()) {
                entry = std::move(*it);
                m_lstMultiTxFileInfo.erase(it);
            }
        }
        if (!entry)
            break;
        result.m_singleId = entry->m_singleId;
        bool big = false;
        if (const std::uint32_t error = TxMultiFileInit(*entry, big); error != 0) {
            PX_TRACE(m_trace, TraceChannel::Transfer,
                     "CTxFileKernel::DoMultiFileJob(): fail to TxMultiFileInit");
            result.m_ok = false;
            result.m_error = error;
            result.m_path = entry->m_path;
            return result;
        }
        if (big) {
            PX_TRACE(m_trace, TraceChannel::Transfer,
                     "CTxFileKernel::DoMultiFileJob(): No Big File Return True");
            return result;
        }
    }
    std::lock_guard batch(m_batchLock);
    bool smallWaiting = false;
    {
        std::lock_guard lock(m_smallLock);
        smallWaiting = std::any_of(m_lstSmallTxFile.begin(), m_lstSmallTxFile.end(),
                                   [&](const FilePtr& f) { return f->Ids().m_multiId == multiId; });
    }
    if (smallWaiting)
        DoSmallFileLocked(multiId);
    else
        FinishGroupIfDone(multiId, whoId, upload);
    return result;
}

bool TxFileKernel::CheckFinishAllMutiGroupTxBuffer(std::uint32_t multiId) {
    const auto ofGroup = [&](const FilePtr& f) { return f->Ids().m_multiId == multiId; };
    {
        std::lock_guard lock(m_txFileLock);
        if (std::any_of(m_lstTxFile.begin(), m_lstTxFile.end(), ofGroup) ||
            (m_sending && ofGroup(m_sending))) {
            PX_TRACE(m_trace, TraceChannel::Transfer,
                     "CTxFileKernel::CheckFinishAllMutiGroupTxBuffer(): Found not complete "
                     "item in m_lstTxFile.");
            return false;
        }
    }
    {
        std::lock_guard lock(m_smallLock);
        if (std::any_of(m_lstSmallTxFile.begin(), m_lstSmallTxFile.end(), ofGroup)) {
            PX_TRACE(m_trace, TraceChannel::Transfer,
                     "CTxFileKernel::CheckFinishAllMutiGroupTxBuffer(): Found not complete "
                     "item in m_lstSmallTxFile.");
            return false;
        }
    }
    std::lock_guard lock(m_pendingLock);
    if (std::any_of(m_lstMultiTxFileInfo.begin(), m_lstMultiTxFileInfo.end(),
                    [&](const GroupFileSend& e) { return e.m_multiId == multiId; })) {
        PX_TRACE(m_trace, TraceChannel::Transfer,
                 "CTxFileKernel::CheckFinishAllMutiGroupTxBuffer(): Found not complete item in "
                 "m_lstMultiTxFileInfo.");
        return false;
    }
    return true;
}

void TxFileKernel::FinishGroupIfDone(std::uint32_t multiId, std::uint16_t whoId, bool upload) {
    // Called under the batch lock, so no batch of the group is half built meanwhile.
    if (!CheckFinishAllMutiGroupTxBuffer(multiId))
        return;
    {
        std::lock_guard lock(m_groupLock);
        if (m_groups.erase(multiId) == 0)
            return; // already reported, or removed
    }
    // An upload ends when the other side has written its last file.
    if (!upload)
        m_events.MultiFileFinish(multiId, whoId);
}

// ---------------------------------------------------------------- generating

std::optional<std::size_t> TxFileKernel::GenerateTxBuffer(std::size_t targetDepth) {
    std::lock_guard generate(m_generateLock);
    return GenerateLocked(targetDepth);
}

void TxFileKernel::Kick() {
    const std::size_t limit = std::min<std::size_t>(m_queues.QueueLimit(), kMaxQueuedFileFrames);
    if (QueueDepth() >= limit)
        return;
    // A generation already running fills the queue anyway.
    std::unique_lock generate(m_generateLock, std::try_to_lock);
    if (generate.owns_lock())
        GenerateLocked(limit);
}

std::optional<std::size_t> TxFileKernel::GenerateLocked(std::size_t targetDepth) {
    targetDepth = std::min(targetDepth, kMaxQueuedFileFrames);
    NestingCount nesting(m_nesting);
    {
        std::scoped_lock lock(m_txFileLock, m_smallLock);
        if (m_lstTxFile.empty() && m_lstSmallTxFile.empty()) {
            m_sendBuffer.reset();
            return std::nullopt;
        }
    }
    // Checked before each block too: the transmit-file-data thread asks every 10 ms, and a
    // block per call regardless of the depth would pile frames up to the queue limit.
    while (Running() && QueueDepth() < targetDepth) {
        FilePtr file;
        {
            std::lock_guard lock(m_txFileLock);
            if (m_lstTxFile.empty())
                break;
            file = std::move(m_lstTxFile.front());
            m_lstTxFile.pop_front();
            m_sending = file;
        }
        std::uint32_t error = 0;
        const BlockOutcome outcome = SendNextBlock(*file, error);
        {
            std::lock_guard lock(m_txFileLock);
            m_sending.reset();
            // A full block: the file goes to the end of the list, so big files take turns
            // one block per call.
            if (outcome == BlockOutcome::More && !file->Cancelled())
                m_lstTxFile.push_back(file);
        }
        if (outcome == BlockOutcome::More)
            break;
        if (outcome == BlockOutcome::Last)
            FileSent(file);
        else if (outcome == BlockOutcome::ReadFailed)
            ReadFailed(file, error);
        if (QueueDepth() >= targetDepth)
            break;
    }
    if (!Running()) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX:GenerateTxBuffer return with !gm_fThreadZevTxFileData\r\n");
        return QueueDepth();
    }
    bool bigEmpty = false;
    {
        std::lock_guard lock(m_txFileLock);
        bigEmpty = m_lstTxFile.empty();
    }
    while (bigEmpty && Running() && QueueDepth() < targetDepth) {
        std::optional<std::uint32_t> multiId;
        {
            std::lock_guard lock(m_smallLock);
            if (!m_lstSmallTxFile.empty())
                multiId = m_lstSmallTxFile.front()->Ids().m_multiId;
        }
        if (!multiId)
            break;
        DoSmallFile(*multiId);
    }
    if (!Running())
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX:GenerateTxBuffer return(small files) with !gm_fThreadZevTxFileData\r\n");
    return QueueDepth();
}

TxFileKernel::BlockOutcome TxFileKernel::SendNextBlock(FileObject& file, std::uint32_t& error) {
    if (!m_sendBuffer)
        m_sendBuffer.reset(new std::uint8_t[kMaxDataBlockMessage]);
    const std::span<std::uint8_t> buffer(m_sendBuffer.get(), kMaxDataBlockMessage);
    const auto read = file.ReadNextBlock(buffer.subspan(kDataBlockHeadSize));
    if (read.m_error != 0) {
        error = read.m_error;
        return BlockOutcome::ReadFailed;
    }
    if (file.Cancelled())
        return BlockOutcome::Dropped;
    if (read.m_length == 0 && !read.m_last)
        return BlockOutcome::Dropped; // nothing left: never an empty block
    const FileObjectIds& ids = file.Ids();
    DataBlockHead head;
    head.m_code = ids.m_upload ? kReqUploadData : kRspFileData;
    head.m_singleId = ids.m_singleId;
    head.m_blockCount = file.BlockCount();
    head.m_blockNumber = file.BlocksDone();
    head.m_length = static_cast<std::uint32_t>(read.m_length);
    WriteDataBlockHead(buffer.first<kDataBlockHeadSize>(), head);
    m_table.SetProgress(ids.m_singleId, head.m_blockNumber, head.m_blockCount);
    // No end mark: the transmit line writes whatever is queued, and an end mark would
    // only reach the other side's server kernel as a command it does not know.
    m_queues.PutTxData(buffer.data(), kDataBlockHeadSize + read.m_length, false);
    return read.m_last ? BlockOutcome::Last : BlockOutcome::More;
}

void TxFileKernel::FileSent(const FilePtr& file) {
    const FileObjectIds& ids = file->Ids();
    SendTimes(*file);
    m_table.Drop(ids.m_singleId);
    if (!ids.m_groupMember) {
        if (ids.m_upload)
            m_events.UploadSent(ids.m_singleId);
        return;
    }
    JobResult next = RunGroup(ids.m_multiId, ids.m_upload, ids.m_whoId);
    if (!next.m_ok)
        GroupCannotGoOn(ids, std::move(next));
}

void TxFileKernel::GroupCannotGoOn(const FileObjectIds& ids, JobResult failure) {
    if (ids.m_upload) {
        PX_TRACE(m_trace, TraceChannel::Transfer, "Error: 3");
        m_table.DropGroup(ids.m_multiId, false);
        RemoveGroup(ids.m_multiId);
        SendCancelUploads(ids.m_multiId);
        m_events.UploadFailed(failure.m_singleId, ids.m_multiId, failure.m_error, failure.m_path);
        return;
    }
    if (ids.m_continueOnError) {
        // Every file that fails is reported, and the group goes on with the next.
        while (!failure.m_ok) {
            PX_TRACE(m_trace, TraceChannel::Transfer, "Error: 4");
            SendGroupError(ids.m_multiId, failure.m_error, failure.m_singleId);
            m_table.Drop(failure.m_singleId);
            failure = RunGroup(ids.m_multiId, false, ids.m_whoId);
        }
        return;
    }
    PX_TRACE(m_trace, TraceChannel::Transfer, "Error: 5");
    m_table.DropGroup(ids.m_multiId, false);
    RemoveGroup(ids.m_multiId);
    SendGroupError(ids.m_multiId, failure.m_error, failure.m_singleId);
}

void TxFileKernel::ReadFailed(const FilePtr& file, std::uint32_t error) {
    const FileObjectIds& ids = file->Ids();
    PX_TRACE(m_trace, TraceChannel::Transfer,
             "ReadData_sdk(): Fail to open '%s' for reading, error code: %u",
             Narrow(file->Path()).c_str(), error);
    if (ids.m_upload) {
        if (ids.m_groupMember) {
            PX_TRACE(m_trace, TraceChannel::Transfer, "Error: 6");
            SendCancelUploads(ids.m_multiId);
            m_table.DropGroup(ids.m_multiId, false);
            RemoveGroup(ids.m_multiId);
        } else {
            // The other side deletes what it received of the file.
            PX_TRACE(m_trace, TraceChannel::Transfer, "Error: 7");
            SendUploadAbort(ids.m_singleId, error);
            m_table.Drop(ids.m_singleId);
        }
        m_events.UploadFailed(ids.m_singleId, ids.m_multiId, error, file->Path());
        return;
    }
    if (!ids.m_groupMember) {
        PX_TRACE(m_trace, TraceChannel::Transfer, "Error: 14");
        SendFileError(ids.m_singleId, error);
        m_table.Drop(ids.m_singleId);
        return;
    }
    if (ids.m_continueOnError) {
        PX_TRACE(m_trace, TraceChannel::Transfer, "Error: 15");
        SendGroupError(ids.m_multiId, error, ids.m_singleId);
        m_table.Drop(ids.m_singleId);
        JobResult next = RunGroup(ids.m_multiId, false, ids.m_whoId);
        if (!next.m_ok)
            GroupCannotGoOn(ids, std::move(next));
        return;
    }
    PX_TRACE(m_trace, TraceChannel::Transfer, "Error: 17");
    m_table.DropGroup(ids.m_multiId, false);
    RemoveGroup(ids.m_multiId);
    SendGroupError(ids.m_multiId, error, ids.m_singleId);
}

bool TxFileKernel::DoSmallFile(std::uint32_t multiId) {
    std::lock_guard batch(m_batchLock);
    return DoSmallFileLocked(multiId);
}

bool TxFileKernel::DoSmallFileLocked(std::uint32_t multiId) {
    std::vector<FilePtr> working;
    {
        std::lock_guard lock(m_smallLock);
        std::size_t bytes = kBatchHeadSize;
        std::size_t messages = 0;
        for (auto it = m_lstSmallTxFile.begin(); it != m_lstSmallTxFile.end();) {
            const FilePtr& file = *it;
            if (file->Ids().m_multiId != multiId) {
                ++it;
                continue;
            }
            const std::size_t size = file->DataMessageSize() + file->TimesMessageSize();
            const std::size_t count = file->TimesName() ? 2 : 1;
            if (bytes + size > kBatchByteLimit || messages + count > kBatchMessageLimit ||
                (!working.empty() && bytes + size > kSmallBatchBytes))
                break;
            bytes += size;
            messages += count;
            working.push_back(std::move(*it));
            it = m_lstSmallTxFile.erase(it);
        }
    }
    if (working.empty())
        return Running();

    const FileObjectIds group = working.front()->Ids();
    BatchBuilder batch;
    std::optional<JobResult> failure;
    std::size_t done = 0;
    for (const FilePtr& file : working) {
        const FileObjectIds& ids = file->Ids();
        if (file->Cancelled())
            continue;
        m_smallBuffer.resize(static_cast<std::size_t>(file->Size()));
        FileObject::ReadResult read;
        if (file->Size() > 0)
            read = file->ReadNextBlock(m_smallBuffer);
        if (read.m_error == 0) {
            DataBlockHead head;
            head.m_code = ids.m_upload ? kReqUploadData : kRspFileData;
            head.m_singleId = ids.m_singleId;
            head.m_blockCount = 1;
            head.m_blockNumber = 1;
            batch.AddDataBlock(head, ByteView(m_smallBuffer).first(read.m_length));
            if (const auto times = file->TimesMessage())
                batch.Add(*times);
        } else if (ids.m_continueOnError) {
            PX_TRACE(m_trace, TraceChannel::Transfer,
                     "CTxFileKernel::DoSmallFile(1): Error, file: %s",
                     Narrow(file->Path()).c_str());
            PX_TRACE(m_trace, TraceChannel::Transfer, "Error: 2");
            SendGroupError(multiId, read.m_error, ids.m_singleId);
        } else if (!failure) {
            failure = JobResult{false, read.m_error, ids.m_singleId, file->Path()};
        }
        m_table.Drop(ids.m_singleId);
        if (++done % kSmallFilesPerPause == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    working.clear();
    if (batch.Count() > 0)
        Send(batch.Finish());

    if (failure) {
        m_table.DropGroup(multiId, false);
        RemoveGroup(multiId);
        if (group.m_upload) {
            PX_TRACE(m_trace, TraceChannel::Transfer, "Error: 163");
            SendCancelUploads(multiId);
            m_events.UploadFailed(failure->m_singleId, multiId, failure->m_error, failure->m_path);
        } else {
            PX_TRACE(m_trace, TraceChannel::Transfer, "Error: 1");
            SendGroupError(multiId, failure->m_error, failure->m_singleId);
        }
    } else {
        FinishGroupIfDone(multiId, group.m_whoId, group.m_upload);
    }
    if (!Running()) {
        PX_TRACE(m_trace, TraceChannel::General,
                 "PX:DoSmallFile return with !gm_fThreadZevTxFileData\r\n");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- removal

void TxFileKernel::RemoveSingle(std::uint32_t singleId) {
    const auto sameId = [&](const FilePtr& f) { return f->Ids().m_singleId == singleId; };
    {
        std::lock_guard lock(m_txFileLock);
        std::erase_if(m_lstTxFile, sameId);
        if (m_sending && sameId(m_sending))
            m_sending->Cancel();
    }
    std::lock_guard lock(m_smallLock);
    std::erase_if(m_lstSmallTxFile, sameId);
}

void TxFileKernel::RemoveGroup(std::uint32_t multiId) {
    if (multiId == 0)
        return; // names no group
    const auto ofGroup = [&](const FilePtr& f) { return f->Ids().m_multiId == multiId; };
    {
        std::lock_guard lock(m_txFileLock);
        std::erase_if(m_lstTxFile, ofGroup);
        if (m_sending && ofGroup(m_sending))
            m_sending->Cancel();
    }
    {
        std::lock_guard lock(m_smallLock);
        for (const FilePtr& file : m_lstSmallTxFile)
            if (ofGroup(file))
                file->Cancel();
        std::erase_if(m_lstSmallTxFile, ofGroup);
    }
    {
        std::lock_guard lock(m_pendingLock);
        std::erase_if(m_lstMultiTxFileInfo,
                      [&](const GroupFileSend& e) { return e.m_multiId == multiId; });
    }
    std::lock_guard lock(m_groupLock);
    m_groups.erase(multiId);
}

void TxFileKernel::Reset() {
    {
        std::lock_guard lock(m_txFileLock);
        m_lstTxFile.clear();
        if (m_sending)
            m_sending->Cancel();
    }
    {
        std::lock_guard lock(m_smallLock);
        m_lstSmallTxFile.clear();
    }
    {
        std::lock_guard lock(m_pendingLock);
        m_lstMultiTxFileInfo.clear();
    }
    {
        std::lock_guard lock(m_groupLock);
        m_groups.clear();
    }
    std::map<std::uint32_t, std::unique_ptr<FileObject>> receiving;
    {
        std::lock_guard lock(m_receiveLock);
        receiving.swap(m_receive);
    }
    for (auto& [id, file] : receiving)
        file->Discard();
}

// ---------------------------------------------------------------- receive side

std::uint32_t TxFileKernel::WriteBlock(const ReceiveTarget& target, ByteView data,
                                       std::uint32_t blockNumber, std::uint32_t blockCount) {
    if (blockNumber == 1)
        m_sweeper.SweepFolder(ParentOfPath(target.m_path));
    std::lock_guard lock(m_receiveLock);
    auto it = m_receive.find(target.m_singleId);
    if (it == m_receive.end()) {
        if (blockNumber != 1)
            return platform::win32::kInvalidData; // the file was never begun
        FileObjectIds ids;
        ids.m_singleId = target.m_singleId;
        ids.m_multiId = target.m_multiId;
        ids.m_groupMember = target.m_multiId != 0;
        it = m_receive.emplace(target.m_singleId, std::make_unique<FileObject>(m_store, ids)).first;
    }
    const std::uint32_t error =
        it->second->WriteBlock(target.m_path, data, blockNumber, blockCount);
    if (error != 0)
        m_receive.erase(it);
    else if (blockNumber == 1)
        m_table.SetStaging(target.m_singleId, it->second->StagingPath()); // for its deletion
    return error;
}

std::uint32_t TxFileKernel::Close(std::uint32_t singleId) {
    std::unique_ptr<FileObject> file;
    {
        std::lock_guard lock(m_receiveLock);
        const auto it = m_receive.find(singleId);
        if (it == m_receive.end())
            return 0;
        file = std::move(it->second);
        m_receive.erase(it);
    }
    PX_TRACE(m_trace, TraceChannel::Transfer, "FileClose(): %s", Narrow(file->Path()).c_str());
    return file->Close();
}

void TxFileKernel::Discard(std::uint32_t singleId) {
    std::unique_ptr<FileObject> file;
    {
        std::lock_guard lock(m_receiveLock);
        const auto it = m_receive.find(singleId);
        if (it == m_receive.end())
            return;
        file = std::move(it->second);
        m_receive.erase(it);
    }
    file->Discard();
}

void TxFileKernel::CloseGroupAndDelete(std::uint32_t multiId) {
    if (multiId == 0)
        return;
    std::vector<std::unique_ptr<FileObject>> files;
    {
        std::lock_guard lock(m_receiveLock);
        for (auto it = m_receive.begin(); it != m_receive.end();) {
            if (it->second->Ids().m_multiId == multiId) {
                files.push_back(std::move(it->second));
                it = m_receive.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& file : files)
        file->Discard();
}

std::optional<std::uint64_t> TxFileKernel::Written(std::uint32_t singleId) const {
    std::lock_guard lock(m_receiveLock);
    const auto it = m_receive.find(singleId);
    if (it == m_receive.end())
        return std::nullopt;
    return it->second->BytesDone();
}

std::size_t TxFileKernel::BigFileCount() const {
    std::lock_guard lock(m_txFileLock);
    return m_lstTxFile.size() + (m_sending ? 1 : 0);
}

std::size_t TxFileKernel::SmallFileCount() const {
    std::lock_guard lock(m_smallLock);
    return m_lstSmallTxFile.size();
}

std::size_t TxFileKernel::PendingCount() const {
    std::lock_guard lock(m_pendingLock);
    return m_lstMultiTxFileInfo.size();
}

std::size_t TxFileKernel::ReceiveCount() const {
    std::lock_guard lock(m_receiveLock);
    return m_receive.size();
}

// ---------------------------------------------------------------- sending messages

void TxFileKernel::Send(const Bytes& message) {
    m_queues.PutTxData(message.data(), message.size(), false);
}

std::optional<std::u16string> TxFileKernel::ErrorText(std::uint32_t error) const {
    if (!CarriesErrStr(Mode()))
        return std::nullopt;
    return platform::Utf16FromAnsi(platform::SystemErrorText(error));
}

void TxFileKernel::SendGroupError(std::uint32_t multiId, std::uint32_t error,
                                  std::uint32_t singleId) {
    GroupErrorAnswer answer;
    answer.m_multiId = multiId;
    answer.m_error = error;
    answer.m_singleId = singleId;
    answer.m_errorText = ErrorText(error);
    Send(BuildGroupErrorAnswer(answer));
}

void TxFileKernel::SendFileError(std::uint32_t singleId, std::uint32_t error) {
    FileErrorAnswer answer;
    answer.m_singleId = singleId;
    answer.m_error = error;
    answer.m_errorText = ErrorText(error);
    Send(BuildFileErrorAnswer(answer));
}

void TxFileKernel::SendUploadAbort(std::uint32_t singleId, std::uint32_t error) {
    AbortRequest request;
    request.m_code = kReqUploadAbort;
    request.m_singleId = singleId;
    request.m_error = error;
    request.m_errorText = ErrorText(error);
    if (const auto message = BuildAbortRequest(request))
        Send(*message);
}

void TxFileKernel::SendCancelUploads(std::uint32_t multiId) {
    Send(BuildCancelUploadsRequest(CancelUploadsRequest{multiId}));
}

void TxFileKernel::SendTimes(const FileObject& file) {
    if (const auto times = file.TimesMessage())
        Send(*times);
}

} // namespace pontix
