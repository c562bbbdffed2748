#pragma once

// A scratch drive C: for the transfer tests, a store that can be told to fail like a full
// disk, and helpers to make and read files.

#include "platform/drive_table.h"
#include "platform/file_system.h"
#include "protocol/transfer_file_store.h"
#include "scratch_drive_files.h"
#include "support/scratch_dir.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace pontix::test {

// Forwards to the real store; writes can be made to fail once a number of bytes went.
class FaultyStore : public TransferFileStore {
public:
    explicit FaultyStore(TransferFileStore& inner) : m_inner(inner) {}

    // Writes beyond this many bytes (counted over all files) fail with `error`.
    void FailWritesAfter(std::uint64_t bytes, std::uint32_t error = 112) {
        m_budget = bytes;
        m_error = error;
        m_limited = true;
    }
    void FailReplace(std::uint32_t error) { m_replaceError = error; }

    std::optional<platform::FileInfo> Info(std::u16string_view path,
                                           std::uint32_t& error) override {
        return m_inner.Info(path, error);
    }
    std::optional<std::vector<FolderEntry>>
    List(std::u16string_view folder, std::u16string_view pattern, std::uint32_t& error) override {
        return m_inner.List(folder, pattern, error);
    }
    bool ReadAt(std::u16string_view path, std::uint64_t offset, std::span<std::uint8_t> buffer,
                std::size_t& done, platform::FileStamp& stamp, std::uint32_t& error) override {
        return m_inner.ReadAt(path, offset, buffer, done, stamp, error);
    }
    std::unique_ptr<TransferWriteFile> OpenForWriting(std::u16string_view path, WriteMode mode,
                                                      std::uint32_t& error) override;
    bool Replace(std::u16string_view from, std::u16string_view to, std::uint32_t& error) override {
        if (m_replaceError != 0) {
            error = m_replaceError;
            return false;
        }
        return m_inner.Replace(from, to, error);
    }
    bool Delete(std::u16string_view path, std::uint32_t& error) override {
        return m_inner.Delete(path, error);
    }
    bool MakeFolder(std::u16string_view path, std::uint32_t& error) override {
        return m_inner.MakeFolder(path, error);
    }
    bool SetAttributes(std::u16string_view path, std::uint32_t attributes,
                       std::uint32_t& error) override {
        return m_inner.SetAttributes(path, attributes, error);
    }
    bool SetTimes(std::u16string_view path, const platform::FileTime* creation,
                  const platform::FileTime* lastAccess, const platform::FileTime* lastWrite,
                  std::uint32_t& error) override {
        return m_inner.SetTimes(path, creation, lastAccess, lastWrite, error);
    }
    bool IsRemovable(std::u16string_view path) override { return m_inner.IsRemovable(path); }

private:
    friend class FaultyWriteFile;
    TransferFileStore& m_inner;
    bool m_limited = false;
    std::uint64_t m_budget = 0;
    std::uint32_t m_error = 0;
    std::uint32_t m_replaceError = 0;
};

class FaultyWriteFile : public TransferWriteFile {
public:
    FaultyWriteFile(FaultyStore& store, std::unique_ptr<TransferWriteFile> inner)
        : m_store(store), m_inner(std::move(inner)) {}
    bool Write(ByteView data, std::uint32_t& error) override {
        if (m_store.m_limited) {
            if (data.size() > m_store.m_budget) {
                // Write what fits, as a full disk does, then fail.
                std::uint32_t ignored = 0;
                m_inner->Write(data.first(static_cast<std::size_t>(m_store.m_budget)), ignored);
                m_store.m_budget = 0;
                error = m_store.m_error;
                return false;
            }
            m_store.m_budget -= data.size();
        }
        return m_inner->Write(data, error);
    }
    bool Flush(std::uint32_t& error) override { return m_inner->Flush(error); }
    bool Close(std::uint32_t& error) override { return m_inner->Close(error); }

private:
    FaultyStore& m_store;
    std::unique_ptr<TransferWriteFile> m_inner;
};

inline std::unique_ptr<TransferWriteFile>
FaultyStore::OpenForWriting(std::u16string_view path, WriteMode mode, std::uint32_t& error) {
    auto inner = m_inner.OpenForWriting(path, mode, error);
    if (!inner)
        return nullptr;
    return std::make_unique<FaultyWriteFile>(*this, std::move(inner));
}

// Drive C: is a scratch folder.
class ScratchDrive : public ScratchDriveFiles {
public:
    ScratchDrive() : ScratchDriveFiles("drive"), m_config("config") {
        std::ofstream(m_config.path() / "drives.ini") << "C = " << RootPath().string() << "\n";
        m_drives = std::make_unique<platform::DriveTable>(m_config.path().string());
        m_files = std::make_unique<platform::FileSystem>(*m_drives);
        m_store = std::make_unique<PlatformTransferFileStore>(*m_files);
    }

    TransferFileStore& Store() { return *m_store; }

private:
    ScratchDir m_config;
    std::unique_ptr<platform::DriveTable> m_drives;
    std::unique_ptr<platform::FileSystem> m_files;
    std::unique_ptr<PlatformTransferFileStore> m_store;
};

} // namespace pontix::test
