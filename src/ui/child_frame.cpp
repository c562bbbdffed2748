#include "ui/child_frame.h"

#include <QCloseEvent>
#include <QProxyStyle>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace pontix::ui {

namespace {

// The title bar without its close button. Qt gives every sub-window with minimise and
// maximise buttons a system menu, and the styles draw a close button for that.
class NoCloseTitleBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        if (control == CC_TitleBar) {
            if (const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option)) {
                QStyleOptionTitleBar copy(*bar);
                copy.subControls &= ~SC_TitleBarCloseButton;
                copy.activeSubControls &= ~SC_TitleBarCloseButton;
                QProxyStyle::drawComplexControl(control, &copy, painter, widget);
                return;
            }
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& pos, const QWidget* widget) const override {
        const SubControl hit = QProxyStyle::hitTestComplexControl(control, option, pos, widget);
        return control == CC_TitleBar && hit == SC_TitleBarCloseButton ? SC_None : hit;
    }
};

} // namespace

CChildFrame::CChildFrame(bool remote, const QString& title, const PanesFactory& makePanes,
                         QWidget* parent)
    : QMdiSubWindow(parent), m_remote(remote), m_splitter(new QSplitter(Qt::Horizontal, this)) {
    setObjectName(remote ? "remoteExplorer" : "localExplorer");
    setWindowTitle(title);
    // The two windows live as long as their PCs do: the frame opens and closes them.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* titleBarStyle = new NoCloseTitleBarStyle();
    titleBarStyle->setParent(this);
    setStyle(titleBarStyle);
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
