#pragma once

#include "app/registry_access.h"
#include "app/trace.h"
#include "pipe/copy_jobs.h"
#include "pipe/pipe_service_handler.h"
#include "pipe/service_hosts.h"
#include "pipe/service_link.h"
#include "pipe/service_modules.h"
#include "pipe/service_state.h"
#include "pipe/u_channel.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pontix {

class CXMLMsg;

// The command service: serves one ZEVMSG request of a client program on this PC and
// writes its reply (or the registry reply the caller asked for). Requests of several clients
// are served together; those that call a host or the copy driver hold hostCalls (the
// instance's host-call lock) around the call, so that they run one at a time, and those that
// only read or set state never wait for them.
class CServerNode : public PipeServiceHandler {
public:
    CServerNode(Trace& trace, ServiceState& state, ServiceLink& link, RegistryAccess& registry,
                ServiceRemoteHost& remote, CopyJobs& jobs, UChannel& channel, std::mutex& hostCalls,
                ServiceModuleHost* modules = nullptr);
    CServerNode(const CServerNode&) = delete;
    CServerNode& operator=(const CServerNode&) = delete;

    void ServiceProvider(std::string_view message, PipeReplyBuffer& reply) override;

    // Ends the waits of a running request (remote busy, trash): the program is closing.
    void Shutdown() { m_stopping.store(true); }

    // Rounds of the special-folder wait and their length.
    static constexpr int kSpecialFolderRounds = 15;
    static constexpr std::uint32_t kSpecialFolderSliceMs = 20;
    static constexpr std::uint32_t kWaitSliceMs = 40;
    static constexpr int kQuietChecks = 4;

private:
    // What a command leaves: a reply text, or none (the client reads zeros).
    struct Outcome {
        bool none = false;
        // An element written straight out as text (a long listing) that goes last into the
        // reply.
        std::string lastChild;
    };

    // bufferSize: the size of the reply buffer of the request.
    void Dispatch(const std::string& command, const std::string& text, CXMLMsg& request,
                  CXMLMsg& reply, Outcome& outcome, uint32_t bufferSize);

    // Session and control commands.
    void RegisterCustomerPipe(CXMLMsg& request, CXMLMsg& reply);
    void BlockClientRequest(CXMLMsg& request);
    // State queries.
    void RemoteSpecialPath(CXMLMsg& reply, uint32_t bufferSize);
    void TransferSpeedInfo(CXMLMsg& reply);
    // Listings and file operations on the other PC.
    void DriverList(CXMLMsg& reply);
    void FileList(const std::string& command, CXMLMsg& request, CXMLMsg& reply, Outcome& outcome);
    void MoveToTrash(const std::string& text);
    // Copies.
    void Copy(const std::string& command, const std::string& text, CXMLMsg& request,
              CXMLMsg& reply);
    // Requests for the other PC and programs.
    void IssueRequestToRemote(const std::string& text, bool longForm);
    bool InvokeApp(CXMLMsg& request);

    // Waits while the other PC reports a file operation; false when the copy may not be made.
    bool RemoteBusyWait(const char* traceText);
    void AddDeviceFlag(CXMLMsg& reply);
    std::string RemoteOsType();
    bool OtherPlatformPeer();

    Trace& m_trace;
    ServiceState& m_state;
    ServiceLink& m_link;
    RegistryAccess& m_registry;
    ServiceRemoteHost& m_remote;
    CopyJobs& m_jobs;
    UChannel& m_channel;
    std::mutex& m_hostCalls;
    ServiceModuleHost* m_modules;
    std::atomic<bool> m_stopping{false};
};

// The words of a parameter text: separated by blanks, a double-quoted part kept as one word
// (without its quotes).
std::vector<std::string> SplitParameters(const std::string& parameters);

} // namespace pontix
