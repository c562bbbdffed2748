// Module names, descriptions, polling back-off and the merged menu.

#include "modules/dyn_menu.h"
#include "modules/module_text.h"
#include "modules/poll_backoff.h"
#include "platform/version.h"

#include <gtest/gtest.h>

namespace pontix::test {
namespace {

TEST(ModuleText, QrnTestLooksAtTheFileNameOnlyInAnyCase) {
    const struct {
        const char* path;
        bool passes;
    } cases[] = {
        {"C:\\mods\\QRN010.DLL", true},
        {"C:\\mods\\qrn012.dll", true},
        {"QrN5", true},
        {"C:\\QRN\\mod010.dll", false},
        {"/opt/qrn/QRX010.DLL", false},
        {"C:\\mods\\QR", false},
        {"/native/QRN011.so", true},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PassesQrnTest(c.path), c.passes) << c.path;
}

TEST(ModuleText, ModuleNumberIsTheFirstRunOfDigitsInTheFileName) {
    const struct {
        const char* path;
        int number;
    } cases[] = {
        {"C:\\v2\\QRN005.DLL", 5},
        {"C:\\a\\QRN012b7.DLL", 12},
        {"QRNX.DLL", 0},
        {"/x9/QRN999.so", 999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModuleNumberFromName(c.path), c.number) << c.path;
}

TEST(ModuleText, ElementContentPassesOverInnerElementsOfTheSameName) {
    const std::string text = "<a>1<a>2</a>3</a><a>4</a>";
    std::size_t end = 0;
    EXPECT_EQ(ElementContent(text, "a", &end), "1<a>2</a>3");
    EXPECT_EQ(text.substr(end), "<a>4</a>");
    EXPECT_EQ(ElementContent("<a>open only", "a"), std::nullopt);
    EXPECT_EQ(ElementContent("</a>", "a"), std::nullopt);
}

TEST(ModuleText, MenuCollectionMustStartBeforeItEnds) {
    EXPECT_EQ(MenuTextOf("x<MenuCollection><SubMenu/></MenuCollection>y"), "<SubMenu/>");
    EXPECT_EQ(MenuTextOf("<MenuCollection></MenuCollection>"), "");
    EXPECT_EQ(MenuTextOf("</MenuCollection><MenuCollection>"), std::nullopt);
    EXPECT_EQ(MenuTextOf("<MenuCollection>"), std::nullopt);
    EXPECT_EQ(MenuTextOf("no menu"), std::nullopt);
}

TEST(ModuleVersion, TextsSplitAtCommasOnly) {
    const struct {
        const char* text;
        platform::VersionQuad version;
    } cases[] = {
        {"1, 2, 3, 4", {1, 2, 3, 4}}, {"1.2.3.4", {0, 0, 0, 0}}, {"2,0", {2, 0, 0, 0}},
        {" 7,x8,9", {7, 0, 9, 0}},    {"", {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ParseVersionQuad(c.text), c.version) << c.text;
    // Compared as one number, the first part highest.
    EXPECT_GT(platform::VersionNumber({2, 0, 0, 0}),
              platform::VersionNumber({1, 65535, 65535, 65535}));
    EXPECT_GT(platform::VersionNumber({1, 2, 3, 5}), platform::VersionNumber({1, 2, 3, 4}));
}

TEST(PollBackoff, BusyPollsEvery5MsIdleBacksOffTo10Then50Then500) {
    PollBackoff backoff;
    EXPECT_EQ(backoff.IntervalMs(), 0u); // the first poll is due at once
    std::vector<std::uint32_t> intervals;
    for (int i = 0; i < 120; ++i) {
        backoff.Record(false);
        intervals.push_back(backoff.IntervalMs());
    }
    EXPECT_EQ(intervals[0], 10u);   // idle count 1
    EXPECT_EQ(intervals[8], 10u);   // 9
    EXPECT_EQ(intervals[9], 50u);   // 10
    EXPECT_EQ(intervals[98], 50u);  // 99
    EXPECT_EQ(intervals[99], 500u); // 100
    EXPECT_EQ(intervals[119], 500u);
    EXPECT_EQ(backoff.IdleCount(), 100u); // stays at 100

    backoff.Record(true); // a text, or more input waiting
    EXPECT_EQ(backoff.IntervalMs(), 5u);
    EXPECT_EQ(backoff.IdleCount(), 0u);
    // A module that answers every poll with an empty text counts as busy every time.
    for (int i = 0; i < 50; ++i)
        backoff.Record(true);
    EXPECT_EQ(backoff.IntervalMs(), 5u);
}

std::string Item(const std::string& name, const std::string& start, const std::string& end,
                 const std::string& flags = "") {
    return "<MenuItem><Name>" + name + "</Name><CommandStart>" + start +
           "</CommandStart><CommandEnd>" + end + "</CommandEnd>" + flags + "</MenuItem>";
}

std::string Sub(const std::string& caption, const std::string& content) {
    return "<SubMenu><MenuName>" + caption + "</MenuName>" + content + "</SubMenu>";
}

TEST(DynamicMenu, ModulesSharingACaptionShareOneSubmenu) {
    DynamicMenu menu;
    menu.AddModuleMenus(Sub("Tools", Item("A", "a", "a-end")), "QRN010.DLL");
    menu.AddModuleMenus(Sub("Tools", Item("B", "b", "b-end")), "QRN011.DLL");
    MenuEntry tree = menu.Snapshot();
    ASSERT_EQ(tree.m_children.size(), 1u);
    EXPECT_EQ(tree.m_caption, "Advance");
    ASSERT_EQ(tree.m_children[0].m_children.size(), 2u);
    EXPECT_EQ(tree.m_children[0].m_children[0].m_commandId, 32810u);
    EXPECT_EQ(tree.m_children[0].m_children[1].m_commandId, 32811u);

    // The submenu belongs to the first module: removing the second leaves its items.
    menu.RemoveModuleMenus("QRN011.DLL");
    EXPECT_EQ(menu.Snapshot().m_children[0].m_children.size(), 2u);
    menu.RemoveModuleMenus("QRN010.DLL");
    EXPECT_TRUE(menu.Empty());
}

TEST(DynamicMenu, ReadingTheSameTextAgainAddsItemsWithNewIdsAndSeparatorsTakeNone) {
    DynamicMenu menu;
    const std::string text =
        Sub("Tools", Item("A", "a", "a-end") + "<MenuItem><Name></Name></MenuItem>" +
                         Sub("Inner", Item("C", "c", "c-end")));
    menu.AddModuleMenus(text, "QRN010.DLL");
    menu.AddModuleMenus(text, "QRN010.DLL");
    const MenuEntry tools = menu.Snapshot().m_children.at(0);
    ASSERT_EQ(tools.m_children.size(), 5u); // A, separator, Inner (merged), A, separator
    EXPECT_EQ(tools.m_children[0].m_commandId, 32810u);
    EXPECT_EQ(tools.m_children[1].m_commandId, 0u);
    EXPECT_TRUE(tools.m_children[2].m_subMenu);
    EXPECT_EQ(tools.m_children[2].m_children.size(), 2u);
    EXPECT_EQ(tools.m_children[3].m_commandId, 32812u);

    const auto command = menu.FindCommand(32811);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->m_commandStart, "c");
    EXPECT_EQ(command->m_moduleName, "QRN010.DLL");
    EXPECT_FALSE(menu.FindCommand(0));
    EXPECT_FALSE(menu.FindCommand(40000));
}

TEST(DynamicMenu, AnElementWithoutEndTagEndsItsLevelKeepingWhatWasRead) {
    DynamicMenu menu;
    menu.AddModuleMenus(Sub("Tools", Item("A", "a", "a-end") + "<MenuItem><Name>B</Name>") +
                            "<Other>x</Other>" + Sub("More", Item("D", "d", "d-end")),
                        "QRN010.DLL");
    const MenuEntry tree = menu.Snapshot();
    ASSERT_EQ(tree.m_children.size(), 2u);
    EXPECT_EQ(tree.m_children[0].m_children.size(), 1u);
    EXPECT_EQ(tree.m_children[1].m_caption, "More");
    menu.AddModuleMenus("no elements at all", "QRN011.DLL");
    EXPECT_EQ(menu.Snapshot().m_children.size(), 2u);
}

TEST(DynamicMenu, EnableStatesFollowLoginPeerModeRunningCommandAndFlags) {
    DynamicMenu menu;
    menu.AddModuleMenus(
        Sub("T", Item("Plain", "p", "pe") +
                     Item("Always", "a", "ae", "<MenuAlwaysEnableFlag>1</MenuAlwaysEnableFlag>") +
                     Item("Never", "n", "ne",
                          "<MenuAlwaysEnableFlag>1</MenuAlwaysEnableFlag>"
                          "<MenuAlwaysDisableFlag>1</MenuAlwaysDisableFlag>")),
        "QRN010.DLL");
    const std::uint32_t plain = 32810, always = 32811, never = 32812;
    const struct {
        MenuConditions conditions;
        bool plain, always, never;
    } cases[] = {
        {{true, 3, 0}, true, true, false},        {{false, 3, 0}, false, true, false},
        {{true, 16, 0}, false, true, false},      {{true, 32, 0}, false, true, false},
        {{true, 3, 0x100A}, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menu.IsEnabled(plain, c.conditions), c.plain);
        EXPECT_EQ(menu.IsEnabled(always, c.conditions), c.always);
        EXPECT_EQ(menu.IsEnabled(never, c.conditions), c.never);
    }
    std::int32_t value = 7;
    EXPECT_FALSE(menu.CheckState(99999, value));
    EXPECT_EQ(value, 0);
}

TEST(DynamicMenu, CommandEndTextFindsTheFirstItemDepthFirst) {
    DynamicMenu menu;
    menu.AddModuleMenus(Sub("T", Sub("Deep", Item("X", "x", "done")) + Item("Y", "y", "done")),
                        "QRN010.DLL");
    EXPECT_EQ(menu.FindByCommandEnd("done"), 32810u);
    EXPECT_EQ(menu.FindByCommandEnd("Deep"), std::nullopt); // submenus are not matched
    EXPECT_TRUE(menu.SetCheck(32811, 1));
    std::int32_t check = 0;
    EXPECT_TRUE(menu.CheckState(32811, check));
    EXPECT_EQ(check, 1);
}

} // namespace
} // namespace pontix::test
