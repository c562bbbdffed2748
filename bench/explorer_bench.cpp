// How responsive the explorer window stays. A whole Pontix runs in this process with its real
// window (on Qt's offscreen platform unless a display is asked for), linked through a real
// pontix-bridge to a real `pontix --headless`. One scenario a run:
//
//   paste   a 1 GiB file of this PC is copied (Copy, then Paste on a folder of the other
//           PC's tree) at the bridge's usb2 rate, while a 1 ms timer measures how late the
//           event loop serves it: the longest stall is what a person would feel.
//   folder  a folder of 10,000 files on the other PC is selected in its tree; the time until
//           the details view has painted all of its rows, over several runs.
//
//   explorer_bench --build DIR --scenario paste|folder [--rate R] [--size-mib N] [--files N]
//                  [--runs N]
//
// Each result is printed as "explorer_bench: NAME=VALUE" for bench/run_bench.py.

#include "platform/environment.h"
#include "platform/process.h"
#include "platform/signal_wait.h"
#include "pontix/pontix_instance.h"
#include "support/item_model_search.h"
#include "ui/child_frame.h"
#include "ui/front_end_window.h"
#include "ui/main_frame.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiArea>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace pontix;
using test::ChildNamed;

constexpr int kWaitMs = 300'000;
constexpr int kCmdCopy = 32774;
constexpr int kCmdPaste = 32775;

struct Options {
    fs::path build;
    std::string scenario;
    std::string rate;
    std::uint64_t sizeMib = 1024;
    int files = 10'000;
    int runs = 5;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--build")
            options.build = value;
        else if (name == "--scenario")
            options.scenario = value;
        else if (name == "--rate")
            options.rate = value;
        else if (name == "--size-mib")
            options.sizeMib = std::stoull(value);
        else if (name == "--files")
            options.files = std::stoi(value);
        else if (name == "--runs")
            options.runs = std::stoi(value);
        else
            return std::nullopt;
    }
    if (options.build.empty() || (options.scenario != "paste" && options.scenario != "folder"))
        return std::nullopt;
    if (options.rate.empty())
        options.rate = options.scenario == "paste" ? "usb2" : "unlimited";
    return options;
}

// One PC's folders: configuration (drive table, registry), run time, drive C:.
struct Pc {
    fs::path home, run, c;
    Pc(const fs::path& root, const std::string& name, const fs::path& bridgePort)
        : home(root / name / "home"), run(root / name / "run"), c(root / name / "c") {
        fs::create_directories(home / "registry");
        fs::create_directories(run);
        fs::create_directories(c / "user" / "Desktop");
        std::ofstream(home / "drives.ini")
            << "C = " << c.string() << ", fixed\nE = sim:" << bridgePort.string()
            << ", removable, capacity=2048K\n";
    }
    void Use() const {
        platform::SetEnv("PONTIX_HOME", home.string());
        platform::SetEnv("PONTIX_RUNTIME_DIR", run.string());
        platform::SetEnv("HOME", (c / "user").string());
    }
};

void Stop(std::optional<platform::Process>& process) {
    if (!process)
        return;
    platform::SendTerminationSignal(process->Pid());
    if (!process->Wait(15'000)) {
        process->Kill();
        process->Wait(5'000);
    }
    process.reset();
}

// How late a 1 ms timer fires: the longest time the event loop was busy elsewhere.
class StallMeter {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestNs = std::max(m_longestNs, now - m_lastNs - 1'000'000);
            m_lastNs = now;
            ++m_ticks;
        });
    }
    void Start() {
        m_clock.start();
        m_lastNs = 0;
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    double LongestMs() const { return static_cast<double>(m_longestNs) / 1e6; }
    long Ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
    long m_ticks = 0;
};

// Runs the event loop until `condition` holds (checked every few ms) or the time is up. A
// plain event loop, unlike QTest::qWaitFor, which sleeps between its turns and would count
// as a stall itself.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return condition();
}

