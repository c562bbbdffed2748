#pragma once

#include <cstdint>

namespace pontix {

// The numbered messages that worker threads send to the main thread's mailbox. The numbers
// are the ones the suite has always used.
namespace frame_message {
inline constexpr std::uint32_t kClose = 0x0010;           // WM_CLOSE: end the program
inline constexpr std::uint32_t kShowWindow = 0x0018;      // wParam 1 show / 0 hide the window
inline constexpr std::uint32_t kTransferIndicator = 1025; // wParam 32791, lParam 0 idle / 1 busy
inline constexpr std::uint32_t kLoggedIn = 4025;          // the other PC answered our login
inline constexpr std::uint32_t kRemoteListChanged = 4026; // logout or new remote drive list
inline constexpr std::uint32_t kDeviceCheck = 4027;       // look at the bridge again
inline constexpr std::uint32_t kLinkEvent = 4029;         // wParam: link event code
inline constexpr std::uint32_t kReloadModules = 4037;     // unload and load every module again
inline constexpr std::uint32_t kTransferIndicatorLamp = 32791;
} // namespace frame_message

} // namespace pontix
