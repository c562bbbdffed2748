#include "protocol/upload_writer.h"

#include "platform/text_encoding.h"
#include "platform/win32_error.h"
#include "protocol/staged_file.h"

#include <thread>

namespace pontix {

UploadWriter::UploadWriter(TransferFileStore& store, Trace& trace, Options options)
    : m_store(store), m_trace(trace), m_options(options), m_sweeper(store) {
    if (m_options.openAttempts == 0)
        m_options.openAttempts = 1;
}

std::uint32_t UploadWriter::WriteBlock(const std::u16string& target, std::u16string& staging,
                                       ByteView data, std::uint32_t blockNumber,
                                       std::uint32_t blockCount) {
    const bool first = blockNumber == 1;
    if (first || blockNumber == 0 || blockNumber > blockCount) {
        Discard(staging);
        staging.clear();
    }
    if (blockNumber == 0 || blockNumber > blockCount)
        return platform::win32::kInvalidData;
    if (!first && staging.empty())
        return platform::win32::kInvalidData; // the file was never begun

    if (first)
        m_sweeper.SweepFolder(ParentOfPath(target));
    std::uint32_t error = 0;
    std::unique_ptr<TransferWriteFile> file;
    for (unsigned attempt = 0; attempt < m_options.openAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(m_options.retryPause);
        file = first ? CreateStaging(m_store, target, staging, error)
                     : AppendStaging(m_store, staging, error);
        if (file)
            break;
        if (first && error == platform::win32::kInvalidName)
            break;
    }
    if (!file) {
        PX_TRACE(m_trace, TraceChannel::Transfer,
                 "UploadWriter: Fail to open the staging file of '%s' for writing, error code: %u",
                 platform::AnsiFromUtf16(target).c_str(), error);
        Discard(staging);
        staging.clear();
        return error != 0 ? error : platform::win32::kGenFailure;
    }

    bool written = file->Write(data, error);
    if (written && m_store.IsRemovable(target))
        written = file->Flush(error);
    if (!file->Close(error) || !written) {
        file.reset();
        PX_TRACE(m_trace, TraceChannel::Transfer,
                 "UploadWriter: Fail to write block %u of '%s', error code: %u", blockNumber,
                 platform::AnsiFromUtf16(target).c_str(), error);
        Discard(staging);
        staging.clear();
        return error != 0 ? error : platform::win32::kGenFailure;
    }
    file.reset();
    if (blockNumber == blockCount)
        return CommitStaging(m_store, staging, target);
    return 0;
}

std::uint32_t UploadWriter::CreateEmpty(const std::u16string& target) {
    std::u16string staging;
    return WriteBlock(target, staging, ByteView{}, 1, 1);
}

void UploadWriter::Discard(const std::u16string& staging) {
    if (!staging.empty())
        DiscardStaging(m_store, staging);
}

} // namespace pontix
