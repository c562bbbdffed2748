#include "hosts/network_file_store.h"

#include "hosts/network_access.h"
#include "platform/find_files.h"
#include "platform/smb_client.h"
#include "platform/text_encoding.h"
#include "platform/win32_error.h"

namespace pontix {

namespace {

class NetworkWriteFile : public TransferWriteFile {
public:
    explicit NetworkWriteFile(platform::SmbFile file) : m_file(std::move(file)) {}

    bool Write(ByteView data, std::uint32_t& error) override {
        if (data.empty() || m_file.Write(data.data(), data.size()))
            return true;
        error = platform::LastError();
        return false;
    }
    // The server has every byte once a write returned.
    bool Flush(std::uint32_t&) override { return true; }
    bool Close(std::uint32_t& error) override {
        if (m_file.Close())
            return true;
        error = platform::LastError();
        return false;
    }

private:
    platform::SmbFile m_file;
};

bool Done(bool ok, std::uint32_t& error) {
    if (!ok)
        error = platform::LastError();
    return ok;
}

} // namespace

std::optional<std::string> NetworkTransferFileStore::Url(std::u16string_view path, bool& network,
                                                         std::uint32_t& error) const {
    const std::string text = platform::AnsiFromUtf16(path);
    network = IsUncPath(text);
    if (!network)
        return std::nullopt;
    if (!m_client) {
        error = platform::win32::kInvalidName;
        return std::nullopt;
    }
    return platform::SmbClient::UncToSmbUrl(text);
}

std::optional<platform::FileInfo> NetworkTransferFileStore::Info(std::u16string_view path,
                                                                 std::uint32_t& error) {
    bool network = false;
    const auto url = Url(path, network, error);
    if (!network)
        return m_drives.Info(path, error);
    if (!url)
        return std::nullopt;
    auto info = m_client->Stat(*url);
    Done(info.has_value(), error);
    return info;
}

std::optional<std::vector<TransferFileStore::FolderEntry>>
NetworkTransferFileStore::List(std::u16string_view folder, std::u16string_view pattern,
                               std::uint32_t& error) {
    bool network = false;
    const auto url = Url(folder, network, error);
    if (!network)
        return m_drives.List(folder, pattern, error);
    if (!url)
        return std::nullopt;
    auto entries = m_client->List(*url);
    if (!Done(entries.has_value(), error))
        return std::nullopt;
    const std::string wanted = platform::AnsiFromUtf16(pattern);
    std::vector<FolderEntry> list;
    for (const platform::SmbEntry& entry : *entries) {
        if ((entry.type != platform::SmbEntryType::File &&
             entry.type != platform::SmbEntryType::Folder) ||
            !platform::MatchesWildcard(wanted, entry.name))
            continue;
        if (auto info = m_client->Stat(*url + "/" + entry.name))
            list.push_back(FolderEntry{platform::Utf16FromAnsi(entry.name), *info});
    }
    return list;
}

bool NetworkTransferFileStore::ReadAt(std::u16string_view path, std::uint64_t offset,
                                      std::span<std::uint8_t> buffer, std::size_t& done,
                                      platform::FileStamp& stamp, std::uint32_t& error) {
    done = 0;
    bool network = false;
    const auto url = Url(path, network, error);
    if (!network)
        return m_drives.ReadAt(path, offset, buffer, done, stamp, error);
    if (!url)
        return false;
    auto file = m_client->OpenRead(*url);
    if (!Done(file && file->Seek(offset) && file->Read(buffer.data(), buffer.size(), done), error))
        return false;
    // The share tells what the file is now by its name only.
    const auto info = m_client->Stat(*url);
    if (!Done(info.has_value(), error))
        return false;
    stamp = platform::FileStamp{info->size, info->lastWrite};
    return true;
}

std::unique_ptr<TransferWriteFile>
NetworkTransferFileStore::OpenForWriting(std::u16string_view path, WriteMode mode,
                                         std::uint32_t& error) {
    bool network = false;
    const auto url = Url(path, network, error);
    if (!network)
        return m_drives.OpenForWriting(path, mode, error);
    if (!url)
        return nullptr;
    auto file = m_client->OpenWrite(*url, mode == WriteMode::Create
                                              ? platform::SmbClient::WriteMode::CreateNew
                                              : platform::SmbClient::WriteMode::Append);
    if (!Done(file.has_value(), error))
        return nullptr;
    return std::make_unique<NetworkWriteFile>(std::move(*file));
}

bool NetworkTransferFileStore::Replace(std::u16string_view from, std::u16string_view to,
                                       std::uint32_t& error) {
    bool network = false;
    const auto source = Url(from, network, error);
    if (!network)
        return m_drives.Replace(from, to, error);
    bool targetNetwork = false;
    const auto target = Url(to, targetNetwork, error);
    if (!source || !target) {
        error = platform::win32::kNotSameDevice;
        return false;
    }
    return Done(m_client->Rename(*source, *target), error);
}

bool NetworkTransferFileStore::Delete(std::u16string_view path, std::uint32_t& error) {
    bool network = false;
    const auto url = Url(path, network, error);
    if (!network)
        return m_drives.Delete(path, error);
    if (!url)
        return false;
    const auto info = m_client->Stat(*url);
    if (info && (info->attributes & platform::attr::kDirectory))
        return Done(m_client->RemoveFolder(*url), error);
    return Done(m_client->DeleteFile(*url), error);
}

bool NetworkTransferFileStore::MakeFolder(std::u16string_view path, std::uint32_t& error) {
    bool network = false;
    const auto url = Url(path, network, error);
    if (!network)
        return m_drives.MakeFolder(path, error);
    return url && Done(m_client->MakeFolder(*url), error);
}

bool NetworkTransferFileStore::SetAttributes(std::u16string_view path, std::uint32_t attributes,
                                             std::uint32_t& error) {
    bool network = false;
    const auto url = Url(path, network, error);
    if (!network)
        return m_drives.SetAttributes(path, attributes, error);
    // A share keeps the attributes its server gives; a copy leaves them to it.
    return url.has_value();
}

bool NetworkTransferFileStore::SetTimes(std::u16string_view path,
                                        const platform::FileTime* creation,
                                        const platform::FileTime* lastAccess,
                                        const platform::FileTime* lastWrite, std::uint32_t& error) {
    bool network = false;
    const auto url = Url(path, network, error);
    if (!network)
        return m_drives.SetTimes(path, creation, lastAccess, lastWrite, error);
    return url && Done(m_client->SetTimes(*url, lastAccess, lastWrite), error);
}

bool NetworkTransferFileStore::IsRemovable(std::u16string_view path) {
    return !IsUncPath(platform::AnsiFromUtf16(path)) && m_drives.IsRemovable(path);
}

} // namespace pontix
