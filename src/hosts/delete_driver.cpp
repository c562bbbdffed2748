#include "hosts/delete_driver.h"

#include "hosts/base_host.h"
#include "hosts/host_shared_state.h"
#include "hosts/host_texts.h"
#include "hosts/remote_host_text.h"
#include "hosts/user_interaction.h"
#include "platform/text_encoding.h"

#include <chrono>
#include <thread>

namespace pontix {

DeleteDriver::DeleteDriver(DeleteDriverParts parts, CBaseHost& localHost)
    : m_parts(parts), m_localHost(localHost) {}

std::string DeleteDriver::DeleteSelection(const std::vector<CSelItem>& items, CBaseHost& viewHost,
                                          bool remoteTree) {
    m_parts.m_shared.m_abort = false;
    if (remoteTree)
        m_parts.m_ui.ProgressBegin("");
    bool anyFolder = false;
    for (const CSelItem& item : items)
        anyFolder = anyFolder || item.IsFolder();
    m_parts.m_clipboard.m_severalItems = items.size() > 1 || anyFolder;

    // After a move from this PC the remote tree deletes the sources, which are this PC's;
    // items of the other PC always go to their own host.
    const bool moveSources = remoteTree && m_parts.m_clipboard.Mode() == "M";
    const HostTexts texts(m_parts.m_texts, m_parts.m_shared, m_parts.m_trace);
    std::string error;
    bool folderMayGo = true;
    for (const CSelItem& item : items) {
        CBaseHost& host = (moveSources && item.m_hostTag == kLocalHostTag) ? m_localHost : viewHost;
        if (host.IsAborted()) {
            error = texts.UserAbortText();
            break;
        }
        const std::u16string wide =
            item.m_widePath.empty() ? platform::Utf16FromAnsi(item.m_path) : item.m_widePath;
        error = item.IsFolder() ? host.DeleteChildTree(item.m_path, wide, folderMayGo)
                                : host.DeleteOneFile(item.m_path, wide, folderMayGo);
        if (!error.empty())
            break;
    }

    m_parts.m_clipboard.ClearConfirmAnswers(m_parts.m_shared);
    m_parts.m_shared.m_lastRemoteError = 0;
    if (remoteTree && error != host_text::kRemoteOffLine) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_parts.m_ui.ProgressEnd();
    }
    return error;
}

} // namespace pontix
