#pragma once

// The command names, tags and values of the service pipe that pontixctl uses.
namespace pontix::tools::vocab {

// Commands sent to pontix.
inline constexpr const char* kHeartbeat = "NP_Cmd_Check_For_Heartbeat";
inline constexpr const char* kConnectionStatus = "NP_Cmd_Check_Connection_Status";
inline constexpr const char* kRemoteOsType = "NP_Cmd_Get_Remote_OS_Type";
inline constexpr const char* kTxRxCount = "Cmd_Get_Tx_Rx_Count";
inline constexpr const char* kTransferSpeedInfo = "NP_Cmd_Get_Transfer_Speed_Info";
inline constexpr const char* kDriveList = "NP_Cmd_Get_Driver_List";
inline constexpr const char* kFileList = "NP_Cmd_Get_File_List";
inline constexpr const char* kFileTreeList = "NP_Cmd_Get_File_Tree_List";
inline constexpr const char* kDeleteFile = "NP_Cmd_Delete_File";
inline constexpr const char* kDeleteFolder = "NP_Cmd_Delete_Folder";
inline constexpr const char* kCreateFolder = "NP_Cmd_Create_Folder";
inline constexpr const char* kRename = "NP_Cmd_Rename";
inline constexpr const char* kShow = "NP_Cmd_Show";
inline constexpr const char* kHide = "NP_Cmd_Hide";
inline constexpr const char* kExit = "NP_Cmd_Exit_Pontix";
inline constexpr const char* kUserCancel = "NP_Cmd_User_Cancel_Operation";
inline constexpr const char* kUploadAsync = "NP_Cmd_Local_To_Remote_Async";
inline constexpr const char* kDownloadAsync = "NP_Cmd_Remote_to_Local_Async";

// Notices pontix sends to a client's pipe.
inline constexpr const char* kUploadFinish = "NP_Cmd_Local_To_Remote_Finish";
inline constexpr const char* kDownloadFinish = "NP_Cmd_Remote_to_Local_Finish";
inline constexpr const char* kProgressNotice = "NP_Cmd_Copy_Progress_Status_Notify";
inline constexpr const char* kConfirmation = "NP_Cmd_Get_Confirmation_For_Copy";
inline constexpr const char* kCancelPoll = "NP_Cmd_Check_For_User_Click_Cancel";
inline constexpr const char* kMessageBox = "NP_Cmd_Show_Message_Box";
inline constexpr const char* kNetworkLogon = "NP_Cmd_Get_Network_Logon";
inline constexpr const char* kRemoteOnline = "NP_Cmd_Remote_Is_Online";
inline constexpr const char* kRemoteOffline = "NP_Cmd_Remote_Is_Offline";
inline constexpr const char* kBadConnection = "NP_Cmd_Notice_Bad_Connection_Status";

inline constexpr const char* kSuccess = "NP_Exe_Result_Success";
inline constexpr const char* kFail = "NP_Exe_Result_Fail";

} // namespace pontix::tools::vocab
