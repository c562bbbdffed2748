#pragma once

// The main frame's command ids and the numbered texts of its window, as the suite has always
// numbered them (menu items, toolbar buttons and their status texts share the number).

namespace pontix::ui::command {

inline constexpr int kOpenRemote = 32772;
inline constexpr int kOpenLocal = 32773;
inline constexpr int kCopy = 32774;
inline constexpr int kPaste = 32775;
inline constexpr int kDelete = 32776;
inline constexpr int kRefresh = 32777;
inline constexpr int kCut = 32778;
inline constexpr int kRename = 32782;
inline constexpr int kMakeDirectory = 32783;
inline constexpr int kLampRemoteFull = 32784;
inline constexpr int kLampRemoteHigh = 32785;
inline constexpr int kLampLocalFull = 32786;
inline constexpr int kLampLocalHigh = 32787;
inline constexpr int kLampReadOnly = 32788;
inline constexpr int kSetup = 32790;
inline constexpr int kLampTransfer = 32791;
inline constexpr int kOpen = 32793;
inline constexpr int kLargeIcons = 32801;
inline constexpr int kSmallIcons = 32802;
inline constexpr int kList = 32803;
inline constexpr int kDetails = 32804;
inline constexpr int kReserved805 = 32805;
inline constexpr int kReserved806 = 32806;
inline constexpr int kReserved807 = 32807;
inline constexpr int kReserved808 = 32808;
inline constexpr int kNetworkMode = 32809;
inline constexpr int kFirstModule = 32810;
inline constexpr int kLastModule = 32999;
inline constexpr int kCascade = 57650;
inline constexpr int kTile = 57651;
inline constexpr int kSplit = 57653;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kToolbar = 59392;
inline constexpr int kStatusBar = 59393;

} // namespace pontix::ui::command

namespace pontix::ui::text {

inline constexpr unsigned kLocalHost = 61452;
inline constexpr unsigned kRemoteHost = 61453;
inline constexpr unsigned kConfirmDelete = 61465;
inline constexpr unsigned kRemoteOffLine = 61498;
inline constexpr unsigned kSynchronize = 61507;

} // namespace pontix::ui::text
