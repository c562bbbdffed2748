#include "pipe/service_state.h"

#include <algorithm>

namespace pontix {

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

bool ServiceState::AddCustomerListenNamePipeName(const std::string& name) {
    if (name.empty())
        return false;
    std::lock_guard lock(m_pipesLock);
    for (const auto& known : m_registeredPipes)
        if (EqualNoCase(known, name))
            return false;
    m_registeredPipes.push_back(name);
    return true;
}

void ServiceState::ForgetCustomerPipe(const std::string& name) {
    std::lock_guard lock(m_pipesLock);
    std::erase_if(m_registeredPipes,
                  [&name](const std::string& known) { return EqualNoCase(known, name); });
}

std::vector<std::string> ServiceState::RegisteredPipes() const {
    std::lock_guard lock(m_pipesLock);
    return m_registeredPipes;
}

void ServiceState::SetNoticePipe(const std::string& name) {
    std::lock_guard lock(m_noticePipeLock);
    m_noticePipe = name;
}

std::string ServiceState::NoticePipe() const {
    std::lock_guard lock(m_noticePipeLock);
    return m_noticePipe;
}

void ServiceState::SetDriveListPaths(std::vector<std::string> hexPaths) {
    std::lock_guard lock(m_driveListLock);
    m_driveListPaths = std::move(hexPaths);
}

bool ServiceState::CheckIfUserTouchDriveListItem(const std::string& hexPath) const {
    std::lock_guard lock(m_driveListLock);
    for (const auto& known : m_driveListPaths)
        if (EqualNoCase(known, hexPath))
            return true;
    return false;
}

void ServiceState::AddTransferSummary(const std::string& summary) {
    std::lock_guard lock(m_speedLock);
    while (m_transferSpeeds.size() >= kTransferSpeedLimit)
        m_transferSpeeds.pop_back();
    m_transferSpeeds.push_front(summary);
}

std::vector<std::string> ServiceState::TransferSummaries() const {
    std::lock_guard lock(m_speedLock);
    return {m_transferSpeeds.begin(), m_transferSpeeds.end()};
}

} // namespace pontix
