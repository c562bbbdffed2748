// A module for the module host's tests, built several times with different behaviour:
//   TEST_QUERY_MODE 0 accepts, 1 refuses (returns 0), 2 asks for a larger buffer first,
//                   3 has no MenuCollection, 4 has the end tag before the start tag
//   TEST_HAS_IO     0 leaves out the IO entry point
//   TEST_VERSION    the exported version text, when defined
// It echoes every input text back as its output. The input "Sleep" makes the next output
// poll stay inside the module until "TestModule_Release" is called (a busy module); the
// input "Silent" makes it answer every poll with an empty text.

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <pontix/module.h>
#include <string>
#include <thread>

#ifndef TEST_QUERY_MODE
#define TEST_QUERY_MODE 0
#endif
#ifndef TEST_HAS_IO
#define TEST_HAS_IO 1
#endif
#ifndef TEST_MENU_NAME
#define TEST_MENU_NAME "Test tools"
#endif

#ifdef TEST_VERSION
extern "C" PONTIX_MODULE_EXPORT const char Zev_Dynamic_Lib_Version[] = TEST_VERSION;
#endif

namespace {

[[maybe_unused]] std::mutex g_lock;
[[maybe_unused]] std::deque<std::string> g_output;
[[maybe_unused]] std::atomic<bool> g_sleepNext{false};
std::atomic<bool> g_released{false};
std::atomic<bool> g_inside{false};
[[maybe_unused]] std::atomic<bool> g_silent{false};

std::string Description() {
    std::string menu = "<SubMenu><MenuName>" TEST_MENU_NAME "</MenuName>"
                       "<MenuItem><Name>Run</Name><CommandStart>RunTest</CommandStart>"
                       "<CommandEnd>RunTestDone</CommandEnd></MenuItem></SubMenu>";
    std::string text;
    if (TEST_QUERY_MODE == 3)
        text = "<Module>" + menu + "</Module>";
    else if (TEST_QUERY_MODE == 4)
        text = "</MenuCollection>" + menu + "<MenuCollection>";
    else
        text = "<Module><MenuCollection>" + menu + "</MenuCollection></Module>";
    if (TEST_QUERY_MODE == 2)
        text += std::string(20'000, ' '); // larger than the first buffer
    return text;
}

} // namespace

extern "C" {

PONTIX_MODULE_EXPORT std::atomic<int> TestModule_QueryCalls{0};
PONTIX_MODULE_EXPORT std::atomic<int> TestModule_Polls{0};

PONTIX_MODULE_EXPORT bool TestModule_Inside() {
    return g_inside.load();
}
PONTIX_MODULE_EXPORT void TestModule_Release() {
    g_released.store(true);
}

int Zev_Dynamic_Lib_Query(char* buffer, int* size) {
    TestModule_QueryCalls.fetch_add(1);
    if (TEST_QUERY_MODE == 1)
        return 0;
    const std::string text = Description();
    if (*size < static_cast<int>(text.size()) + 1) {
        *size = static_cast<int>(text.size()) + 1;
        return -1;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}

#if TEST_HAS_IO
int Zev_Dynamic_Lib_IO(char* buffer, int* size, int direction) {
    if (direction == 1) {
        const std::string text(buffer);
        if (text.find(">Sleep<") != std::string::npos) {
            g_sleepNext.store(true);
            return 0;
        }
        if (text.find(">Silent<") != std::string::npos) {
            g_silent.store(true);
            return 0;
        }
        std::lock_guard lock(g_lock);
        g_output.push_back(text);
        return 0;
    }
    TestModule_Polls.fetch_add(1);
    if (g_sleepNext.exchange(false)) {
        g_inside.store(true);
        while (!g_released.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        g_inside.store(false);
    }
    if (g_silent.load()) {
        buffer[0] = '\0';
        *size = 0;
        return 0;
    }
    std::lock_guard lock(g_lock);
    if (g_output.empty())
        return -1;
    const std::string& text = g_output.front();
    if (*size < static_cast<int>(text.size()) + 1) {
        *size = static_cast<int>(text.size()) + 1;
        return -1;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *size = static_cast<int>(text.size());
    g_output.pop_front();
    return 0;
}
#endif
}
