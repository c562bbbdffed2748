#pragma once

// What the two kernels ask of the program around them: the main frame's mailbox, the
// module host, the client programs and the remembered special folders of the other PC.
// Every default does nothing, so a program without one of those parts still serves.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pontix {

class KernelHost {
public:
    virtual ~KernelHost() = default;

    // A numbered message for the main frame (4025 logged in, 4026 remote list changed,
    // 4028 group failed with nobody waiting, 4029 link event, 4032 signal).
    virtual void PostFrameMessage(std::uint32_t /*id*/, std::uintptr_t /*wParam*/,
                                  std::intptr_t /*lParam*/) {}
    // A ZEVMSG text from the other PC for the named module; false when no module of that
    // name is loaded here.
    virtual bool ModuleData(const std::string& /*moduleName*/, const std::string& /*xml*/) {
        return false;
    }
    // A notice for a module's download job, addressed by who id.
    virtual void ModuleNotice(std::uint16_t /*whoId*/, const std::string& /*xml*/) {}
    // The module host's own fetches (who ids 0x8000 and 0x8001) got a file or ended.
    virtual void ModuleFetchFile(std::uint16_t /*whoId*/, const std::u16string& /*localPath*/) {}
    virtual void ModuleFetchDone(std::uint16_t /*whoId*/, bool /*ok*/) {}
    // An extra XML text from the other PC (router switch, module lists, forwarded requests).
    virtual void ExtraXml(const std::string& /*xml*/) {}
    // One special folder of the other PC, as its login answer names it.
    virtual void RemoteSpecialFolder(std::uint32_t /*id*/, const std::u16string& /*path*/) {}
    // The path of this PC's system information file for the other PC; empty while there
    // is none.
    virtual std::u16string SystemInfoPath() { return {}; }
    // The bridge's login notice (vendor command 0xD8 sub-code 1 with 4 and 1600).
    virtual void BridgeLoginNotice() {}

    // Pipeline mode: while a client program takes downloaded file data through its pipe
    // (the pipe service sets it up), each received block goes to it and nothing is
    // written here.
    virtual bool PipelineActive() { return false; }
    // Hands one block's data to the client program; true when it took it.
    virtual bool PipelineData(const std::uint8_t* /*data*/, std::size_t /*length*/) {
        return false;
    }
    // True while the client program's pipe is still open.
    virtual bool PipelineOpen() { return false; }
    // Pipeline mode ends: the last block went (`completed`), or the client program's pipe
    // closed or stopped taking data.
    virtual void EndPipeline(bool /*completed*/) {}
};

} // namespace pontix
