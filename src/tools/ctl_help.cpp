#include "tools/ctl_help.h"

#include <map>

namespace pontix::tools {

namespace {

const char* const kPathsNote =
    "Paths on the other PC are written with a drive letter, C:\\dir\\name or C:/dir/name\n"
    "(quote backslashes for the shell). Local paths are Linux paths; pontix knows only the\n"
    "folders that are drives in its drive table, so pontixctl maps them to drive letters\n"
    "through the same drives.ini that pontix reads ($PONTIX_HOME/drives.ini, else\n"
    "$XDG_CONFIG_HOME/pontix/drives.ini; without the file C: is /).\n";

const std::map<std::string, std::string>& Texts() {
    static const std::map<std::string, std::string> texts = {
        {"status",
         "Usage: pontixctl [--pipe NAME] status [--wait SECONDS]\n"
         "\n"
         "Shows whether the bridge is connected and whether the pontix on the other PC is on\n"
         "line (with its system), and how many frames the link has read.\n"
         "\n"
         "  --wait SECONDS  wait until the other PC is on line, at most SECONDS (also for\n"
         "                  a pontix that is still starting and has no pipe yet)\n"
         "\n"
         "Exit status: 0 when pontix answered (with --wait: and the other PC is on line).\n"},
        {"heartbeat",
         "Usage: pontixctl [--pipe NAME] heartbeat\n"
         "\n"
         "Asks pontix whether its service is alive. Exit status 0 when it answers so.\n"},
        {"drives", "Usage: pontixctl [--pipe NAME] drives\n"
                   "\n"
                   "Lists the drives of the other PC with their types.\n"},
        {"ls", "Usage: pontixctl [--pipe NAME] ls REMOTE_FOLDER\n"
               "\n"
               "Lists a folder of the other PC, folders first: size (<DIR> for folders), time of\n"
               "the last change and name; then the free space of its drive when known.\n"
               "\n"},
        {"tree",
         "Usage: pontixctl [--pipe NAME] tree REMOTE_FOLDER\n"
         "\n"
         "Lists every file in a folder of the other PC and in all its subfolders, one line\n"
         "each: size and full path.\n"
         "\n"},
        {"put",
         "Usage: pontixctl [--pipe NAME] put [--yes | --no] [--quiet] [--timeout SECONDS]\n"
         "                 LOCAL... REMOTE_FOLDER\n"
         "\n"
         "Copies local files and folders (with everything in them) into a folder of the other\n"
         "PC. Shows a progress line (item, percentage, MB/s) while the copy runs, and asks\n"
         "before it replaces a file that exists on the other PC:\n"
         "  y replace it, n keep it, a replace all, c cancel the copy\n"
         "With no answer to read (end of input) the file is kept.\n"
         "\n"
         "A LOCAL may be a network share that pontix reaches: //server/share/path or\n"
         "smb://server/share/path (the server may carry :port). When the share wants a\n"
         "logon, pontix asks for it here: \"User name for \\\\server\\share: \" and \"Password: "
         "\"\n"
         "(not shown as it is typed on a terminal; else read as the next input lines). A wrong\n"
         "password is asked again; no answer (end of input) cancels the logon and the copy\n"
         "fails.\n"
         "\n"
         "  --yes              replace existing files without asking\n"
         "  --no               keep existing files without asking\n"
         "  --quiet            no progress lines\n"
         "  --timeout SECONDS  cancel the copy when it has not finished by then\n"
         "\n"
         "Ctrl-C cancels the copy (pontix stops it); a second Ctrl-C stops waiting.\n"
         "When pontix sends nothing about the copy for 60 s (no progress, question or\n"
         "message), pontixctl stops waiting and reports it.\n"
         "Exit status: 0 when the copy finished without error, 1 otherwise (pontix's own\n"
         "error text is printed).\n"
         "\n"},
        {"get", "Usage: pontixctl [--pipe NAME] get [--yes | --no] [--quiet] [--timeout SECONDS]\n"
                "                 REMOTE... LOCAL_FOLDER\n"
                "\n"
                "Copies files and folders of the other PC into a local folder. Progress, replace\n"
                "questions, options, Ctrl-C and exit status as for put. LOCAL_FOLDER may be a\n"
                "network share (//server/share/path or smb://server/share/path), with the\n"
                "logon as for put.\n"
                "\n"},
        {"rm", "Usage: pontixctl [--pipe NAME] rm [-r] REMOTE...\n"
               "\n"
               "Deletes files on the other PC; with -r also folders with everything in them.\n"
               "\n"},
        {"mkdir", "Usage: pontixctl [--pipe NAME] mkdir REMOTE_FOLDER...\n"
                  "\n"
                  "Creates folders on the other PC.\n"
                  "\n"},
        {"mv", "Usage: pontixctl [--pipe NAME] mv REMOTE_PATH NEW_PATH_OR_NAME\n"
               "\n"
               "Renames or moves a file or folder on the other PC. A NEW name without a drive\n"
               "letter stays in the same folder.\n"
               "\n"},
        {"mount",
         "Usage: pontixctl [--pipe NAME] mount [--cache-seconds N] [--cache-limit SIZE]\n"
         "                 MOUNTPOINT\n"
         "\n"
         "Shows the drives of the other PC as folders MOUNTPOINT/C, MOUNTPOINT/D, ... that\n"
         "every program of this PC can use, until 'fusermount3 -u MOUNTPOINT' or Ctrl-C.\n"
         "A file is fetched whole when it is opened and read from a cache folder in the\n"
         "runtime folder; a written file is sent whole when it is closed, so the other PC\n"
         "sees it complete or not at all. A close whose sending failed reports an error to\n"
         "the program, and the written copy stays in the cache; the next close sends it.\n"
         "While the other PC is not on line, every operation fails at once (EIO).\n"
         "\n"
         "  --cache-seconds N  how long a folder listing is taken as current (default 2)\n"
         "  --cache-limit SIZE the largest file the mount fetches or writes (default 2G;\n"
         "                     K, M and G are powers of 1024); larger ones fail with EFBIG\n"
         "\n"
         "The cache folder must lie on a drive of this PC's drive table, since pontix\n"
         "copies only between drives (the default C: = / holds it).\n"},
        {"show", "Usage: pontixctl [--pipe NAME] show\n"
                 "\n"
                 "Shows the main window of pontix (a pontix without windows just answers).\n"},
        {"hide", "Usage: pontixctl [--pipe NAME] hide\n"
                 "\n"
                 "Hides the main window of pontix.\n"},
        {"exit", "Usage: pontixctl [--pipe NAME] exit\n"
                 "\n"
                 "Asks pontix to close, as its own menu does. Exit status 0 when the request was\n"
                 "delivered.\n"},
        {"cancel", "Usage: pontixctl [--pipe NAME] cancel\n"
                   "\n"
                   "Stops the file operation that pontix is running (any client's).\n"},
        {"transfers",
         "Usage: pontixctl [--pipe NAME] transfers\n"
         "\n"
         "Prints the summaries of the last copies (newest first): folders and files, amount,\n"
         "rate and time.\n"},
        {"listen",
         "Usage: pontixctl [--pipe NAME] listen [--name PIPE] [--answer TEXT] [--count N]\n"
         "                                     [--timeout SECONDS]\n"
         "\n"
         "Listens on the pipe PIPE (default ZEV_KestruneGoInterCopyNotify, where pontix hands\n"
         "requests that name no pipe) as a client program registered with pontix. A client\n"
         "program on the other PC reaches it with NP_Cmd_Issue_Request_To_Remote: a request\n"
         "whose NP_Up_Notice_NamePipe_Name is \\\\.\\pipe\\PIPE, or that names no pipe, is\n"
         "printed as\n"
         "  request: TEXT\n"
         "and taken (pontix hears Success). Answers that the other PC sends to this PC's\n"
         "requests naming PIPE arrive the same way. Other notices of pontix print as\n"
         "'notice: COMMAND'.\n"
         "\n"
         "  --answer TEXT   answer each request over the U-Channel: NP_Cmd_General_Return_Status\n"
         "                  with T1 Success and NP_Remote_Answer TEXT, addressed to the pipe and\n"
         "                  session id the request named\n"
         "  --count N       end after N requests (default: until interrupted)\n"
         "  --timeout S     give up (exit status 1) when they have not come within S seconds\n"},
        {"raw", "Usage: pontixctl [--pipe NAME] raw [--plain] [--post] TEXT\n"
                "\n"
                "Sends TEXT, a ZEVMSG request such as\n"
                "  '<ZEVMSG><NP_Cmd>NP_Cmd_Check_For_Heartbeat</NP_Cmd></ZEVMSG>'\n"
                "to the service pipe exactly as it is, and prints the reply text (the reply\n"
                "up to its first zero byte) on one line; an empty reply prints an empty line.\n"
                "TEXT '-' reads the request from standard input.\n"
                "\n"
                "  --plain   send with the plain marker instead of the service marker (the\n"
                "            service answers such requests with zeros only)\n"
                "  --post    send without reading a reply\n"
                "\n"
                "Exit status: 0 when the request was delivered (whatever the reply), 1 when\n"
                "the pipe does not exist, stays busy for 25 s or refuses this user.\n"},
    };
    return texts;
}

bool MentionsPaths(const std::string& command) {
    return command == "ls" || command == "tree" || command == "put" || command == "get" ||
           command == "rm" || command == "mkdir" || command == "mv";
}

} // namespace

std::string GeneralHelp() {
    return std::string(
               "Usage: pontixctl [--pipe NAME] COMMAND [ARGUMENTS]\n"
               "\n"
               "Talks to a running pontix through its service pipe: the state of the link,\n"
               "the drives and folders of the other PC, copies in both directions, and file\n"
               "operations on the other PC.\n"
               "\n"
               "Options:\n"
               "  --pipe NAME   the service pipe, a plain name or \\\\.\\pipe\\NAME\n"
               "                (default: ZEV_RAVedozIzez, as pontix uses unless started with\n"
               "                -GS:functPontixPipeName:NAME)\n"
               "  --help        this text; 'pontixctl COMMAND --help' explains one command\n"
               "\n"
               "Commands:\n"
               "  status        the bridge and the other PC: connected, on line\n"
               "  heartbeat     is pontix's service alive?\n"
               "  drives        the drives of the other PC\n"
               "  ls FOLDER     list a folder of the other PC\n"
               "  tree FOLDER   every file below a folder of the other PC\n"
               "  put LOCAL... REMOTE_FOLDER   copy to the other PC\n"
               "  get REMOTE... LOCAL_FOLDER   copy from the other PC\n"
               "  rm [-r] REMOTE...            delete on the other PC\n"
               "  mkdir REMOTE...              create folders on the other PC\n"
               "  mv REMOTE NEW                rename on the other PC\n"
               "  mount FOLDER  the other PC's drives as folders under FOLDER\n"
               "  show, hide    show or hide pontix's window\n"
               "  exit          close pontix\n"
               "  cancel        stop the file operation pontix is running\n"
               "  transfers     summaries of the last copies\n"
               "  raw TEXT      send a ZEVMSG request as it is and print the reply\n"
               "  listen        take the requests of the other PC's client programs\n"
               "\n") +
           kPathsNote +
           "\n"
           "pontixctl talks to the pontix whose runtime folder it shares ($PONTIX_RUNTIME_DIR,\n"
           "else $XDG_RUNTIME_DIR/pontix); give it the same $PONTIX_HOME as well.\n"
           "\n"
           "Exit status: 0 on success; 1 when the request could not be delivered or pontix\n"
           "reports a failure (its error text is printed); 2 for a command line that is not\n"
           "understood.\n";
}

std::string CommandHelp(const std::string& command) {
    const auto found = Texts().find(command);
    if (found == Texts().end())
        return {};
    return found->second + (MentionsPaths(command) ? kPathsNote : "");
}

} // namespace pontix::tools
