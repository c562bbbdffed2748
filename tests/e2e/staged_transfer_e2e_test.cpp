// How files are staged and sent between two pontix programs, driven with pontixctl: names
// as long as a file name may be.
#include "program_pair.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace pontix::test {
namespace {

class StagedTransferEndToEnd : public ProgramPairTest {
protected:
    StagedTransferEndToEnd() : ProgramPairTest("staged-e2e") {}
};

// The names in a folder.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string Repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Names of 240 and 255 bytes (80 and 85 characters of three bytes) used to fail in both
// directions with "File name too long": the staging name added 17 bytes to them.
TEST_F(StagedTransferEndToEnd, NamesOfUpTo255BytesGoBothWaysWhole) {
    for (const int characters : {80, 85}) {
        SCOPED_TRACE(characters);
        const std::string name = Repeat("\xE6\x97\xA5", characters); // U+65E5
        ASSERT_EQ(name.size(), 3u * characters);
        const std::string content = Pattern(300000, characters);
        const std::string up = "up" + std::to_string(characters);
        const std::string down = "down" + std::to_string(characters);
        WriteFile(m_pcA.c / up / name, content);
        fs::create_directories(m_pcB.c / up);
        fs::create_directories(m_pcA.c / down);

        std::string said;
        ASSERT_EQ(CtlStatus({"put", "--quiet", (m_pcA.c / up / name).string(), "C:\\" + up}, &said),
                  0)
            << said;
        EXPECT_TRUE(ReadAll(m_pcB.c / up / name) == content);
        EXPECT_EQ(Names(m_pcB.c / up), std::set<std::string>{name});

        ASSERT_EQ(
            CtlStatus({"get", "--quiet", "C:\\" + up + "\\" + name, (m_pcA.c / down).string()},
                      &said),
            0)
            << said;
        EXPECT_TRUE(ReadAll(m_pcA.c / down / name) == content);
        EXPECT_EQ(Names(m_pcA.c / down), std::set<std::string>{name});
    }
}

} // namespace
} // namespace pontix::test
