#pragma once

#include "platform/scsi_target.h"

#include <memory>
#include <mutex>
#include <string>

namespace pontix::platform {

// SCSI commands through the Linux SG_IO ioctl on a block or sg device node.
class SgIoScsiTarget final : public ScsiTarget {
public:
    // Opens the node for reading and writing; null and a Win32 error (2 missing,
    // 5 no access, ...) when that is refused.
    static std::unique_ptr<SgIoScsiTarget> Open(const std::string& node, uint32_t& error);
    ~SgIoScsiTarget() override;

    ScsiResult Execute(std::span<const uint8_t> cdb, ScsiDirection direction, uint8_t* buffer,
                       uint32_t length, uint32_t timeoutSeconds) override;

private:
    explicit SgIoScsiTarget(int fd) : m_fd(fd) {}
    std::mutex m_lock;
    int m_fd;
};

} // namespace pontix::platform
