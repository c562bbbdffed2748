#pragma once

// The server's writer of uploaded blocks. Each block opens the file, writes and closes it
// again. The data goes to the staging file beside the target (staged_file.h), which
// becomes the target after the last block; any failure deletes the staging file.

#include "app/trace.h"
#include "protocol/remote_command_set.h"
#include "protocol/stale_staging.h"
#include "protocol/transfer_file_store.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace pontix {

class UploadWriter {
public:
    struct Options {
        // Opening is tried again after a pause, for about a second in all, so a file that
        // another program holds for a moment does not fail the upload.
        unsigned openAttempts = 100;
        std::chrono::milliseconds retryPause{10};
    };

    UploadWriter(TransferFileStore& store, Trace& trace, Options options);
    UploadWriter(TransferFileStore& store, Trace& trace) : UploadWriter(store, trace, Options{}) {}

    // Writes block `blockNumber` of `blockCount` (counted from 1) of an upload into
    // `target`. Block 1 deletes any former `staging` file and creates a new one, whose path
    // it leaves in `staging` (and removes staging files that ended transfers left in that
    // folder); later blocks append to `staging`, and after the last the
    // staging file replaces the target. 0, or the Windows error (13 for a block number
    // outside 1..count); on an error the staging file is gone.
    std::uint32_t WriteBlock(const std::u16string& target, std::u16string& staging, ByteView data,
                             std::uint32_t blockNumber, std::uint32_t blockCount);

    // An upload of length zero: the empty file is made the same way.
    std::uint32_t CreateEmpty(const std::u16string& target);

    // Deletes the staging file of an upload that will not be finished.
    void Discard(const std::u16string& staging);

private:
    TransferFileStore& m_store;
    Trace& m_trace;
    Options m_options;
    StaleStagingSweeper m_sweeper; // in the folder of each upload that begins
};

} // namespace pontix
