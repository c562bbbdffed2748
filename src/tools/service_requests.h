#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The request texts pontixctl sends to the service pipe. Paths are in the Windows form
// ("C:\dir\name"); each travels as UTF-8 text and as the hex form of its UTF-16 text.
namespace pontix::tools {

// A request that is only its command: "<ZEVMSG><NP_Cmd>name</NP_Cmd></ZEVMSG>".
std::string CommandRequest(const std::string& command);

// A command on one path of the other PC: TG (the path) and TF (its hex UTF-16 form).
std::string PathRequest(const std::string& command, const std::string& path);

// Renaming on the other PC: TJ and TK, the hex UTF-16 forms of the old and the new path.
std::string RenameRequest(const std::string& oldPath, const std::string& newPath);

// What a copy record says about its item. Times are local FILETIMEs, as listings give them.
struct ItemProperties {
    uint32_t attributes = 0;
    uint64_t size = 0;
    uint64_t creation = 0;
    uint64_t lastAccess = 0;
    uint64_t lastWrite = 0;
};

// The item's properties as the ZEVMSG text of a record's TL.
std::string PropertiesText(const ItemProperties& properties);

struct CopyItem {
    std::string path; // full path on the source PC
    ItemProperties properties;
};

enum class CopyDirection { Upload, Download };

struct CopyJob {
    CopyDirection direction = CopyDirection::Upload;
    std::vector<CopyItem> items;
    std::string destination; // the folder the items go into, on the other side
    std::string noticePipe;  // the client's pipe for the job's notices
    std::string sessionId;   // echoed in the finish notice
};

// The asynchronous copy request (upload or download). Each item is one Line record in
// T8: uploads carry the item in T9/TB and the destination in TA/TC, downloads the other
// way round. The job asks for progress notices (TK4 "N", NP_ISCP "N").
std::string CopyRequest(const CopyJob& job);

} // namespace pontix::tools
