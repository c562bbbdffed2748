#pragma once

// One explorer window inside the main frame: the folder tree (300 px) beside the file list,
// over the host of one PC.

#include "ui/explorer_panes.h"

#include <QMdiSubWindow>
#include <functional>
#include <memory>

class QSplitter;

namespace pontix::ui {

// Makes the two panes of a window inside `parent` (tests give their own).
using PanesFactory = std::function<std::unique_ptr<ExplorerPanes>(bool remote, QWidget* parent)>;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr int kTreeWidth = 300;

    // `title` is "Local Host" or "Remote Host".
    CChildFrame(bool remote, const QString& title, const PanesFactory& makePanes,
                QWidget* parent = nullptr);
    ~CChildFrame() override;

    bool IsRemote() const { return m_remote; }
    ExplorerPanes& Panes() { return *m_panes; }

protected:
    // The person cannot close an explorer: the frame opens and closes them with the link.
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_remote;
    QSplitter* m_splitter;
    std::unique_ptr<ExplorerPanes> m_panes;
};

} // namespace pontix::ui
