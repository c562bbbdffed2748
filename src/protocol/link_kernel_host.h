#pragma once

// The kernel host the service sees when it runs on a link: everything goes on to the
// program's own host, except the bridge's login notice, which goes to the engine in service.

#include "link/link_state.h"
#include "protocol/kernel_host.h"

namespace pontix {

class LinkKernelHost : public KernelHost {
public:
    LinkKernelHost(KernelHost& host, LinkState& state) : m_host(host), m_state(state) {}

    // Vendor command 0xD8 sub-code 1: function 4 (the link time-out) with 1600.
    void BridgeLoginNotice() override {
        if (const auto engine = m_state.m_pZev.Get())
            engine->zev_SetControl(kLoginNoticeFunction, kLoginNoticeValue);
    }

    void PostFrameMessage(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam) override {
        m_host.PostFrameMessage(id, wParam, lParam);
    }
    bool ModuleData(const std::string& moduleName, const std::string& xml) override {
        return m_host.ModuleData(moduleName, xml);
    }
    void ModuleNotice(std::uint16_t whoId, const std::string& xml) override {
        m_host.ModuleNotice(whoId, xml);
    }
    void ModuleFetchFile(std::uint16_t whoId, const std::u16string& localPath) override {
        m_host.ModuleFetchFile(whoId, localPath);
    }
    void ModuleFetchDone(std::uint16_t whoId, bool ok) override {
        m_host.ModuleFetchDone(whoId, ok);
    }
    void ExtraXml(const std::string& xml) override { m_host.ExtraXml(xml); }
    void RemoteSpecialFolder(std::uint32_t id, const std::u16string& path) override {
        m_host.RemoteSpecialFolder(id, path);
    }
    std::u16string SystemInfoPath() override { return m_host.SystemInfoPath(); }
    bool PipelineActive() override { return m_host.PipelineActive(); }
    bool PipelineData(const std::uint8_t* data, std::size_t length) override {
        return m_host.PipelineData(data, length);
    }
    bool PipelineOpen() override { return m_host.PipelineOpen(); }
    void EndPipeline(bool completed) override { m_host.EndPipeline(completed); }

    static constexpr std::uint8_t kLoginNoticeFunction = 4;
    static constexpr std::uint16_t kLoginNoticeValue = 1600;

private:
    KernelHost& m_host;
    LinkState& m_state;
};

} // namespace pontix
