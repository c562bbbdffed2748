// The plain record reader against the message reader: whatever content the plain reader
// accepts must give the same records, value for value, as the tolerant reader of the whole
// message; and cutting a message must never read past it.
#include "xml/line_record_reader.h"
#include "xml/xml_message.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    pontix::SplitLastElement(content, "T8");
    const auto records = pontix::ReadLineRecords(content);
    if (!records)
        return 0;
    pontix::CXMLMsg message;
    message.Load("<ZEVMSG><T1>Y</T1><T8>" + content + "</T8></ZEVMSG>");
    const std::string written = message.GetXML();
    const auto split = pontix::SplitLastElement(written, "T8");
    pontix::CXMLMsg lines;
    if (!message.TakeSubMsg("T8", lines) ||
        lines.GetLineCount() != static_cast<int>(records->size()))
        __builtin_trap();
    lines.ResetLines();
    for (const pontix::LineRecord& record : *records) {
        for (const auto& [name, text] : record.Values())
            if (record.Value(name) != lines.GetValue(name))
                __builtin_trap();
        lines.NextLine();
    }
    // The tree written out again is plain: where it splits (no record names T8 as well),
    // its records read back whole.
    if (split) {
        const auto again = pontix::ReadLineRecords(split->m_content);
        if (!again || again->size() != records->size())
            __builtin_trap();
    }
    return 0;
}
