#pragma once

#include "platform/file_times.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace pontix {

class HostSharedState;

// One selected item of a pending transfer.
struct CSelItem {
    std::uint32_t m_attributes = 0;
    std::uint64_t m_size = 0;  // 0 for tree items
    std::string m_hostTag;     // of the view the item came from
    std::string m_type = "F";  // "D" folder, "F" file
    std::string m_path;        // full path (ANSI)
    std::u16string m_widePath; // full path (UTF-16)
    int m_viewItem = 0;        // the tree item or list row it came from
    platform::FileTime m_creation = 0;
    platform::FileTime m_lastWrite = 0;
    platform::FileTime m_lastAccess = 0;

    bool IsFolder() const { return m_type == "D"; }
};

// What a pending transfer consists of, as one consistent copy.
struct PendingTransfer {
    bool m_hasSelection = false; // m_pInterSource is set
    std::vector<CSelItem> m_items;
    std::string m_targetHostTag;
    std::string m_targetPath;
    std::u16string m_wideTargetPath;
    std::string m_targetKind; // "D" a folder, "F" another row
    int m_targetTreeItem = 0; // -1: a list's own folder
    std::string m_mode;       // "C" copy, "M" move
};

// The clipboard state of one instance: the pending transfer that a paste, a drop or a
// client program's job fills and the copy driver carries out, with its flags. The views, the
// pipe service's jobs and the copy driver reach it from different threads.
class ClipboardState {
public:
    // m_pInterSource: the selected items.
    void SetSelection(std::vector<CSelItem> items);
    // Deletes the items and empties the target and the mode.
    void ClearSelection();
    void SetTarget(std::string hostTag, std::string path, std::u16string widePath,
                   std::string kind = "D", int treeItem = 0);
    void SetMode(std::string mode);
    std::string Mode() const;
    PendingTransfer Snapshot() const;

    // Forgets the confirmation answers of the finished transfer (kept in `shared`); also
    // clears the several-items flag and sets the all-removed flag.
    void ClearConfirmAnswers(HostSharedState& shared);

    // A transfer holds more than one item or a folder (the confirmation offers "Replace All").
    std::atomic<bool> m_severalItems{false};
    // The copy driver refused the pending transfer.
    std::atomic<bool> m_refused{false};
    // Copy or Cut made a transfer ready to paste.
    std::atomic<bool> m_pasteReady{false};

private:
    mutable std::mutex m_lock;
    PendingTransfer m_pending;
};

} // namespace pontix