// Down the tree from the Desktop, each node expanded and waited for; the last is selected.
QModelIndex SelectPath(QTreeView* tree, const QStringList& names) {
    const QAbstractItemModel* model = tree->model();
    if (!WaitFor([&] { return model->rowCount() > 0; }, kWaitMs))
        return {};
    QModelIndex at = model->index(0, 0);
    for (const QString& name : names) {
        tree->expand(at);
        QModelIndex child;
        if (!WaitFor(
                [&] {
                    child = ChildNamed(model, at, name);
                    return child.isValid();
                },
                kWaitMs))
            return {};
        at = child;
    }
    tree->setCurrentIndex(at);
    return at;
}

struct Explorer {
    ui::CChildFrame* frame;
    QTreeView* tree;
    QTreeView* details;
};

Explorer ExplorerOf(ui::CChildFrame* frame) {
    return {frame, qobject_cast<QTreeView*>(frame->Panes().Tree()),
            frame->Panes().List()->findChild<QTreeView*>("fileListDetails")};
}

bool Focus(ui::CMainFrame& main, const Explorer& explorer, QWidget* pane) {
    main.findChild<QMdiArea*>("mdiArea")->setActiveSubWindow(explorer.frame);
    pane->setFocus();
    return WaitFor([&] { return pane->hasFocus(); }, kWaitMs);
}

void Result(const char* name, double value) {
    std::printf("explorer_bench: %s=%.1f\n", name, value);
    std::fflush(stdout);
}

bool Fail(const char* what) {
    std::fprintf(stderr, "explorer_bench: %s\n", what);
    return false;
}

bool RunPaste(ui::CMainFrame& main, const Pc& b, const Options& options) {
    const Explorer local = ExplorerOf(main.LocalExplorer());
    const Explorer remote = ExplorerOf(main.RemoteExplorer());
    if (!SelectPath(local.tree, {"My Computer", "C:", "big"}).isValid())
        return Fail("the local folder C:\\big did not show");
    QModelIndex row;
    if (!WaitFor(
            [&] {
                row = ChildNamed(local.details->model(), {}, "large.bin");
                return row.isValid();
            },
            kWaitMs))
        return Fail("large.bin did not show");
    if (!Focus(main, local, local.details))
        return Fail("the local file list did not get the focus");
    local.details->setCurrentIndex(row);
    main.Action(kCmdCopy)->trigger();

    if (!SelectPath(remote.tree, {"My Computer", "C:", "in"}).isValid())
        return Fail("the other PC's folder C:\\in did not show");
    if (!Focus(main, remote, remote.tree))
        return Fail("the other PC's tree did not get the focus");

    const fs::path arrived = b.c / "in" / "large.bin";
    const std::uint64_t size = options.sizeMib << 20;
    StallMeter meter;
    QElapsedTimer clock;
    meter.Start();
    clock.start();
    main.Action(kCmdPaste)->trigger();
    const bool done = WaitFor(
        [&] {
            std::error_code error;
            return !remote.frame->Panes().Busy() && fs::exists(arrived, error) &&
                   fs::file_size(arrived, error) == size;
        },
        kWaitMs * 4);
    meter.Stop();
    if (!done)
        return Fail("the file did not arrive on the other PC");
    Result("paste_seconds", static_cast<double>(clock.elapsed()) / 1000.0);
    Result("paste_mib_per_s",
           static_cast<double>(options.sizeMib) * 1000.0 / static_cast<double>(clock.elapsed()));
    Result("paste_longest_stall_ms", meter.LongestMs());
    Result("paste_timer_ticks", static_cast<double>(meter.Ticks()));
    return true;
}

