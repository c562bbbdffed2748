#pragma once

#include "device/bridge_access.h"
#include "device/engine_shared.h"
#include "device/zev_eng.h"
#include "platform/block_file_simulator.h"
#include "platform/scsi_simulator_target.h"
#include "sim/bridge_server.h"
#include "sim/bridge_simulator.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <memory>

namespace pontix::test {

// Reaches simulator ports by letter: A is port A, B is port B.
class SimulatorPortAccess : public BridgeAccess {
public:
    SimulatorPortAccess(sim::BridgeServer& server, Transport transport, uint64_t capacityKb)
        : m_server(server), m_transport(transport), m_capacityKb(capacityKb) {}

    Transport ChooseTransport() override { return m_transport; }
    std::unique_ptr<platform::ScsiTarget> OpenRaw(char letter, uint32_t& error) override {
        return platform::SimulatorScsiTarget::Open(m_server.PortPath(letter - 'A'), error);
    }
    std::unique_ptr<platform::BlockFile> CreateMailbox(char letter, uint32_t& error) override {
        return platform::OpenSimulatorBlockFile(m_server.PortPath(letter - 'A'), error);
    }
    uint64_t CapacityKb(char) override { return m_capacityKb; }
    bool IsCdRom(char) override { return false; }

private:
    sim::BridgeServer& m_server;
    Transport m_transport;
    uint64_t m_capacityKb;
};

// A simulator served on sockets in a scratch folder, for the life of the fixture.
class RunningSimulator {
public:
    explicit RunningSimulator(sim::SimulatorConfig config = {})
        : simulator(config), server(simulator, dir.path().string()) {
        EXPECT_EQ(server.Start(), 0u);
    }
    ~RunningSimulator() { server.Stop(); }

    ScratchDir dir{"sim"};
    sim::BridgeSimulator simulator;
    sim::BridgeServer server;
};

} // namespace pontix::test
