// The folder tree model and the file list model, checked by Qt's model tester while they
// change: re-reads keep fixed nodes, drives merge, the list sorts as the rules say.
#include "ui/column_layout.h"
#include "ui/file_list_model.h"
#include "ui/file_types.h"
#include "ui/folder_tree_model.h"
#include "ui/item_image.h"

#include <QAbstractItemModelTester>
#include <algorithm>
#include <gtest/gtest.h>

namespace pontix::ui {
namespace {

CFileItem Item(const std::string& name, bool folder, bool link = false) {
    CFileItem item;
    item.m_name = name;
    item.m_wideName = std::u16string(name.begin(), name.end());
    item.m_isFolder = folder;
    item.m_isReparsePoint = link;
    return item;
}

std::vector<std::string> ChildNames(const TreeNode& node) {
    std::vector<std::string> names;
    for (const auto& child : node.m_children)
        names.push_back(child->m_name);
    return names;
}

TEST(FolderTreeModel, ListingsMergeKeepingFixedNodes) {
    FileTypes types;
    std::vector<int> fetched;
    FolderTreeModel model(
        types, [&](TreeNode& node) { fetched.push_back(node.m_id); }, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    TreeNode* desktop = model.SetRoot(kImageDesktop, "Desktop", "C:\\desk", u"C:\\desk");
    model.Append(*desktop, kImageMyDocument, "My Document", "C:\\docs", u"C:\\docs", true);
    TreeNode* computer = model.Append(*desktop, kImageMyComputer, "My Computer", {}, {}, true);
    EXPECT_TRUE(model.hasChildren(model.IndexOf(desktop)));
    // The tester itself fetches what it can; each node is asked for once.
    model.fetchMore(model.IndexOf(desktop));
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), desktop->m_id), 1);
    EXPECT_FALSE(model.canFetchMore(model.IndexOf(desktop))) << "one listing at a time";
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), computer->m_id), 1);

    model.MergeListing(*desktop, {Item("b", true), Item("file.txt", false), Item("A", true),
                                  Item("link", true, true)});
    EXPECT_EQ(ChildNames(*desktop),
              (std::vector<std::string>{"A", "b", "My Document", "My Computer"}));
    EXPECT_EQ(desktop->m_children[0]->m_path, "C:\\desk\\A");
    EXPECT_EQ(desktop->m_children[0]->m_widePath, u"C:\\desk\\A");

    // A re-read: "b" went, "c" came; the fixed nodes stay although the listing lacks them.
    model.MergeListing(*desktop, {Item("a", true), Item("c", true)});
    EXPECT_EQ(ChildNames(*desktop),
              (std::vector<std::string>{"A", "c", "My Document", "My Computer"}));
    model.MergeListing(*desktop, {});
    EXPECT_EQ(ChildNames(*desktop), (std::vector<std::string>{"My Document", "My Computer"}));

    EXPECT_EQ(model.FindByPath("c:\\DOCS\\"), desktop->m_children[0].get());
    EXPECT_EQ(model.FindByPath("C:\\nowhere"), nullptr);
    EXPECT_EQ(model.Find(computer->m_id), computer);
}

