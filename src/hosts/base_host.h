#pragma once

#include "hosts/copy_context.h"
#include "hosts/host_items.h"
#include "hosts/host_shared_state.h"
#include "hosts/host_texts.h"
#include "hosts/user_interaction.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pontix {

class LanguageTexts;
class Trace;
namespace platform {
class FileSystem;
}

// What every host object of one instance works with.
struct HostServices {
    HostSharedState& m_shared;
    UserInteraction& m_ui;
    LanguageTexts& m_texts;
    const platform::FileSystem& m_files;
    Trace& m_trace;
};

// The host interface: one object per computer, the operations in a fixed order. The base
// implements every operation as doing nothing: an unsupported operation reports success (an
// empty error text) or an empty list. Error texts are empty on success and hold the
// user-readable reason otherwise. Paths are in the Windows form, ANSI (UTF-8) and UTF-16.
class CBaseHost {
public:
    explicit CBaseHost(const HostServices& services);
    virtual ~CBaseHost();
    CBaseHost(const CBaseHost&) = delete;
    CBaseHost& operator=(const CBaseHost&) = delete;

    // 64-bit size of a file on this computer; 0 for a folder or when it cannot be read.
    virtual uint64_t GetFileSize(const std::string& path);
    virtual std::string MakeDirectory(const std::string& path, const std::u16string& widePath);
    // `text` is empty from the explorer.
    virtual std::string CopyMultiFile_Download(const std::string& text,
                                               std::vector<TransferItem>& items, bool job);
    virtual std::string CopyMultiFile_Upload(const std::string& text,
                                             std::vector<TransferItem>& items, bool move);
    virtual std::string RenameW(const std::u16string& oldPath, const std::u16string& newPath);
    virtual std::string Rename(const std::string& oldPath, const std::string& newPath);
    // The disk shares of a computer. `status` is 1 unless a failure was shown (0) or the
    // logon was refused (-1).
    virtual NetList GetShareFolders(const std::string& sharePath, int& status);
    virtual std::vector<CNetItem> GetShareList(const std::string& comment, const std::string& name);
    virtual std::vector<CDriveItem> GetDriveList();
    virtual FileList GetFileList(const std::string& folder, const std::u16string& wideFolder,
                                 bool showErrors);
    virtual std::string CopyChildTree(const std::string& folder, const std::u16string& wideFolder,
                                      bool move, bool job);
    virtual std::string CopyOneFile(const std::string& file, const std::u16string& wideFile,
                                    bool move);
    // `folderMayGo` is cleared when an item is kept, so the folders above it stay.
    virtual std::string DeleteOneFile(const std::string& file, const std::u16string& wideFile,
                                      bool& folderMayGo);
    virtual std::string DeleteChildTree(const std::string& folder, const std::u16string& wideFolder,
                                        bool& folderMayGo);
    virtual std::vector<CNetItem> GetServerList();

    // Removes a folder of this computer that a move emptied; one that still holds something
    // (a file the person kept, a skipped link) stays without an error. The error text
    // otherwise. The base removes it through the file system.
    virtual std::string RemoveEmptiedFolder(const std::u16string& folder);

    // The interactive copy context (windows) and the job context (pipe jobs' downloads).
    CopyContext& Context() { return m_context; }
    CopyContext& JobContext() { return m_jobContext; }
    const CopyContext& Context() const { return m_context; }
    const CopyContext& JobContext() const { return m_jobContext; }

    HostSharedState& Shared() const { return m_services.m_shared; }
    UserInteraction& Interaction() const { return m_services.m_ui; }
    LanguageTexts& Texts() const { return m_services.m_texts; }
    const platform::FileSystem& Files() const { return m_services.m_files; }
    Trace& GetTrace() const { return m_services.m_trace; }
    // Error texts, system texts and language texts (writes m_lpwErrorDesc).
    const HostTexts& ErrorTexts() const { return m_hostTexts; }

    // The abort flag, which also takes in a cancel request of the progress display.
    bool IsAborted() const;

protected:
    // The result of removing an emptied folder: "" when it went or still holds something,
    // the delete failure text (with the last error) otherwise.
    std::string EmptiedFolderResult(const std::u16string& folder, bool removed) const;

    HostServices m_services;
    HostTexts m_hostTexts;

private:
    CopyContext m_jobContext;
    CopyContext m_context;
};

} // namespace pontix
