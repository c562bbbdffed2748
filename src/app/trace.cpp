#include "app/trace.h"

#include <cstdarg>
#include <vector>

namespace pontix {

Trace::~Trace() {
    if (m_file)
        std::fclose(m_file);
}

void Trace::SetFile(const std::string& path) {
    std::lock_guard lock(m_lock);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!path.empty())
        m_file = std::fopen(path.c_str(), "a");
}

void Trace::Write(std::string_view line) {
    std::lock_guard lock(m_lock);
    std::FILE* out = m_file ? m_file : stderr;
    std::fwrite(line.data(), 1, line.size(), out);
    if (line.empty() || line.back() != '\n')
        std::fputc('\n', out);
    std::fflush(out);
}

void Trace::Printf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (needed < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(needed) < sizeof small) {
        va_end(again);
        Write(std::string_view(small, static_cast<size_t>(needed)));
        return;
    }
    std::vector<char> big(static_cast<size_t>(needed) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    va_end(again);
    Write(std::string_view(big.data(), static_cast<size_t>(needed)));
}

} // namespace pontix
