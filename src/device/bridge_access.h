#pragma once

#include "platform/block_file.h"
#include "platform/scsi_target.h"

#include <cstdint>
#include <memory>

namespace pontix {

// How an engine reaches the drive behind a letter. The real implementation goes through
// the drive table (device nodes, simulator sockets, mounted folders); tests script it.
class BridgeAccess {
public:
    // Which transport a new engine uses: pass-through only, the user-mode engine only,
    // or pass-through unless the device node is refused (access denied), then user mode.
    enum class Transport { PassThrough, UserMode, PassThroughElseUserMode };

    virtual ~BridgeAccess() = default;

    virtual Transport ChooseTransport() = 0;

    // The drive's SCSI device opened for reading and writing; null with a Win32 error.
    virtual std::unique_ptr<platform::ScsiTarget> OpenRaw(char letter, uint32_t& error) = 0;

    // The mailbox file "Open.bin" on the drive, created afresh; null with a Win32 error.
    virtual std::unique_ptr<platform::BlockFile> CreateMailbox(char letter, uint32_t& error) = 0;

    // Total capacity in KB (0 when unknown), and whether the drive is a CD-ROM drive.
    virtual uint64_t CapacityKb(char letter) = 0;
    virtual bool IsCdRom(char letter) = 0;
};

} // namespace pontix
