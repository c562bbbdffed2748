#include "hosts/clipboard_state.h"

#include "hosts/host_shared_state.h"

namespace pontix {

void ClipboardState::SetSelection(std::vector<CSelItem> items) {
    std::lock_guard lock(m_lock);
    m_pending.m_items = std::move(items);
    m_pending.m_hasSelection = true;
}

void ClipboardState::ClearSelection() {
    std::lock_guard lock(m_lock);
    m_pending = PendingTransfer{};
}

void ClipboardState::SetTarget(std::string hostTag, std::string path, std::u16string widePath,
                               std::string kind, int treeItem) {
    std::lock_guard lock(m_lock);
    m_pending.m_targetHostTag = std::move(hostTag);
    m_pending.m_targetPath = std::move(path);
    m_pending.m_wideTargetPath = std::move(widePath);
    m_pending.m_targetKind = std::move(kind);
    m_pending.m_targetTreeItem = treeItem;
}

void ClipboardState::SetMode(std::string mode) {
    std::lock_guard lock(m_lock);
    m_pending.m_mode = std::move(mode);
}

std::string ClipboardState::Mode() const {
    std::lock_guard lock(m_lock);
    return m_pending.m_mode;
}

PendingTransfer ClipboardState::Snapshot() const {
    std::lock_guard lock(m_lock);
    return m_pending;
}

void ClipboardState::ClearConfirmAnswers(HostSharedState& shared) {
    shared.ClearConfirmAnswers();
    m_severalItems = false;
}

} // namespace pontix
