#pragma once

// Everything the explorer window runs on, put together: the window's own hosts and drivers
// (whose questions it shows), the worker that calls them, and the main frame, with the
// mailbox waking the event loop. The program makes one inside RunFrontEnd; widget tests make
// one over an instance of their own.

#include "hosts/copy_tree.h"
#include "hosts/delete_driver.h"
#include "hosts/local_host.h"
#include "hosts/network_access.h"
#include "hosts/remote_host.h"
#include "ui/explorer_windows.h"
#include "ui/front_end.h"
#include "ui/host_worker.h"
#include "ui/main_frame.h"
#include "ui/qt_user_interaction.h"

#include <memory>
#include <mutex>

namespace pontix::ui {

class FrontEndWindow {
public:
    // `makePanes`: null for the real panes.
    explicit FrontEndWindow(FrontEndParts parts, PanesFactory makePanes = nullptr);
    ~FrontEndWindow();
    FrontEndWindow(const FrontEndWindow&) = delete;
    FrontEndWindow& operator=(const FrontEndWindow&) = delete;

    CMainFrame& Frame() { return *m_frame; }

private:
    struct WakeTarget;
    std::unique_ptr<ExplorerPanes> MakePanes(bool remote, QWidget* parent);
    void StopWorkers();

    FrontEndParts m_parts;
    QtUserInteraction m_interaction;
    HostServices m_services;
    HostTexts m_networkTexts;
    NetworkAccess m_network; // asks for share passwords through the window
    CLocalHost m_localHost;
    CRemoteHost m_remoteHost;
    CopyDriver m_copyDriver;
    DeleteDriver m_deleteDriver;
    HostWorker m_worker;
    ExplorerWindows m_windows;
    std::shared_ptr<WakeTarget> m_wake;
    std::unique_ptr<CMainFrame> m_frame;
};

} // namespace pontix::ui
