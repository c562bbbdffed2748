#include "platform/block_file_simulator.h"

#include "platform/scsi_simulator_target.h"

namespace pontix::platform {

namespace {

constexpr uint32_t kBlockTimeoutSeconds = 30;

class SimulatorBlockFile final : public BlockFile {
public:
    explicit SimulatorBlockFile(const std::string& path) : m_connection(path) {}

    uint32_t Connect() { return m_connection.Connect(); }

    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length) override {
        return Move(simwire::RequestKind::BlockRead, offset, static_cast<uint8_t*>(buffer), length);
    }
    uint32_t WriteAt(uint64_t offset, const void* buffer, uint32_t length) override {
        return Move(simwire::RequestKind::BlockWrite, offset,
                    const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer)), length);
    }
    uint32_t Flush() override { return 0; }

private:
    uint32_t Move(simwire::RequestKind kind, uint64_t offset, uint8_t* data, uint32_t length) {
        if (length > simwire::kMaxData)
            return kScsiErrorInvalid;
        simwire::Request request;
        request.kind = kind;
        request.timeoutSeconds = kBlockTimeoutSeconds;
        request.length = length;
        request.offset = offset;
        simwire::Answer answer = m_connection.Transact(request, data, data);
        if (answer.transportError != 0)
            return answer.transportError;
        if (answer.transferred != length)
            return 30; // read fault: a short transfer
        return 0;
    }

    SimulatorConnection m_connection;
};

} // namespace

std::unique_ptr<BlockFile> OpenSimulatorBlockFile(const std::string& socketPath, uint32_t& error) {
    auto file = std::make_unique<SimulatorBlockFile>(socketPath);
    error = file->Connect();
    if (error != 0)
        return nullptr;
    return file;
}

} // namespace pontix::platform
