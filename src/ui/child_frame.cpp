#include "ui/child_frame.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QStyle>

namespace pontix::ui {

CChildFrame::CChildFrame(bool remote, const QString& title, const PanesFactory& makePanes,
                         QWidget* parent)
    : QMdiSubWindow(parent), m_remote(remote), m_splitter(new QSplitter(Qt::Horizontal, this)) {
    setObjectName(remote ? "remoteExplorer" : "localExplorer");
    setWindowTitle(title);
    // The two windows live as long as their PCs do: the frame opens and closes them.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(
        style()->standardIcon(remote ? QStyle::SP_DriveNetIcon : QStyle::SP_ComputerIcon));
    m_splitter->setObjectName("explorerSplitter");
    m_panes = makePanes(remote, m_splitter);
    m_splitter->addWidget(m_panes->Tree());
    m_splitter->addWidget(m_panes->List());
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({kTreeWidth, kTreeWidth * 2});
    setWidget(m_splitter);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    event->ignore();
}

CChildFrame::~CChildFrame() {
    // The panes' widgets belong to the splitter; the panes object goes first.
    m_panes.reset();
}

} // namespace pontix::ui
