#include "platform/dynamic_library.h"
#include "platform/version.h"
#include "platform/win32_error.h"
#include "support/scratch_dir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace pontix::platform {
namespace {

TEST(DynamicLibrary, LoadsLooksUpAndUnloads) {
    auto library = DynamicLibrary::Load("libm.so.6");
    ASSERT_TRUE(library) << DynamicLibrary::LoadError();
    auto* cosine = library->Lookup<double(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library->Symbol("Zev_Dynamic_Lib_Query"), nullptr);
    EXPECT_EQ(LastError(), win32::kProcNotFound);
    library->Unload();
    EXPECT_FALSE(library->IsLoaded());
    EXPECT_EQ(library->Symbol("cos"), nullptr);
    EXPECT_EQ(LastError(), win32::kInvalidHandle);
}

TEST(DynamicLibrary, FailuresSayWhy) {
    test::ScratchDir dir("dl");
    EXPECT_FALSE(DynamicLibrary::Load((dir / "QRN001.DLL").string()));
    EXPECT_EQ(LastError(), win32::kModNotFound);
    EXPECT_FALSE(DynamicLibrary::Load("libpontix-no-such-library.so"));
    EXPECT_EQ(LastError(), win32::kModNotFound);
    std::ofstream(dir / "QRN002.DLL") << "MZ this is no ELF file";
    EXPECT_FALSE(DynamicLibrary::Load((dir / "QRN002.DLL").string()));
    EXPECT_EQ(LastError(), win32::kBadExeFormat);
    EXPECT_FALSE(DynamicLibrary::LoadError().empty());
}

TEST(Version, ProgramVersionIsTheProjectVersion) {
    EXPECT_EQ(ProgramVersion(), (VersionQuad{6, 6, 11, 0}));
}

TEST(Version, ParsingFollowsTheVersionResourceRules) {
    const struct {
        const char* text;
        VersionQuad version;
    } cases[] = {
        {"6, 6, 11, 0", {6, 6, 11, 0}}, {"1,2", {1, 2, 0, 0}},       {"6.6.11.0", {0, 0, 0, 0}},
        {"3, 4b, x, 7", {3, 4, 0, 7}},  {"1,2,3,4,5", {1, 2, 3, 4}}, {"99999,1", {65535, 1, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseVersionQuad(c.text), c.version) << c.text;
    EXPECT_LT(VersionNumber({6, 6, 11, 0}), VersionNumber({6, 7, 0, 0}));
    EXPECT_LT(VersionNumber({1, 65535, 65535, 65535}), VersionNumber({2, 0, 0, 0}));
}

} // namespace
} // namespace pontix::platform
