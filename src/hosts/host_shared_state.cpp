#include "hosts/host_shared_state.h"

namespace pontix {

void HostSharedState::SetErrorDesc(std::u16string_view text) {
    if (text.size() > kErrorDescUnits - 1) {
        text = text.substr(0, kErrorDescUnits - 1);
        // Never leave half of a surrogate pair at the cut.
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
            text.remove_suffix(1);
    }
    std::lock_guard lock(m_errorLock);
    m_lpwErrorDesc.assign(text);
}

std::u16string HostSharedState::ErrorDesc() const {
    std::lock_guard lock(m_errorLock);
    return m_lpwErrorDesc;
}

} // namespace pontix
