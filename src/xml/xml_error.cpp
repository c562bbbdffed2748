#include "xml/xml_error.h"

#include <fstream>
#include <utility>

namespace pontix {

namespace {

struct LastError {
    bool succeeded = true;
    std::string text;
};

LastError& ThreadLastError() {
    thread_local LastError record;
    return record;
}

constexpr std::string_view kStarLine = "/***************************************/ \n";

} // namespace

bool XmlLastSucceeded() {
    return ThreadLastError().succeeded;
}

std::string XmlLastErrorText() {
    return ThreadLastError().text;
}

void XmlClearLastError() {
    LastError& record = ThreadLastError();
    record.succeeded = true;
    record.text.clear();
}

void XmlSetLastError(std::string text) {
    LastError& record = ThreadLastError();
    record.succeeded = false;
    record.text = std::move(text);
}

void XmlSetLastErrorText(std::string text) {
    ThreadLastError().text = std::move(text);
}

void XmlErrorLog::AppendEntry(std::string_view text) const {
    std::string entry;
    entry.reserve(text.size() + 2 * kStarLine.size() + 1);
    entry += kStarLine;
    entry += text;
    entry += '\n';
    entry += kStarLine;
    AppendRaw(entry);
}

void XmlErrorLog::AppendRaw(std::string_view text) const {
    if (m_file.empty())
        return;
    try {
        std::ofstream out(m_file, std::ios::binary | std::ios::app);
        if (out)
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
    } catch (...) {
        // The log is a diagnostic aid; losing an entry must not disturb the message code.
    }
}

} // namespace pontix
