#include "ui/front_end.h"

#include "platform/environment.h"
#include "platform/version.h"
#include "ui/front_end_window.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace pontix::ui {

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const auto value = platform::GetEnv(name);
        if (value && !value->empty())
            return true;
    }
    return false;
}

namespace {

// How long the window settles after both explorers opened before its picture is taken.
constexpr int kScreenshotSettleMs = 1500;
constexpr int kScreenshotPollMs = 250;

// Saves a picture of the window once both explorers are open (for the documentation and for
// checking the window by eye without a desktop).
void SaveScreenshotWhenReady(CMainFrame& frame, const QString& path) {
    auto* poll = new QTimer(&frame);
    poll->setInterval(kScreenshotPollMs);
    QObject::connect(poll, &QTimer::timeout, &frame, [&frame, poll, path] {
        if (frame.RemoteExplorer() == nullptr || !frame.isVisible())
            return;
        poll->stop();
        QTimer::singleShot(kScreenshotSettleMs, &frame, [&frame, path] {
            if (!frame.grab().save(path, "PNG"))
                std::fprintf(stderr, "pontix: the screenshot %s could not be saved\n",
                             path.toLocal8Bit().constData());
        });
    });
    poll->start();
}

} // namespace

void RunFrontEnd(FrontEndParts parts, const FrontEndOptions& options, int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Arvelle"));
    const auto version = platform::ProgramVersion();
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3.%4")
                                            .arg(version[0])
                                            .arg(version[1])
                                            .arg(version[2])
                                            .arg(version[3]));
    // The window starts hidden and may be hidden again: only its close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    FrontEndWindow window(std::move(parts));
    QObject::connect(&window.Frame(), &CMainFrame::FrameClosed, &application,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    if (options.m_show)
        window.Frame().ShowFrame();
    if (!options.m_screenshot.empty())
        SaveScreenshotWhenReady(window.Frame(), QString::fromStdString(options.m_screenshot));
    QApplication::exec();
}

} // namespace pontix::ui
