// Stands in for the explorer's real panes until they are merged: an empty tree and an empty
// list, so that the main frame can be built and tried on its own.
#include "ui/explorer_panes.h"

#include <QListView>
#include <QTreeView>

namespace pontix::ui {

namespace {

class StandInPanes : public ExplorerPanes {
public:
    StandInPanes(bool remote, QWidget* parent)
        : m_remote(remote), m_tree(new QTreeView(parent)), m_list(new QListView(parent)) {
        m_tree->setObjectName("folderTree");
        m_list->setObjectName("fileList");
    }
    QWidget* Tree() override { return m_tree; }
    QWidget* List() override { return m_list; }
    bool IsRemote() const override { return m_remote; }
    FocusedPane Focus() const override {
        if (m_tree->hasFocus())
            return FocusedPane::Tree;
        if (m_list->hasFocus())
            return FocusedPane::List;
        return FocusedPane::None;
    }
    void CopySelection(bool) override {}
    void Paste() override {}
    void DeleteSelection() override {}
    void Rename() override {}
    void MakeDirectory() override {}
    void Open() override {}
    void Refresh() override {}
    void SetListStyle(ListStyle style) override { m_style = style; }
    ListStyle CurrentListStyle() const override { return m_style; }
    bool HasSelection() const override { return false; }
    void DriveRefresh(char) override {}
    void RemoteTreeRefresh() override {}
    bool Busy() const override { return false; }

private:
    bool m_remote;
    QTreeView* m_tree;
    QListView* m_list;
    ListStyle m_style = ListStyle::LargeIcons;
};

} // namespace

std::unique_ptr<ExplorerPanes> MakeExplorerPanes(ExplorerPanesParts parts, QWidget* parent) {
    return std::make_unique<StandInPanes>(parts.m_remote, parent);
}

} // namespace pontix::ui
