#include "link_instance.h"

#include "app/frame_messages.h"
#include "platform/scsi_simulator_target.h"

#include <chrono>
#include <cstdlib>

namespace pontix::test {

std::uint64_t Fnv1a(const std::uint8_t* data, std::size_t length) {
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

std::vector<std::uint8_t> MakeTestMessage(std::uint8_t code, std::uint32_t sequence,
                                          std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    std::uint32_t x = sequence * 2654435761u + static_cast<std::uint32_t>(length);
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    bytes[0] = code;
    for (std::size_t i = 0; i < 4 && 1 + i < length; ++i)
        bytes[1 + i] = static_cast<std::uint8_t>(sequence >> (8 * i));
    return bytes;
}

MessageDigest DigestOf(const std::vector<std::uint8_t>& message) {
    return {message[0], message.size(), Fnv1a(message.data(), message.size())};
}

int DigestKernel::Dispatch(const std::uint8_t* packet, std::size_t available,
                           std::size_t& consumed) {
    consumed = available;
    std::lock_guard lock(m_lock);
    m_seen.push_back({packet[0], available, Fnv1a(packet, available)});
    return 1;
}

std::vector<MessageDigest> DigestKernel::With(std::uint8_t code) const {
    std::lock_guard lock(m_lock);
    std::vector<MessageDigest> found;
    for (const auto& d : m_seen) {
        if (d.code == code)
            found.push_back(d);
    }
    return found;
}

std::unique_ptr<platform::ScsiTarget> SimulatorPortAccess::OpenRaw(char, std::uint32_t& error) {
    error = 0;
    return platform::SimulatorScsiTarget::Open(m_path, error);
}

namespace {
class HeldName : public InstanceLocks::Lock {
public:
    HeldName(std::shared_ptr<std::mutex> lock, std::shared_ptr<std::set<std::string>> held,
             std::string name)
        : m_lock(std::move(lock)), m_held(std::move(held)), m_name(std::move(name)) {}
    ~HeldName() override {
        std::lock_guard guard(*m_lock);
        m_held->erase(m_name);
    }

private:
    std::shared_ptr<std::mutex> m_lock;
    std::shared_ptr<std::set<std::string>> m_held;
    std::string m_name;
};
} // namespace

std::unique_ptr<InstanceLocks::Lock> LocalLocks::Create(const std::string& name, bool& existed) {
    std::lock_guard guard(*m_lock);
    existed = !m_held->insert(name).second;
    if (existed)
        return nullptr;
    return std::make_unique<HeldName>(m_lock, m_held, name);
}

bool LoginServices::QueueLogin(const std::string& lineName) {
    if (queues == nullptr)
        return false;
    std::vector<std::uint8_t> message(1, kLoginCode);
    message.insert(message.end(), lineName.begin(), lineName.end());
    return queues->PutTxData(message.data(), message.size(), false) == 1;
}

LinkInstance::LinkInstance(std::string portSocket, std::filesystem::path folder)
    : m_access(std::move(portSocket)), m_registry((folder / "cfg").string()),
      m_provider(
          m_trace, m_access, m_shared, m_registry, folder.string(),
          [] { return std::vector<char>{'E'}; }, [] { return std::uint32_t{1u << 4}; }),
      m_app(m_trace, m_mailbox, m_provider, m_locks,
            CPontixApp::Folders{folder.string(), (folder / "pontix").string(), nullptr, nullptr},
            &m_services) {
    if (std::getenv("PONTIX_E2E_TRACE"))
        m_trace.SetSwitch(TraceChannel::General, true);
    m_app.Link().Receiver().SetKernels(&m_server, &m_client);
    m_services.queues = &m_app.Link().Queues();
}

LinkInstance::~LinkInstance() {
    if (m_main.joinable())
        Stop();
}

void LinkInstance::Start() {
    m_main = std::thread([this] {
        if (m_app.InitInstance({"pontix", "Driver", "E"}))
            m_app.RunMessageLoop();
        m_exitCode = m_app.ExitInstance();
        m_exited = true;
    });
}

int LinkInstance::Stop() {
    if (!m_main.joinable())
        return m_exitCode.load();
    m_mailbox.PostFrameMessage(frame_message::kClose, 0, 0);
    m_main.join();
    return m_exitCode.load();
}

void LinkInstance::Send(const std::vector<std::uint8_t>& message) {
    m_app.Link().Queues().PutTxData(message.data(), message.size(), false);
}

bool WaitFor(const std::function<bool()>& condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace pontix::test
