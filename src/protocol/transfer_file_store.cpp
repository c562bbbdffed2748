#include "protocol/transfer_file_store.h"

#include "platform/drive_table.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/win32_error.h"

namespace pontix {

namespace {

class PlatformWriteFile : public TransferWriteFile {
public:
    explicit PlatformWriteFile(platform::File file) : m_file(std::move(file)) {}

    bool Write(ByteView data, std::uint32_t& error) override {
        if (data.empty())
            return true;
        std::size_t done = 0;
        if (m_file.Write(data.data(), data.size(), done))
            return true;
        error = platform::LastError();
        return false;
    }
    bool Flush(std::uint32_t& error) override {
        if (m_file.Flush())
            return true;
        error = platform::LastError();
        return false;
    }
    bool Close(std::uint32_t& error) override {
        if (!m_file.IsOpen() || m_file.Close())
            return true;
        error = platform::LastError();
        return false;
    }

private:
    platform::File m_file;
};

// The result of a platform call, with its last error on failure.
bool Done(bool ok, std::uint32_t& error) {
    if (!ok)
        error = platform::LastError();
    return ok;
}

} // namespace

std::optional<platform::FileInfo> PlatformTransferFileStore::Info(std::u16string_view path,
                                                                  std::uint32_t& error) {
    auto info = m_files.GetInfo(path);
    Done(info.has_value(), error);
    return info;
}

std::optional<std::vector<TransferFileStore::FolderEntry>>
PlatformTransferFileStore::List(std::u16string_view folder, std::u16string_view pattern,
                                std::uint32_t& error) {
    std::u16string query(folder);
    query += u'\\';
    query += pattern;
    auto find = m_files.FindFirst(query);
    if (!find) {
        if (platform::LastError() == platform::win32::kFileNotFound)
            return std::vector<FolderEntry>{}; // nothing matches
        Done(false, error);
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    platform::FindData data;
    while (find->Next(data))
        entries.push_back({data.WideName(), data.info});
    return entries;
}

bool PlatformTransferFileStore::ReadAt(std::u16string_view path, std::uint64_t offset,
                                       std::span<std::uint8_t> buffer, std::size_t& done,
                                       platform::FileStamp& stamp, std::uint32_t& error) {
    done = 0;
    auto file = m_files.OpenFile(path, platform::FileAccess::Read,
                                 platform::CreateDisposition::OpenExisting);
    if (!file || !file->Seek(static_cast<std::int64_t>(offset), platform::SeekOrigin::Begin))
        return Done(false, error);
    while (done < buffer.size()) {
        std::size_t got = 0;
        if (!file->Read(buffer.data() + done, buffer.size() - done, got))
            return Done(false, error);
        if (got == 0)
            break;
        done += got;
    }
    const auto seen = file->Stamp();
    if (!seen)
        return Done(false, error);
    stamp = *seen;
    return true;
}

std::unique_ptr<TransferWriteFile>
PlatformTransferFileStore::OpenForWriting(std::u16string_view path, WriteMode mode,
                                          std::uint32_t& error) {
    const auto disposition = mode == WriteMode::Create ? platform::CreateDisposition::CreateNew
                                                       : platform::CreateDisposition::OpenExisting;
    auto file = m_files.OpenFile(path, platform::FileAccess::Write, disposition,
                                 platform::file_flags::kNoFollow);
    if (!file || (mode == WriteMode::Append && !file->Seek(0, platform::SeekOrigin::End))) {
        Done(false, error);
        return nullptr;
    }
    return std::make_unique<PlatformWriteFile>(std::move(*file));
}

bool PlatformTransferFileStore::Replace(std::u16string_view from, std::u16string_view to,
                                        std::uint32_t& error) {
    return Done(m_files.Move(from, to, true), error);
}

bool PlatformTransferFileStore::Delete(std::u16string_view path, std::uint32_t& error) {
    return Done(m_files.DeleteFile(path), error);
}

bool PlatformTransferFileStore::MakeFolder(std::u16string_view path, std::uint32_t& error) {
    return Done(m_files.CreateFolder(path), error);
}

bool PlatformTransferFileStore::SetAttributes(std::u16string_view path, std::uint32_t attributes,
                                              std::uint32_t& error) {
    return Done(m_files.SetAttributes(path, attributes), error);
}

bool PlatformTransferFileStore::SetTimes(std::u16string_view path,
                                         const platform::FileTime* creation,
                                         const platform::FileTime* lastAccess,
                                         const platform::FileTime* lastWrite,
                                         std::uint32_t& error) {
    return Done(m_files.SetTimes(path, creation, lastAccess, lastWrite), error);
}

bool PlatformTransferFileStore::IsRemovable(std::u16string_view path) {
    if (path.size() < 2 || path[1] != u':' || path[0] > 0x7F)
        return false;
    char letter = static_cast<char>(path[0]);
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    return m_files.Paths().Drives().TypeOf(letter) == platform::DriveType::Removable;
}

} // namespace pontix
