#pragma once

#include "hosts/clipboard_state.h"
#include "hosts/host_shared_state.h"

#include <atomic>
#include <string>

namespace pontix {

class CBaseHost;
class CRemoteHost;
class HostSharedState;
class LanguageTexts;
class Trace;
class UserInteraction;
namespace platform {
class FileSystem;
}

// What the copy driver works with; one set per instance.
struct CopyDriverParts {
    ClipboardState& m_clipboard;
    HostSharedState& m_shared;
    UserInteraction& m_ui;
    LanguageTexts& m_texts;
    const platform::FileSystem& m_files; // this PC's files (target volume checks)
    Trace& m_trace;
};

// Carries out the pending transfer of the clipboard state: checks the selection against
// the target, picks the host operations for the two hosts involved, fills their copy
// contexts and calls them item by item. Runs on the caller's thread.
class CopyDriver {
public:
    CopyDriver(CopyDriverParts parts, CBaseHost& localHost);

    // The remote window's host; null while there is none (the link is down).
    void SetRemoteHost(CRemoteHost* remoteHost) { m_remoteHost.store(remoteHost); }

    // `move` for a cut-and-paste or a same-host drop; `job` for a client program's copy
    // (no progress display, the job copy context for downloads). The error text, empty on
    // success; refusals and failures are also shown to the person.
    std::string CopyTree(bool move, bool job);
    // The end of the explorer's paste or drop: the progress display that CopyTree started
    // (and left open for the caller) closes.
    void EndProgress();

    // What the last CopyTree copied: folders in place, files that arrived and their bytes.
    const TransferCounters& Copied() const { return m_parts.m_shared.m_copied; }

private:
    std::string Refuse(const std::string& text);
    std::string CopyLocalToLocal(const PendingTransfer& pending, const std::string& sourceParent,
                                 const std::string& target, bool move);
    std::string Upload(CRemoteHost& remote, const PendingTransfer& pending,
                       const std::u16string& sourceParent, const std::u16string& target, bool move);
    std::string Download(CRemoteHost& remote, const PendingTransfer& pending,
                         const std::u16string& sourceParent, const std::u16string& target,
                         bool move, bool job);
    // False (traced) for a selected folder of this PC that is a link: it is not followed (a
    // selected link of the other PC is known by its listed attributes).
    bool TakesLocalFolder(const std::u16string& folder);
    void Finish();

    CopyDriverParts m_parts;
    CBaseHost& m_localHost;
    std::atomic<CRemoteHost*> m_remoteHost{nullptr};
};

} // namespace pontix
