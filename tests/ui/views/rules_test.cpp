// The explorer's rule tables: which selections a command refuses, what the context menus
// enable, where a drag may land and what the drop does, how the file list sorts and how its
// column layouts read.
#include "ui/column_layout.h"
#include "ui/drop_rules.h"
#include "ui/file_list_sort.h"
#include "ui/item_image.h"
#include "ui/selection_rules.h"

#include <gtest/gtest.h>

namespace pontix::ui {
namespace {

TEST(SelectionRules, TreeRefusalsFollowTheNodeImage) {
    struct Case {
        EditCommand m_command;
        int m_image;
        std::optional<std::uint32_t> m_refusal;
    };
    const Case cases[] = {
        {EditCommand::Copy, kImageDesktop, 61481},     {EditCommand::Copy, kImageMyComputer, 61481},
        {EditCommand::Copy, kImageNetNeighbor, 61481}, {EditCommand::Copy, kImageShare, 61481},
        {EditCommand::Copy, kImageFixedDrive, {}},     {EditCommand::Copy, kImageMyDocument, {}},
        {EditCommand::Copy, kImageFolder, {}},         {EditCommand::Cut, kImageFixedDrive, 61482},
        {EditCommand::Cut, kImageMyDocument, 61482},   {EditCommand::Cut, kImageFolder, {}},
        {EditCommand::Cut, kImageMyPictures, {}},      {EditCommand::Delete, kImageCdRom, 61483},
        {EditCommand::Delete, kImageDesktop, 61483},   {EditCommand::Delete, kImageFolder, {}},
        {EditCommand::Paste, kImageMyComputer, 61459}, {EditCommand::Paste, kImageServer, 61459},
        {EditCommand::Paste, kImageDesktop, {}},       {EditCommand::Paste, kImageFixedDrive, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeRefusal(c.m_command, c.m_image), c.m_refusal)
            << "command " << static_cast<int>(c.m_command) << " image " << c.m_image;
}

TEST(SelectionRules, ListRowsOfPicturesAndMusicCanBeNeitherCutNorDeleted) {
    EXPECT_EQ(ListRefusal(EditCommand::Cut, kImageMyPictures), 61482u);
    EXPECT_EQ(ListRefusal(EditCommand::Delete, kImageMyMusic), 61483u);
    EXPECT_EQ(ListRefusal(EditCommand::Copy, kImageMyMusic), std::nullopt);
    EXPECT_EQ(ListRefusal(EditCommand::Delete, kImageFile), std::nullopt);
    EXPECT_EQ(ListRefusal(EditCommand::Paste, kImageMyComputer), 61459u);
}

TEST(SelectionRules, TreeMenuEnablesByNodeKindAndWindow) {
    struct Case {
        int m_image;
        bool m_remote;
        bool m_emptySource;
        bool m_cut, m_copy, m_paste, m_delete, m_refresh;
    };
    const Case cases[] = {
        {kImageFixedDrive, false, false, false, true, true, false, true},
        {kImageFixedDrive, true, false, false, true, true, true, true},
        {kImageMyDocument, false, false, false, true, true, false, true},
        {kImageFolder, false, false, true, true, true, true, true},
        {kImageFolder, true, false, false, true, true, true, true},
        {kImageFolder, false, true, true, true, false, true, true},
        {kImageMyComputer, false, false, true, false, false, false, false},
        {kImageDesktop, true, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        const TreeMenuState state = TreeMenu(c.m_image, c.m_remote, c.m_emptySource);
        EXPECT_EQ(state.m_cut, c.m_cut) << c.m_image << " remote " << c.m_remote;
        EXPECT_EQ(state.m_copy, c.m_copy) << c.m_image << " remote " << c.m_remote;
        EXPECT_EQ(state.m_paste, c.m_paste) << c.m_image << " remote " << c.m_remote;
        EXPECT_EQ(state.m_delete, c.m_delete) << c.m_image << " remote " << c.m_remote;
        EXPECT_EQ(state.m_refresh, c.m_refresh) << c.m_image << " remote " << c.m_remote;
    }
}

TEST(SelectionRules, ListMenuEnablesBySelection) {
    struct Case {
        const char* m_what;
        std::vector<int> m_selected;
        bool m_showsFolder, m_remote, m_pasteReady;
        ListMenuState m_expected;
    };
    const Case cases[] = {
        {"empty space in a folder",
         {},
         true,
         false,
         true,
         {false, false, true, false, false, false, true}},
        {"empty space among drives",
         {},
         false,
         false,
         true,
         {false, false, true, false, false, false, false}},
        {"a drive",
         {kImageFixedDrive},
         false,
         false,
         true,
         {false, false, false, false, false, false, false}},
        {"one file", {kImageFile}, true, false, true, {true, true, true, true, true, true, false}},
        {"one file, nothing to paste",
         {kImageFile},
         true,
         false,
         false,
         {true, true, false, true, true, true, false}},
        {"two files",
         {kImageFile, kImageFile},
         true,
         false,
         true,
         {true, true, true, true, true, false, false}},
        {"a remote folder",
         {kImageFolder},
         true,
         true,
         true,
         {false, true, true, true, false, true, false}},
        {"a remote file",
         {kImageFile},
         true,
         true,
         true,
         {false, true, true, true, true, true, false}},
        {"two special folders",
         {kImageMyDocument, kImageMyMusic},
         true,
         false,
         true,
         {false, true, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const ListMenuState s = ListMenu(c.m_selected, c.m_showsFolder, c.m_remote, c.m_pasteReady);
        const ListMenuState& e = c.m_expected;
        EXPECT_EQ(s.m_cut, e.m_cut) << c.m_what;
        EXPECT_EQ(s.m_copy, e.m_copy) << c.m_what;
        EXPECT_EQ(s.m_paste, e.m_paste) << c.m_what;
        EXPECT_EQ(s.m_delete, e.m_delete) << c.m_what;
        EXPECT_EQ(s.m_open, e.m_open) << c.m_what;
        EXPECT_EQ(s.m_rename, e.m_rename) << c.m_what;
        EXPECT_EQ(s.m_makeDirectoryShown, e.m_makeDirectoryShown) << c.m_what;
    }
}

TEST(DropRules, TargetsAndActions) {
    int localTree = 0, localList = 0, remoteTree = 0, remoteList = 0;
    const DragOrigin fromLocalList{false, PaneKind::List, &localList};
    const DragOrigin fromLocalTree{false, PaneKind::Tree, &localTree};
    const DragOrigin fromRemoteList{true, PaneKind::List, &remoteList};
    const DragOrigin fromRemoteTree{true, PaneKind::Tree, &remoteTree};
    const auto node = [](bool remote, const void* pane, int image) {
        return DropPlace{remote, DropPlaceKind::TreeNode, pane, image, false};
    };
    const auto row = [](bool remote, const void* pane, int image) {
        return DropPlace{remote, DropPlaceKind::ListRow, pane, image, false};
    };
    const auto empty = [](bool remote, const void* pane, bool folder) {
        return DropPlace{remote, DropPlaceKind::ListEmpty, pane, -1, folder};
    };
    const DropDecision no{DropAction::NotATarget, 0};
    const DropDecision move{DropAction::Move, 0};
    const DropDecision copy{DropAction::Copy, 0};
    const DropDecision refused{DropAction::Refused, 61503};
    struct Case {
        const char* m_what;
        DragOrigin m_origin;
        DropPlace m_place;
        DropDecision m_expected;
    };
    const Case cases[] = {
        {"local rows on a local folder node", fromLocalList, node(false, &localTree, kImageFolder),
         move},
        {"local rows on a remote folder node", fromLocalList, node(true, &remoteTree, kImageFolder),
         copy},
        {"local rows on the remote list's empty part", fromLocalList,
         empty(true, &remoteList, true), copy},
        {"local rows on a remote list showing drives", fromLocalList,
         empty(true, &remoteList, false), no},
        {"local rows on a row of their own list", fromLocalList,
         row(false, &localList, kImageFolder), no},
        {"local rows on their own list's empty part", fromLocalList, empty(false, &localList, true),
         no},
        {"a local tree node on the local list's folder row", fromLocalTree,
         row(false, &localList, kImageFolder), move},
        {"a local tree node on a file row", fromLocalTree, row(false, &localList, kImageFile), no},
        {"anything on My Computer", fromLocalList, node(false, &localTree, kImageMyComputer), no},
        {"anything on Network Neighbor", fromLocalTree, node(false, &localTree, kImageNetNeighbor),
         no},
        {"anything on a share", fromLocalTree, node(true, &remoteTree, kImageShare), no},
        {"local rows on the remote Desktop root", fromLocalList,
         node(true, &remoteTree, kImageDesktop), no},
        {"local rows on the local Desktop root", fromRemoteList,
         node(false, &localTree, kImageDesktop), copy},
        {"remote rows on a remote folder", fromRemoteList, node(true, &remoteTree, kImageFolder),
         refused},
        {"a remote node on a remote drive row", fromRemoteTree,
         row(true, &remoteList, kImageFixedDrive), refused},
        {"remote rows on a local special folder row", fromRemoteList,
         row(false, &localList, kImageMyDocument), copy},
        {"remote rows on a local drive node", fromRemoteList,
         node(false, &localTree, kImageFixedDrive), copy},
        {"nothing under the cursor", fromLocalList, DropPlace{}, no},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideDrop(c.m_origin, c.m_place), c.m_expected) << c.m_what;
}

TEST(DropRules, WhatMayBeDragged) {
    EXPECT_FALSE(CanDragTreeNode(kImageDesktop, -1, true));
    EXPECT_FALSE(CanDragTreeNode(kImageFixedDrive, kImageMyComputer, false));
    EXPECT_FALSE(CanDragTreeNode(kImageMyDocument, kImageDesktop, false));
    EXPECT_FALSE(CanDragTreeNode(kImageMyComputer, kImageDesktop, false));
    EXPECT_TRUE(CanDragTreeNode(kImageFolder, kImageFixedDrive, false));
    EXPECT_TRUE(CanDragTreeNode(kImageFolder, kImageMyDocument, false));
    // The entries of the network neighbourhood stay; a folder inside a share may go.
    EXPECT_FALSE(CanDragTreeNode(kImageServer, kImageNetNeighbor, false));
    EXPECT_FALSE(CanDragTreeNode(kImageShare, kImageServer, false));
    EXPECT_FALSE(CanDragTreeNode(kImageShareFolder, kImageShare, false));
    EXPECT_TRUE(CanDragTreeNode(kImageFolder, kImageShareFolder, false));

    EXPECT_TRUE(CanDragListRows({kImageFile, kImageFolder}, true));
    EXPECT_FALSE(CanDragListRows({kImageFile}, false));
    EXPECT_FALSE(CanDragListRows({kImageFile, kImageLinkFolder}, true));
    EXPECT_FALSE(CanDragListRows({kImageMyPictures}, true));
    EXPECT_FALSE(CanDragListRows({}, true));
}

ListRow File(const std::string& name, const std::string& size, const std::string& type = "",
             const std::string& time = "") {
    ListRow row;
    row.m_name = name;
    row.m_sizeText = size;
    row.m_typeText = type;
    row.m_writeTimeText = time;
    return row;
}

ListRow Folder(const std::string& name) {
    ListRow row = File(name, "", "Folder");
    row.m_isFolder = true;
    row.m_image = kImageFolder;
    return row;
}

TEST(FileListSort, SizeTextsReadAsNumbers) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"1,500 KB", 1'500'000},           {"2 MB", 2'000'000},
        {"3 GB", 3'000'000'000},           {"999 B", 999},
        {"1.907 MB", 1'907'000},           {"0.5 KB", 500},
        {"12,345,678 KB", 12'345'678'000}, {"", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(SizeTextValue(text), value) << text;
}

TEST(FileListSort, FoldersLeadAndSizesCompareAsNumbers) {
    struct Case {
        const char* m_what;
        ListRow m_a, m_b;
        int m_column;
        int m_sign; // of CompareRows(a, b)
    };
    const Case cases[] = {
        {"folder Z before file A.TXT by name", Folder("Z"), File("A.TXT", "1 KB"), 0, -1},
        {"A.TXT before b.txt regardless of case", File("A.TXT", "1 KB"), File("b.txt", "1 KB"), 0,
         -1},
        {"1,500 KB before 2 MB", File("x", "1,500 KB"), File("y", "2 MB"), 1, -1},
        {"900 KB before 1,000 KB", File("x", "900 KB"), File("y", "1,000 KB"), 1, -1},
        {"1.431 MB before 1.907 MB", File("x", "1.431 MB"), File("y", "1.907 MB"), 1, -1},
        {"a folder before any file by size", Folder("z"), File("y", "0 KB"), 1, -1},
        {"two folders by name in the size column", Folder("b"), Folder("a"), 1, 1},
        {"folders ahead by type", Folder("z"), File("a", "1 KB", "Apple"), 2, -1},
        {"time column compared as text", File("a", "", "", "2024-01-02 10:00"),
         File("b", "", "", "2023-12-31 10:00"), 3, 1},
    };
    for (const Case& c : cases) {
        const int result = CompareRows(c.m_a, c.m_b, c.m_column);
        EXPECT_EQ((result > 0) - (result < 0), c.m_sign) << c.m_what;
    }
}

TEST(FileListSort, DrivesByNameTypeAndSize) {
    ListRow c, d;
    c.m_kind = d.m_kind = 'D';
    c.m_name = "C:";
    d.m_name = "D:";
    c.m_typeText = d.m_typeText = "Hard Disk";
    c.m_sizeText = "2 GB";
    d.m_sizeText = "500 MB";
    c.m_freeSizeText = "10 MB";
    d.m_freeSizeText = "9 MB";
    EXPECT_LT(CompareRows(c, d, 0), 0);
    EXPECT_LT(CompareRows(c, d, 1), 0) << "equal types fall back to the name";
    EXPECT_GT(CompareRows(c, d, 2), 0);
    EXPECT_GT(CompareRows(c, d, 3), 0);
}

TEST(ColumnLayout, ReadsWidthsAlignmentAndTitles) {
    const auto folder = ParseColumnLayout("Name(W18),Size(R)(W11),Type(W17) ,Last Write Time(W17)");
    ASSERT_EQ(folder.size(), 4u);
    EXPECT_EQ(folder[0].m_title, "Name");
    EXPECT_EQ(folder[0].m_width, 180);
    EXPECT_EQ(folder[1].m_title, "Size");
    EXPECT_TRUE(folder[1].m_rightAligned);
    EXPECT_EQ(folder[1].m_width, 110);
    EXPECT_EQ(folder[2].m_title, "Type ");
    EXPECT_FALSE(folder[2].m_rightAligned);
    EXPECT_EQ(folder[3].m_title, "Last Write Time");

    const auto carried = ParseColumnLayout("A(W5),B,C");
    ASSERT_EQ(carried.size(), 3u);
    EXPECT_EQ(carried[1].m_width, 50) << "a part without a width takes the previous one";
    EXPECT_EQ(carried[2].m_width, 50);
    EXPECT_EQ(ParseColumnLayout("Only")[0].m_width, 0) << "no width at all: sized by its title";
}

} // namespace
} // namespace pontix::ui
