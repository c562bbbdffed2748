#pragma once

#include "hosts/transfer_counters.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

// The state that every host object of one instance shares: the last error text, the status of
// the running remote operation, the confirmation answers of the running transfer and the abort
// flag. One object per instance, handed to each host.
namespace pontix {

class HostSharedState {
public:
    // The error text buffer holds this many UTF-16 units, terminator included.
    static constexpr size_t kErrorDescUnits = 758;

    // m_lpwErrorDesc: the text of the last system error (cut to fit the buffer).
    void SetErrorDesc(std::u16string_view text);
    std::u16string ErrorDesc() const;
    void ClearErrorDesc() { SetErrorDesc({}); }

    // Status of the running remote operation (0 done, or the result code).
    std::atomic<int> m_FileOprStatus{0};
    // Set by the progress dialog's Abort and by client programs; cleared when a transfer ends.
    std::atomic<bool> m_abort{false};
    // The person answered "Yes to all" in the running transfer.
    std::atomic<bool> m_yesToAll{false};
    // Cleared when a delete leaves an item in place (a No or an Abort).
    std::atomic<bool> m_allRemoved{true};
    // The last error recorded by a remote operation, 0 for none.
    std::atomic<uint32_t> m_lastRemoteError{0};
    // What the running (or last) copy has done; the copy driver resets it for each copy.
    TransferCounters m_copied;
    // Held around each host operation that client programs or the explorer start: the
    // operations share this state and the client kernel's reply, so one runs at a time.
    std::mutex m_hostCalls;

    // Forgets the answers of the finished transfer.
    void ClearConfirmAnswers() {
        m_yesToAll = false;
        m_allRemoved = true;
    }

private:
    mutable std::mutex m_errorLock;
    std::u16string m_lpwErrorDesc;
};

} // namespace pontix