TEST(FolderTreeModel, DrivesMergeByName) {
    FileTypes types;
    FolderTreeModel model(
        types, [](TreeNode&) {}, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    TreeNode* desktop = model.SetRoot(kImageDesktop, "Desktop", {}, {});
    TreeNode* computer = model.Append(*desktop, kImageMyComputer, "My Computer", {}, {}, true);
    const auto drive = [](const char* name, std::uint32_t type) {
        CDriveItem item;
        item.m_name = name;
        item.m_driveType = type;
        return item;
    };
    model.MergeDrives(*computer, {drive("C:", 3), drive("D:", 5), drive("A:", 2)});
    EXPECT_EQ(ChildNames(*computer), (std::vector<std::string>{"C:", "D:", "A:"}));
    EXPECT_EQ(computer->m_children[1]->m_image, kImageCdRom);
    EXPECT_EQ(computer->m_children[2]->m_image, kImageFloppy);
    TreeNode* c = computer->m_children[0].get();
    model.MergeListing(*c, {Item("x", true)});
    model.MergeDrives(*computer, {drive("C:", 3), drive("E:", 2)});
    EXPECT_EQ(ChildNames(*computer), (std::vector<std::string>{"C:", "E:"}));
    EXPECT_EQ(computer->m_children[0].get(), c) << "a drive still listed keeps its node";
    EXPECT_EQ(ChildNames(*c), std::vector<std::string>{"x"});
    EXPECT_EQ(computer->m_children[1]->m_image, kImageRemovable);
}

TEST(FolderTreeModel, NetworkNodesFetchOnceAndTakeTheirListingWhole) {
    FileTypes types;
    std::vector<int> fetched;
    FolderTreeModel model(
        types, [&](TreeNode& node) { fetched.push_back(node.m_id); }, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    TreeNode* desktop = model.SetRoot(kImageDesktop, "Desktop", {}, {});
    TreeNode* neighbor =
        model.Append(*desktop, kImageNetNeighbor, "Network Neighbor", {}, {}, true);
    EXPECT_TRUE(model.hasChildren(model.IndexOf(neighbor))) << "not listed yet";
    model.fetchMore(model.IndexOf(neighbor));
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), neighbor->m_id), 1);

    model.SetNetChildren(*neighbor, {{kImageServer, "WORKGROUP", "MASTER", {}},
                                     {kImageShare, "files:4455", {}, "\\\\files:4455"}});
    EXPECT_EQ(ChildNames(*neighbor), (std::vector<std::string>{"WORKGROUP", "files:4455"}));
    EXPECT_EQ(neighbor->m_children[0]->m_comment, "MASTER");
    EXPECT_EQ(neighbor->m_children[1]->m_widePath, u"\\\\files:4455");
    TreeNode* computer = neighbor->m_children[1].get();
    model.SetNetChildren(*computer, {});
    EXPECT_FALSE(model.hasChildren(model.IndexOf(computer))) << "listed and empty";
    EXPECT_FALSE(model.canFetchMore(model.IndexOf(computer)));

    // A second listing replaces the first; Forget makes the node ask again.
    model.SetNetChildren(*neighbor, {{kImageServer, "OTHER", {}, {}}});
    EXPECT_EQ(ChildNames(*neighbor), std::vector<std::string>{"OTHER"});
    const auto asked = std::count(fetched.begin(), fetched.end(), neighbor->m_id);
    model.Forget(*neighbor);
    EXPECT_TRUE(neighbor->m_children.empty());
    EXPECT_TRUE(model.hasChildren(model.IndexOf(neighbor)));
    model.fetchMore(model.IndexOf(neighbor));
    EXPECT_GT(std::count(fetched.begin(), fetched.end(), neighbor->m_id), asked);
}

ListRow Row(const std::string& name, bool folder, const std::string& size = "") {
    ListRow row;
    row.m_name = name;
    row.m_isFolder = folder;
    row.m_image = folder ? kImageFolder : kImageFile;
    row.m_sizeText = size;
    return row;
}

std::vector<std::string> RowNames(const FileListModel& model) {
    std::vector<std::string> names;
    for (const ListRow& row : model.Rows())
        names.push_back(row.m_name);
    return names;
}

TEST(FileListModel, SortsFoldersFirstAscendingAndLastDescending) {
    FileTypes types;
    FileListModel model(types, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.Show(ParseColumnLayout("Name(W18),Size(R)(W11),Type(W17) ,Last Write Time(W17)"),
               {Row("b.txt", false, "2 MB"), Row("A.TXT", false, "1,500 KB"), Row("Z", true)});
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Type ");

    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(RowNames(model), (std::vector<std::string>{"Z", "A.TXT", "b.txt"}));
    model.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(RowNames(model), (std::vector<std::string>{"b.txt", "A.TXT", "Z"}));
    model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(RowNames(model), (std::vector<std::string>{"Z", "A.TXT", "b.txt"}));

    // A new listing keeps the order in force.
    model.sort(1, Qt::DescendingOrder);
    model.Show(model.Columns(), {Row("small", false, "1 KB"), Row("big", false, "3 MB")});
    EXPECT_EQ(RowNames(model), (std::vector<std::string>{"big", "small"}));
}

TEST(FileListModel, NetworkRowsShowNameAndCommentAndSortByEither) {
    FileTypes types;
    FileListModel model(types, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto entry = [](const char* name, const char* comment) {
        ListRow row;
        row.m_kind = 'N';
        row.m_image = kImageShareFolder;
        row.m_name = name;
        row.m_comment = comment;
        row.m_isFolder = true;
        return row;
    };
    model.Show(ParseColumnLayout("Name(W18),Comment(W23)"),
               {entry("beta", "a"), entry("Alpha", "c"), entry("gamma", "b")});
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), "a");
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(RowNames(model), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(RowNames(model), (std::vector<std::string>{"beta", "gamma", "Alpha"}));
}

TEST(FileListModel, RenameGoesToTheOwnerAndChangesNothingByItself) {
    FileTypes types;
    FileListModel model(types, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.Show(ParseColumnLayout("Name(W18),Size(R)(W11)"), {Row("old.txt", false)});
    std::vector<std::pair<int, QString>> asked;
    model.SetRenameHandler([&](int row, const QString& text) { asked.emplace_back(row, text); });
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), "new.txt", Qt::EditRole));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].second, "new.txt");
    EXPECT_EQ(model.Row(0).m_name, "old.txt");
    model.RenameRow(0, "new.txt", u"new.txt");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "new.txt");

    const int added = model.AppendRow(Row("", true));
    EXPECT_EQ(added, 1);
    model.RemoveRow(added);
    EXPECT_EQ(model.rowCount(), 1);
}

} // namespace
} // namespace pontix::ui
