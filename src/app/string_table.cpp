#include "app/string_table.h"

#include <array>

namespace pontix {

namespace {

constexpr auto kStrings = std::to_array<StringResource>({
    // The status texts of the main frame's commands (after a line break, the tool tip).
    {32772, "", "Open remote host file explorer\nOpen Remote"},
    {32773, "", "Open local host file explorer\nOpen Local"},
    {32784, "", "Remote Full Speed"},
    {32785, "", "Remote High Speed"},
    {32786, "", "Local Full Speed"},
    {32787, "", "Local High Speed"},
    {32788, "", "Local Export as Read Only\nRead Only"},
    {32790, "", "Setup"},
    {32791, "", "Tx/Rx"},
    {61446, "", "Desktop"},
    {61447, "", "My Computer"},
    {61448, "", "Name(W15),Type(W13),Total Size(R)(W13),Free Size(R)(W13)"},
    {61449, "", "Name(W18),Size(R)(W11),Type(W17) ,Last Write Time(W17)"},
    {61450, "", "Folder"},
    {61451, "", "File"},
    {61452, "", "Local Host"},
    {61453, "", "Remote Host"},
    {61454, "", "An item can't be dropped onto itself"},
    {61455, "", "An item can't be dropped onto its parent"},
    {61456, "", "An item can't be dropped onto one of its children"},
    {61457, "", "You can select only one item before proceeding"},
    {61458, "", "You must select one item before proceeding"},
    {61459, "", "Paste is not allowed in here"},
    {61460, "", "Floppy"},
    {61461, "", "Hard Disk"},
    {61462, "", "CD ROM"},
    {61463, "", "Network Disk"},
    {61464, "", "Removable Disk"},
    {61465, "", "Are you sure you want to delete the selection?"},
    {61466, "", "My Document"},
    {61467, "", "System Folder"},
    {61468, "", "is read-only file. Are you sure you want to delete it?"},
    {61469, "",
     "is system file.\r\n\r\nIf you delete it, your computer or program may not function "
     "properly. Are you sure you want to delete it?"},
    {61470, "", "Confirm Delete File"},
    {61471, "IDS_VARDO_MSG_ERR_DELETE_FAIL_REASON", "Delete \"%s\" fail, reason: %s"},
    {61472, "IDS_VARDO_MSG_WRN_CONFIRM_REPLACE_READLONLY_FILE",
     "is read only file. Are you sure you want to replace it?"},
    {61473, "", "Replace All"},
    {61474, "IDS_VARDO_MSG_WRN_CONFIRM_REPLACE_SYSTEM_FILE",
     "is system file.\r\n\r\nIf you replace it, your computer or program may not function "
     "properly. Are you sure you want to replace it?"},
    {61475, "IDS_VARDO_MSG_ERR_COPY_FAIL_REASON", "Copy to \"%s\" fail! \r\nReason: %s"},
    {61476, "IDS_VARDO_COPY_PROCESS_MSG", "Copy \"%s\" in progress..."},
    {61477, "", "Application"},
    {61478, "", "Application Extension"},
    {61479, "", "Network Neighbor"},
    {61480, "", "Name(W18),Comment(W23)"},
    {61481, "", "Selection can not be copied!"},
    {61482, "", "Selection can not be cut!"},
    {61483, "", "Selection can not be deleted!"},
    {61484, "", "Server was no longer existed!"},
    {61485, "IDS_ZEV_MSG_ERR_RESULT_NOT_OK", "Operation fail!"},
    {61486, "IDS_ZEV_MSG_ERR_TARGET_EXISTED", "Target is existed!"},
    {61487, "", "Remote Host is set to Read Only!"},
    {61489, "IDS_VARDO_CRTDIR_PROCESS_MSG", "Create directory \"%s\" in progress..."},
    {61491, "IDS_VARDO_DELDIR_PROCESS_MSG", "Delete directory \"%s\" in progress..."},
    {61492, "", "This action is not supported!"},
    {61493, "IDS_VARDO_MSG_ERR_RENAME_FAIL", "Rename \"%s\" to \"%s\" with error! \r\nReason: %s"},
    {61494, "", "You must specify name!"},
    {61495, "IDS_VARDO_MSG_ERR_MKDIR_FAIL", "Make directory \"%s\" with error! \r\nReason: %s"},
    {61496, "", "Directory is existed!"},
    {61497, "", "Target name is existed!"},
    {61498, "", "Remote application is off-line."},
    {61499, "IDS_VARDO_MSG_WRN_CONFIRM_REPLACE_EXIST_FILE",
     "There is already a file called \"%s\" existed in this directory!\r\nDo you really want "
     "to replace the existing file\r\n\r\nSize: %s Last write time: %s\r\nWith this "
     "file?\r\nSize: %s Last write time: %s"},
    {61500, "IDS_ZEV_MSG_ERR_TARGET_UNEXISTED", "File does not exist or busy!"},
    {61503, "", "Unsupport Operation !!"},
    {61505, "IDS_ZEV_MSG_ERR_OPERATION_USER_ABORT", "User Abort !!"},
    {61507, "", "Synchronize"},
    {61510, "", "Switch as a Router"},
    {61515, "IDS_VARDO_MSG_WRN_DATA_TRANSFER_IS_IN_PROGRESS",
     "The program is transferring files now, attempt to suspend this computer will cause the "
     "file under transferring data lost!"},
    // Texts that only have a key.
    {0, "IDS_VARDO_DELFILE_PROCESS_MSG", "Delete \"%s\" in progress..."},
    {0, "IDS_THE_FILENAME_CONTAINS_ILLEGAL_CHAR",
     "The filename contains illegal characters (such as /\\:*?\"<>|)"},
    // The texts of the progress, replace, network password, setup and network option dialogs,
    // by dialog and control.
    {0, "DIALOG_131_CAPTION", "Progress Information"},
    {0, "DIALOG_131_1007", "Processing, please wait..."},
    {0, "DIALOG_131_1013", "Cancel"},
    {0, "DIALOG_133_CAPTION", "Confirm Replace File"},
    {0, "DIALOG_133_6", "Yes"},
    {0, "DIALOG_133_7", "No"},
    {0, "DIALOG_133_3", "Delete All"},
    {0, "DIALOG_133_2", "Cancel All"},
    {0, "DIALOG_134_CAPTION", "Input Network Password"},
    {0, "DIALOG_134_MESSAGE", "Wrong password or user can not be recognized"},
    {0, "DIALOG_134_1006", "User Name:"},
    {0, "DIALOG_134_1007", "Password:"},
    {0, "DIALOG_134_1", "OK"},
    {0, "DIALOG_134_2", "Cancel"},
    {0, "DIALOG_155_CAPTION", "Arvelle Setup"},
    {0, "DIALOG_155_1010", "Share as Read Only"},
    {0, "DIALOG_155_1", "OK"},
    {0, "DIALOG_155_2", "Cancel"},
    {0, "DIALOG_174_CAPTION", "Network Option"},
    {0, "DIALOG_174_1020", "Switch as a Router"},
    {0, "DIALOG_174_1", "Switch"},
    {0, "DIALOG_174_2", "Cancel"},
});

} // namespace

const StringResource* FindStringResource(std::string_view key) {
    if (key.empty())
        return nullptr;
    for (const auto& entry : kStrings) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

const StringResource* FindStringResource(uint32_t id) {
    if (id == 0)
        return nullptr;
    for (const auto& entry : kStrings) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

} // namespace pontix
