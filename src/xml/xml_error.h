#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pontix {

// The last-error record of the XML code. It is held per thread: messages are read and
// written on many threads at once, and each thread must see its own outcome.
// Load and LoadFile clear it when they start; every failure stores its text.
bool XmlLastSucceeded();
std::string XmlLastErrorText();

// Used by the XML code itself.
void XmlClearLastError();
void XmlSetLastError(std::string text);
// Stores the text but leaves the success flag as it is ("Loaded XML string is empty").
void XmlSetLastErrorText(std::string text);

// The XML error log, "XMLErrorlog.txt" in the configuration folder. The file is given to
// the XML code by its owner, so the library never has to know where folders live.
// A default-constructed log writes nothing. Writing never fails the caller.
class XmlErrorLog {
public:
    static constexpr const char* kFileName = "XMLErrorlog.txt";

    XmlErrorLog() = default;
    explicit XmlErrorLog(std::filesystem::path file) : m_file(std::move(file)) {}

    // The log in the given configuration folder.
    static XmlErrorLog InFolder(const std::filesystem::path& folder) {
        return XmlErrorLog(folder / kFileName);
    }

    const std::filesystem::path& File() const { return m_file; }
    bool IsEnabled() const { return !m_file.empty(); }

    // One entry: a star line, the text, a star line, each ended by a line feed.
    void AppendEntry(std::string_view text) const;
    // The text exactly as given.
    void AppendRaw(std::string_view text) const;

private:
    std::filesystem::path m_file;
};

} // namespace pontix
