#pragma once

#include "hosts/clipboard_state.h"

#include <string>
#include <vector>

namespace pontix {

class CBaseHost;
class HostSharedState;
class LanguageTexts;
class Trace;
class UserInteraction;

// What the delete driver works with; one set per instance.
struct DeleteDriverParts {
    ClipboardState& m_clipboard;
    HostSharedState& m_shared;
    UserInteraction& m_ui;
    LanguageTexts& m_texts;
    Trace& m_trace;
};

// The Delete command: deletes the selected items with the host of the view they were
// selected in, stopping at the first error. Runs on the caller's thread.
class DeleteDriver {
public:
    DeleteDriver(DeleteDriverParts parts, CBaseHost& localHost);

    // `viewHost` is the host of the view; `remoteTree` tells that the view is the remote
    // tree. The error text, empty when every item went (or was kept by the person's No).
    std::string DeleteSelection(const std::vector<CSelItem>& items, CBaseHost& viewHost,
                                bool remoteTree);

private:
    DeleteDriverParts m_parts;
    CBaseHost& m_localHost;
};

} // namespace pontix
