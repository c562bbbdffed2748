// QRN001.DLL, the module that comes with Pontix: fetches a folder of the other PC, with
// everything below it, into a folder of this PC, and greets its twin.
//
// Commands (menu items, or "NP_Cmd_Invoke_Dll_Module" with the command text):
//   FetchFolder                      the other PC's ~/PontixShare into ~/PontixReceived
//   FetchFolder|<remote>|<local>     Windows-form folders, e.g. FetchFolder|D:\photos|C:\in
//   SayHello                         a greeting to the twin, answered by it
// Each command ends with its command-end text ("FetchFolderDone", "SayHelloDone").
//
// Between twins ("DynamicLibPacket"): Op List asks for a listing of Folder (empty: the
// twin's share), answered by Op Listing (names as hex of their UTF-8 bytes, sizes) or
// Op ListFailed; Op Hello is answered by Op HelloBack.

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <pontix/module.h>
#include <string>
#include <system_error>
#include <vector>

extern "C" PONTIX_MODULE_EXPORT const char Zev_Dynamic_Lib_Version[] = "1,0,0,0";

namespace {

namespace fs = std::filesystem;

const char kDescription[] =
    "<ModuleDescription><Name>Folder fetch</Name><MenuCollection>"
    "<SubMenu><MenuName>Folder fetch</MenuName>"
    "<MenuItem><Name>Fetch the other PC's PontixShare folder</Name>"
    "<CommandStart>FetchFolder</CommandStart><CommandEnd>FetchFolderDone</CommandEnd>"
    "<MenuCheckFlag>0</MenuCheckFlag><MenuAlwaysEnableFlag>0</MenuAlwaysEnableFlag></MenuItem>"
    "<MenuItem><Name></Name></MenuItem>"
    "<MenuItem><Name>Say hello to the other PC</Name>"
    "<CommandStart>SayHello</CommandStart><CommandEnd>SayHelloDone</CommandEnd>"
    "<MenuCheckFlag>0</MenuCheckFlag><MenuAlwaysEnableFlag>0</MenuAlwaysEnableFlag></MenuItem>"
    "</SubMenu></MenuCollection></ModuleDescription>";

constexpr std::size_t kMaxListedFiles = 100'000;

std::string Tag(const std::string& text, const std::string& tag) {
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    const auto start = text.find(open);
    if (start == std::string::npos)
        return {};
    const auto end = text.find(close, start + open.size());
    if (end == std::string::npos)
        return {};
    return text.substr(start + open.size(), end - start - open.size());
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool FromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const auto value = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        const int high = value(hex[i]), low = value(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

std::string Packet(const std::string& body) {
    return "<ZEVMSG><DynamicLibCmd>DynamicLibPacket</DynamicLibCmd>" + body + "</ZEVMSG>";
}

std::string Command(const std::string& command) {
    return "<ZEVMSG><DynamicLibCmd>" + command + "</DynamicLibCmd></ZEVMSG>";
}

std::string WithBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

class FolderFetch {
public:
    void Input(const std::string& text) {
        const std::string command = Tag(text, "DynamicLibCmd");
        if (command == "HostDriveMap")
            ReadDriveMap(text);
        else if (command == "DynamicLibPacket")
            Packet(text);
        else if (command.rfind("FetchFolder", 0) == 0)
            StartFetch(command);
        else if (command == "SayHello")
            m_output.push_back(::Packet("<Op>Hello</Op><Text>Hello from the other PC</Text>"));
        else if (command == "DownLoadFileZero" || command == "DownLoadFileUnexist" ||
                 command == "DownloadFileException" || command == "DownloadFileException_NonNtfs")
            FileSettled(command != "DownLoadFileZero");
        else if (command == "DownLoadFileComplete")
            Finish();
        else if (command == "RemoteDynamicLibUnexist" || command == "SkarrowRemoteOffline" ||
                 command == "SkarrowQuit")
            Abandon();
    }

    bool Output(std::string& text) {
        if (m_output.empty())
            return false;
        text = m_output.front();
        return true;
    }
    void Taken() { m_output.pop_front(); }

private:
    void ReadDriveMap(const std::string& text) {
        m_drives.clear();
        std::string rest = text;
        for (std::size_t at = rest.find("<Drive>"); at != std::string::npos;
             at = rest.find("<Drive>", at + 1)) {
            const std::string drive = Tag(rest.substr(at), "Drive");
            const std::string letter = Tag(drive, "Letter");
            const std::string folder = Tag(drive, "Folder");
            if (letter.size() == 1 && !folder.empty())
                m_drives[static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])))] =
                    folder;
        }
    }

    // "C:\dir\sub" to the native path through the drive map; empty when unmapped.
    std::string Native(const std::string& windows) const {
        if (windows.size() < 2 || windows[1] != ':')
            return {};
        const auto drive =
            m_drives.find(static_cast<char>(std::toupper(static_cast<unsigned char>(windows[0]))));
        if (drive == m_drives.end())
            return {};
        std::string native = drive->second;
        for (char c : windows.substr(2)) {
            const char next = c == '\\' ? '/' : c;
            if (next == '/' && !native.empty() && native.back() == '/')
                continue;
            native += next;
        }
        // The program refuses ".." above a drive's root; so does this module.
        if (native.find("/../") != std::string::npos || native.ends_with("/.."))
            return {};
        return native;
    }

    // A native path to the Windows form, on the drive whose folder holds it.
    std::string Windows(const std::string& native) const {
        std::string best;
        char bestLetter = 0;
        for (const auto& [letter, folder] : m_drives) {
            std::string root = folder;
            while (root.size() > 1 && root.back() == '/')
                root.pop_back();
            const bool inside = native == root || root == "/" ||
                                (native.rfind(root, 0) == 0 && native[root.size()] == '/');
            if (inside && root.size() > best.size()) {
                best = root;
                bestLetter = letter;
            }
        }
        if (bestLetter == 0)
            return {};
        std::string rest = best == "/" ? native : native.substr(best.size());
        std::string windows(1, bestLetter);
        windows += ':';
        for (char c : rest)
            windows += c == '/' ? '\\' : c;
        if (windows.size() == 2)
            windows += '\\';
        return windows;
    }

    std::string HomeFolder(const char* name) const {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return {};
        return Windows((fs::path(home) / name).string());
    }

    void StartFetch(const std::string& command) {
        if (m_fetching) {
            m_output.push_back(Command("FetchFolderDone"));
            return;
        }
        std::string remote, local;
        const auto bar = command.find('|');
        if (bar != std::string::npos) {
            const auto second = command.find('|', bar + 1);
            if (second == std::string::npos) {
                m_output.push_back(Command("FetchFolderDone"));
                return;
            }
            remote = command.substr(bar + 1, second - bar - 1);
            local = command.substr(second + 1);
        } else {
            local = HomeFolder("PontixReceived");
        }
        if (local.empty() || Native(local).empty()) {
            m_output.push_back(Command("FetchFolderDone"));
            return;
        }
        m_local = WithBackslash(local);
        m_fetching = true;
        m_output.push_back(::Packet("<Op>List</Op><Folder>" + Hex(remote) + "</Folder>"));
    }

    void Packet(const std::string& text) {
        const std::string op = Tag(text, "Op");
        if (op == "Hello") {
            m_output.push_back(::Packet("<Op>HelloBack</Op>"));
        } else if (op == "HelloBack") {
            m_output.push_back(Command("SayHelloDone"));
        } else if (op == "List") {
            AnswerList(text);
        } else if (op == "Listing" && m_fetching) {
            Fetch(text);
        } else if (op == "ListFailed" && m_fetching) {
            Finish();
        }
    }

    void AnswerList(const std::string& text) {
        std::string folder;
        if (!FromHex(Tag(text, "Folder"), folder))
            folder.clear();
        if (folder.empty())
            folder = HomeFolder("PontixShare");
        const std::string native = folder.empty() ? std::string() : Native(folder);
        std::error_code error;
        if (native.empty() || !fs::is_directory(native, error)) {
            m_output.push_back(::Packet("<Op>ListFailed</Op>"));
            return;
        }
        std::string entries;
        std::size_t count = 0;
        fs::recursive_directory_iterator it(native, fs::directory_options::skip_permission_denied,
                                            error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            std::error_code statError;
            if (!it->is_regular_file(statError) || it->is_symlink(statError))
                continue;
            const auto size = it->file_size(statError);
            if (statError)
                continue;
            std::string relative = fs::relative(it->path(), native, statError).string();
            if (statError)
                continue;
            for (char& c : relative)
                if (c == '/')
                    c = '\\';
            entries += "<E><N>" + Hex(relative) + "</N><S>" + std::to_string(size) + "</S></E>";
            if (++count >= kMaxListedFiles)
                break;
        }
        m_output.push_back(::Packet("<Op>Listing</Op><Folder>" + Hex(WithBackslash(folder)) +
                                    "</Folder><Entries>" + entries + "</Entries>"));
    }

    void Fetch(const std::string& text) {
        std::string remote;
        if (!FromHex(Tag(text, "Folder"), remote) || remote.empty()) {
            Finish();
            return;
        }
        const std::string localNative = Native(m_local);
        std::error_code error;
        fs::create_directories(localNative, error);
        std::string lines;
        m_outstanding = 0;
        std::size_t at = 0;
        int fileId = 0;
        while ((at = text.find("<E>", at)) != std::string::npos) {
            const auto end = text.find("</E>", at);
            if (end == std::string::npos)
                break;
            const std::string entry = text.substr(at, end - at);
            at = end;
            std::string name;
            if (!FromHex(Tag(entry, "N"), name) || name.empty() ||
                name.find("..") != std::string::npos || name.find('<') != std::string::npos ||
                name.find('&') != std::string::npos)
                continue;
            // Sub-folders are made here; the files arrive into them.
            const auto cut = name.rfind('\\');
            if (cut != std::string::npos)
                fs::create_directories(Native(m_local + name.substr(0, cut)), error);
            lines += "<Line><FileNameA>" + name + "</FileNameA><FID>" + std::to_string(++fileId) +
                     "</FID><Size>" + Tag(entry, "S") + "</Size></Line>";
            ++m_outstanding;
        }
        if (m_outstanding == 0) {
            Finish();
            return;
        }
        m_output.push_back(
            "<ZEVMSG><DynamicLibCmd>TransferFileFolder</DynamicLibCmd><FGID>" +
            std::to_string(++m_groupId) +
            "</FGID><ExceptionContinue>1</ExceptionContinue><FGrop><Group><SrcPathA>" + remote +
            "</SrcPathA><TrgPathA>" + m_local + "</TrgPathA>" + lines +
            "</Group></FGrop></ZEVMSG>");
    }

    void FileSettled(bool /*failed*/) {
        if (m_fetching && m_outstanding > 0 && --m_outstanding == 0)
            Finish();
    }

    void Finish() {
        if (!m_fetching)
            return;
        m_fetching = false;
        m_outstanding = 0;
        m_output.push_back(Command("FetchFolderDone"));
    }

    void Abandon() { Finish(); }

    std::map<char, std::string> m_drives;
    std::deque<std::string> m_output;
    bool m_fetching = false;
    std::string m_local;
    int m_outstanding = 0;
    int m_groupId = 0;
};

FolderFetch g_module;

} // namespace

extern "C" int Zev_Dynamic_Lib_Query(char* buffer, int* size) {
    const int needed = static_cast<int>(sizeof kDescription);
    if (!buffer || !size || *size < needed) {
        if (size)
            *size = needed;
        return -1;
    }
    std::memcpy(buffer, kDescription, sizeof kDescription);
    return 1;
}

extern "C" int Zev_Dynamic_Lib_IO(char* buffer, int* size, int direction) {
    if (!buffer || !size)
        return -1;
    if (direction == 1) {
        std::string text(buffer, static_cast<std::size_t>(*size > 0 ? *size : 0));
        text.resize(std::strlen(text.c_str()));
        g_module.Input(text);
        return 0;
    }
    std::string text;
    if (!g_module.Output(text))
        return -1;
    const int needed = static_cast<int>(text.size()) + 1;
    if (*size < needed) {
        *size = needed;
        return -1;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *size = static_cast<int>(text.size());
    g_module.Taken();
    return 0;
}
