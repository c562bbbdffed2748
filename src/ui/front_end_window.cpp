#include "ui/front_end_window.h"

#include "app/mailbox.h"
#include "hosts/host_shared_state.h"
#include "platform/file_system.h"
#include "platform/process.h"

#include <QApplication>
#include <QTimer>
#include <atomic>

namespace pontix::ui {

namespace {

// How long closing waits for a host call that is running.
constexpr int kWorkerStopMs = 2000;

} // namespace

// Where the mailbox's wake goes: a worker thread may wake while the window goes away, so
// the target is cleared under a lock before the window is destroyed.
struct FrontEndWindow::WakeTarget {
    std::mutex m_lock;
    CMainFrame* m_frame = nullptr;
    std::atomic<bool> m_pending{false};
};

FrontEndWindow::FrontEndWindow(FrontEndParts parts, PanesFactory makePanes)
    : m_parts(std::move(parts)),
      m_interaction(nullptr, m_parts.m_hostShared, m_parts.m_texts, m_parts.m_trace),
      m_services{m_parts.m_hostShared, m_interaction, m_parts.m_texts, m_parts.m_files,
                 m_parts.m_trace},
      m_networkTexts(m_parts.m_texts, m_parts.m_hostShared, m_parts.m_trace),
      m_network(m_parts.m_smb, m_interaction, m_networkTexts, m_parts.m_trace),
      m_localHost(m_services, m_parts.m_registry, m_network),
      m_remoteHost(m_services, m_parts.m_remoteLink),
      m_copyDriver(CopyDriverParts{m_parts.m_clipboard, m_parts.m_hostShared, m_interaction,
                                   m_parts.m_texts, m_parts.m_files, m_parts.m_trace},
                   m_localHost),
      m_deleteDriver(DeleteDriverParts{m_parts.m_clipboard, m_parts.m_hostShared, m_interaction,
                                       m_parts.m_texts, m_parts.m_trace},
                     m_localHost),
      m_worker(m_parts.m_hostShared.m_hostCalls), m_wake(std::make_shared<WakeTarget>()) {
    m_copyDriver.SetRemoteHost(&m_remoteHost);
    if (!makePanes)
        makePanes = [this](bool remote, QWidget* parent) { return MakePanes(remote, parent); };
    m_frame =
        std::make_unique<CMainFrame>(m_parts, std::move(makePanes), [this] { StopWorkers(); });
    m_interaction.SetWindow(m_frame.get());

    m_wake->m_frame = m_frame.get();
    std::shared_ptr<WakeTarget> wake = m_wake;
    m_parts.m_mailbox.SetWake([wake] {
        std::lock_guard lock(wake->m_lock);
        if (wake->m_frame == nullptr || wake->m_pending.exchange(true))
            return;
        CMainFrame* frame = wake->m_frame;
        QMetaObject::invokeMethod(
            frame,
            [wake, frame] {
                wake->m_pending.store(false);
                frame->PumpMailbox();
            },
            Qt::QueuedConnection);
    });
    // What was posted before the wake was set.
    QTimer::singleShot(0, m_frame.get(), [frame = m_frame.get()] { frame->PumpMailbox(); });
}

FrontEndWindow::~FrontEndWindow() {
    m_parts.m_mailbox.SetWake({});
    {
        std::lock_guard lock(m_wake->m_lock);
        m_wake->m_frame = nullptr;
    }
    StopWorkers();
    m_frame.reset();
}

std::unique_ptr<ExplorerPanes> FrontEndWindow::MakePanes(bool remote, QWidget* parent) {
    const platform::FileSystem& files = m_parts.m_files;
    return MakeExplorerPanes(
        ExplorerPanesParts{
            remote, remote ? static_cast<CBaseHost&>(m_remoteHost) : m_localHost, m_worker,
            m_parts.m_clipboard, m_parts.m_hostShared, m_copyDriver, m_deleteDriver, m_windows,
            m_parts.m_texts, m_parts.m_trace, m_parts.m_settings,
            [this](int commandId) { return m_frame ? m_frame->Action(commandId) : nullptr; },
            [this] {
                if (m_frame)
                    m_frame->UpdateCommands();
            },
            [&files](const std::string& path) {
                // A Windows path of this PC goes through the drive table; a native one as is.
                const std::string native = files.Paths().ToNative(path).value_or(path);
                return platform::OpenDocument(native);
            },
            m_parts.m_remoteSpecialFolders},
        parent);
}

void FrontEndWindow::StopWorkers() {
    // A copy waiting for an answer hears Cancel, then the worker gets its bounded end.
    m_parts.m_hostShared.m_abort.store(true);
    m_interaction.Shutdown();
    m_worker.Stop(kWorkerStopMs);
}

} // namespace pontix::ui
