#pragma once

// Writing a Pontix module.
//
// A module is a shared object whose file name begins with "QRN" (any case), for example
// QRN010.DLL, registered as the text value "ModulesPath010" under
// HKEY_CURRENT_USER "Software\Pontix\6611\Pontix\AdvanceFunctionModules". The number in the
// value name (10 to 998) is the module's number; its module id is that number + 0x1000.
// The module with the same file name on the other PC is its twin.
//
// Entry points (C linkage, every integer 32-bit signed):
//
//   Zev_Dynamic_Lib_Query(buffer, size)
//     Put the description text, NUL-terminated, into buffer (*size bytes) and return a
//     value above 0. Return -1 with *size set to the size needed when the buffer is too
//     small; it is called once more with a larger buffer. Any other value refuses the load.
//     The description must hold a <MenuCollection> element (it may be empty):
//       <MenuCollection>
//         <SubMenu><MenuName>My tools</MenuName>
//           <MenuItem><Name>Do it</Name><CommandStart>DoIt</CommandStart>
//             <CommandEnd>DoItDone</CommandEnd><MenuCheckFlag>0</MenuCheckFlag>
//             <MenuAlwaysEnableFlag>1</MenuAlwaysEnableFlag></MenuItem>
//         </SubMenu>
//       </MenuCollection>
//     A MenuItem without Name is a separator.
//
//   Zev_Dynamic_Lib_IO(buffer, size, direction)
//     direction 0 (module to program): called every 5 to 500 ms from the module's own
//       thread. Put one text into buffer (*size bytes), set *size to its length and return
//       0 or more; return a negative value when there is nothing to say, or when the buffer
//       is too small (then set *size to the size needed and the call is repeated once).
//     direction 1 (program to module): buffer holds one NUL-terminated text of *size bytes;
//       the result is ignored. Both directions are called from the same thread, one at a
//       time, so a module needs no lock of its own between them.
//
//   const char Zev_Dynamic_Lib_Version[] = "1,2,3,4";   (optional)
//     The module's version; a newer version on the other PC is fetched from there.
//
// Every text is a ZEVMSG message, <ZEVMSG><DynamicLibCmd>command</DynamicLibCmd>...</ZEVMSG>,
// whose elements are found by their tags (values are not unescaped).
//
// Module to program:
//   DynamicLibPacket      anything: the whole text goes to the twin on the other PC
//   TransferFile          FGID, ExceptionContinue, FGrop of Line (SrcA TrgA | SrcW TrgW,
//                         then FID, Size): fetch files from the other PC
//   TransferFileFolder    FGID, ExceptionContinue, FGrop of Group (SrcPathA TrgPathA |
//                         SrcPathW TrgPathW, then Line of FileNameA|FileNameW, FID, Size)
//   DownLoadAbort         cancel this module's transfers (answered DownLoadAbortFinish)
//   SkarrowRemoteDriveList  ask for the other PC's drives
//   SkarrowModifyTimeOut  TimeOutInSecond
//   CallBackREQ           CallBackParam: ask to run a command (answered CallBackStart)
//   CallBackEnd           the running command has ended
//   ReloadAllLibrary      unload and load every module again
//   <a CommandEnd text>   MenuCheckFlag: sets that menu item's check mark; for the
//                         module's own item it also ends the running command
//
// Program to module:
//   <a CommandStart text> the user chose the menu item (or a client program invoked it)
//   CallBackStart, DownLoadAbortFinish, SkarrowRemoteDriveList (DriveListData),
//   SkarrowRemoteOffline, SkarrowQuit,
//   DownLoadFileZero, DownLoadFileUnexist, DownloadFileException,
//   DownloadFileException_NonNtfs, DownLoadFileProgressStatus (MultiID, SingleID, SrcW, TrgW
//   and their counters), DownLoadFileComplete (MultiID: the module's FGID),
//   HostDriveMap          Drive elements of Letter and Folder: the native folder of each
//                         drive letter on this PC (sent once after loading; Linux modules
//                         need it to open the Windows-form paths the program speaks)
//   any text of the twin (DynamicLibPacket), or RemoteDynamicLibUnexist when the other PC
//   has no such module.
//
// Example, a module that only echoes its twin's packets:
//
//   #include <pontix/module.h>
//   #include <cstring>
//   static std::string pending;
//   extern "C" int Zev_Dynamic_Lib_Query(char* b, int* size) {
//       const char text[] = "<MenuCollection></MenuCollection>";
//       if (*size < int(sizeof text)) { *size = sizeof text; return -1; }
//       std::memcpy(b, text, sizeof text);
//       return 1;
//   }
//   extern "C" int Zev_Dynamic_Lib_IO(char* b, int* size, int direction) {
//       if (direction == 1) { pending = b; return 0; }
//       if (pending.empty()) return -1;
//       if (*size <= int(pending.size())) { *size = int(pending.size()) + 1; return -1; }
//       std::memcpy(b, pending.c_str(), pending.size() + 1);
//       *size = int(pending.size());
//       pending.clear();
//       return 0;
//   }

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*ZevDynamicLibQuery)(char* buffer, int* size);
typedef int (*ZevDynamicLibIo)(char* buffer, int* size, int direction);

#define PONTIX_MODULE_QUERY_NAME "Zev_Dynamic_Lib_Query"
#define PONTIX_MODULE_IO_NAME "Zev_Dynamic_Lib_IO"
#define PONTIX_MODULE_VERSION_NAME "Zev_Dynamic_Lib_Version"

#if defined(__GNUC__)
#define PONTIX_MODULE_EXPORT __attribute__((visibility("default")))
#else
#define PONTIX_MODULE_EXPORT
#endif

PONTIX_MODULE_EXPORT int Zev_Dynamic_Lib_Query(char* buffer, int* size);
PONTIX_MODULE_EXPORT int Zev_Dynamic_Lib_IO(char* buffer, int* size, int direction);

#ifdef __cplusplus
}
#endif