bool RunFolder(ui::CMainFrame& main, const Options& options) {
    const Explorer remote = ExplorerOf(main.RemoteExplorer());
    const QModelIndex drive = SelectPath(remote.tree, {"My Computer", "C:"});
    if (!drive.isValid())
        return Fail("the other PC's drive C: did not show");
    QModelIndex many;
    if (!WaitFor(
            [&] {
                many = ChildNamed(remote.tree->model(), drive, "many");
                return many.isValid();
            },
            kWaitMs))
        return Fail("the other PC's folder C:\\many did not show");
    QAbstractItemModel* rows = remote.details->model();
    QWidget* viewport = remote.details->viewport();

    // The first paint with every row in the model ends the measurement; the time is taken
    // once that paint is over.
    struct PaintWatch : QObject {
        QAbstractItemModel* m_rows;
        int m_expected;
        QElapsedTimer* m_clock;
        qint64 m_doneNs = -1;
        bool m_armed = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (m_armed && event->type() == QEvent::Paint && m_rows->rowCount() == m_expected) {
                m_armed = false;
                QTimer::singleShot(0, this, [this] { m_doneNs = m_clock->nsecsElapsed(); });
            }
            return false;
        }
    };
    QElapsedTimer clock;
    PaintWatch watch;
    watch.m_rows = rows;
    watch.m_expected = options.files;
    watch.m_clock = &clock;
    viewport->installEventFilter(&watch);

    std::vector<double> times;
    for (int run = 0; run < options.runs; ++run) {
        // From the drive's listing, which the details view shows first.
        remote.tree->setCurrentIndex(drive);
        if (!WaitFor([&] { return ChildNamed(rows, {}, "many").isValid(); }, kWaitMs))
            return Fail("the drive's listing did not show");
        WaitFor([] { return false; }, 200);
        watch.m_doneNs = -1;
        watch.m_armed = true;
        clock.start();
        remote.tree->setCurrentIndex(many);
        if (!WaitFor([&] { return watch.m_doneNs >= 0; }, kWaitMs))
            return Fail("the 10,000 rows were not painted");
        times.push_back(static_cast<double>(watch.m_doneNs) / 1e6);
    }
    viewport->removeEventFilter(&watch);
    std::sort(times.begin(), times.end());
    Result("folder_rows", options.files);
    Result("folder_painted_median_ms", times[times.size() / 2]);
    Result("folder_painted_max_ms", times.back());
    return true;
}

bool Run(const Options& options, const fs::path& root) {
    const fs::path sockets = root / "sock";
    fs::create_directories(sockets);
    const Pc a(root, "a", sockets / "port-a.sock");
    const Pc b(root, "b", sockets / "port-b.sock");
    if (options.scenario == "paste") {
        fs::create_directories(a.c / "big");
        std::ofstream(a.c / "big" / "large.bin").close();
        fs::resize_file(a.c / "big" / "large.bin", options.sizeMib << 20);
        fs::create_directories(b.c / "in");
    } else {
        fs::create_directories(b.c / "many");
        for (int i = 0; i < options.files; ++i)
            std::ofstream(b.c / "many" / ("file" + std::to_string(i) + ".txt")) << i;
    }

    const std::string pontixProgram = (options.build / "src" / "pontix" / "pontix").string();
    std::optional<platform::Process> bridge =
        platform::Process::Start({(options.build / "src" / "sim" / "pontix-bridge").string(),
                                  "--socket-dir", sockets.string(), "--rate", options.rate});
    if (!bridge)
        return Fail("pontix-bridge did not start");
    if (!WaitFor([&] { return fs::exists(sockets / "control.sock"); }, kWaitMs))
        return Fail("pontix-bridge has no control socket");
    b.Use();
    std::optional<platform::Process> peer = platform::Process::Start({pontixProgram, "--headless"});
    a.Use();

    bool ok = false;
    {
        PontixInstance instance(InstanceFolders{a.home.string(), a.run.string(), pontixProgram},
                                {pontixProgram}, false);
        if (peer && instance.Start()) {
            {
                ui::FrontEndWindow window(instance.FrontEnd());
                ui::CMainFrame& main = window.Frame();
                main.resize(1280, 800);
                main.ShowFrame();
                if (!QTest::qWaitForWindowExposed(&main) ||
                    !WaitFor([&] { return main.RemoteExplorer() != nullptr; }, kWaitMs))
                    Fail("the other PC's explorer did not open");
                else
                    ok = options.scenario == "paste" ? RunPaste(main, b, options)
                                                     : RunFolder(main, options);
                main.close();
            }
            instance.Stop();
        } else {
            Fail("the two PCs did not start");
        }
    }
    Stop(peer);
    Stop(bridge);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: explorer_bench --build DIR --scenario paste|folder "
                             "[--rate R] [--size-mib N] [--files N] [--runs N]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::random_device random;
    const fs::path root =
        fs::temp_directory_path() / ("pontix-explorer-bench-" + std::to_string(random()));
    fs::create_directories(root);
    const bool ok = Run(*options, root);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return ok ? 0 : 1;
}
