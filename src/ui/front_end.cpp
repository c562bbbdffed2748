#include "ui/front_end.h"

#include "platform/environment.h"
#include "ui/front_end_window.h"

#include <QApplication>

namespace pontix::ui {

bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const auto value = platform::GetEnv(name);
        if (value && !value->empty())
            return true;
    }
    return false;
}

void RunFrontEnd(FrontEndParts parts, bool show, int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Arvelle"));
    // The window starts hidden and may be hidden again: only its close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    FrontEndWindow window(std::move(parts));
    QObject::connect(&window.Frame(), &CMainFrame::FrameClosed, &application,
                     &QCoreApplication::quit, Qt::QueuedConnection);
    if (show)
        window.Frame().ShowFrame();
    QApplication::exec();
}

} // namespace pontix::ui
