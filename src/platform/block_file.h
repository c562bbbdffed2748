#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace pontix::platform {

// A file read and written at explicit positions, each call going to the device before it
// returns. Every operation returns 0 or a Win32 code. Calls are serialised inside.
class BlockFile {
public:
    BlockFile() = default;
    virtual ~BlockFile() = default;
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    virtual uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length) = 0;
    virtual uint32_t WriteAt(uint64_t offset, const void* buffer, uint32_t length) = 0;
    virtual uint32_t Flush() = 0;
};

// Creates the file at a native path (replacing an existing one), shared with other
// openers. It is opened O_DIRECT | O_SYNC where the file system allows that, else with
// O_SYNC only. Null and error set on failure.
std::unique_ptr<BlockFile> CreateBlockFile(const std::string& path, uint32_t& error);

} // namespace pontix::platform
