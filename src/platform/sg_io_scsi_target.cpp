#include "platform/sg_io_scsi_target.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pontix::platform {

namespace {

uint32_t IoctlError(int err) {
    switch (err) {
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return kScsiErrorDeviceGone;
    case EBUSY:
        return kScsiErrorBusy;
    case ETIMEDOUT:
        return kScsiErrorTimeout;
    case EACCES:
    case EPERM:
        return kScsiErrorAccessDenied;
    case EINVAL:
    case ENOTTY:
        return kScsiErrorInvalid;
    default:
        return kScsiErrorGeneral;
    }
}

// Host adapter (DID_*) and driver (DRIVER_*) outcomes that mean the command never
// completed on the device.
uint32_t HostError(unsigned hostStatus, unsigned driverStatus) {
    constexpr unsigned kDidNoConnect = 0x01, kDidBusBusy = 0x02, kDidTimeOut = 0x03;
    constexpr unsigned kDriverTimeout = 0x06;
    if (hostStatus == kDidTimeOut || (driverStatus & 0x0F) == kDriverTimeout)
        return kScsiErrorTimeout;
    if (hostStatus == kDidNoConnect)
        return kScsiErrorDeviceGone;
    if (hostStatus == kDidBusBusy)
        return kScsiErrorBusy;
    if (hostStatus != 0)
        return kScsiErrorGeneral;
    return 0;
}

} // namespace

std::unique_ptr<SgIoScsiTarget> SgIoScsiTarget::Open(const std::string& node, uint32_t& error) {
    int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
            error = 2;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            error = 5;
            break;
        default:
            error = IoctlError(errno);
        }
        return nullptr;
    }
    error = 0;
    return std::unique_ptr<SgIoScsiTarget>(new SgIoScsiTarget(fd));
}

SgIoScsiTarget::~SgIoScsiTarget() {
    ::close(m_fd);
}

ScsiResult SgIoScsiTarget::Execute(std::span<const uint8_t> cdb, ScsiDirection direction,
                                   uint8_t* buffer, uint32_t length, uint32_t timeoutSeconds) {
    ScsiResult result;
    if (cdb.empty() || cdb.size() > 16 || (length != 0 && buffer == nullptr)) {
        result.transportError = kScsiErrorInvalid;
        return result;
    }
    uint8_t command[16] = {};
    std::memcpy(command, cdb.data(), cdb.size());
    uint8_t sense[32] = {};
    sg_io_hdr_t header;
    std::memset(&header, 0, sizeof header);
    header.interface_id = 'S';
    header.cmd_len = static_cast<unsigned char>(cdb.size());
    header.cmdp = command;
    header.mx_sb_len = sizeof result.sense;
    header.sbp = sense;
    header.dxfer_len = length;
    header.dxferp = buffer;
    header.dxfer_direction = length == 0 || direction == ScsiDirection::None ? SG_DXFER_NONE
                             : direction == ScsiDirection::In                ? SG_DXFER_FROM_DEV
                                                                             : SG_DXFER_TO_DEV;
    if (header.dxfer_direction == SG_DXFER_NONE)
        header.dxfer_len = 0;
    header.timeout = timeoutSeconds * 1000;

    std::lock_guard lock(m_lock);
    if (::ioctl(m_fd, SG_IO, &header) != 0) {
        result.transportError = IoctlError(errno);
        return result;
    }
    result.transportError = HostError(header.host_status, header.driver_status);
    if (result.transportError != 0)
        return result;
    result.status = header.status;
    std::memcpy(result.sense.data(), sense,
                std::min<size_t>(header.sb_len_wr, result.sense.size()));
    const int moved = static_cast<int>(header.dxfer_len) - header.resid;
    result.transferred = moved > 0 ? static_cast<uint32_t>(moved) : 0;
    return result;
}

} // namespace pontix::platform
