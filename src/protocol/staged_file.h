#pragma once

// Received file data never goes straight into its target. It is written to a hidden
// staging file beside the target and renamed over the target only after the last block,
// so a failed, aborted or cut transfer leaves the old file as it was and no half-written
// file ever carries the target's name.

#include "protocol/transfer_file_store.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pontix {

// The folder part of a Windows path (without the last separator), and the name after it.
std::u16string_view ParentOfPath(std::u16string_view path);
std::u16string_view NameOfPath(std::u16string_view path);

// The staging file of a transfer: ".<name>.<single id>.pxpart" in the target's folder
// (long names are shortened, never splitting a surrogate pair). Nothing when the target
// has no name.
std::optional<std::u16string> StagingPathFor(std::u16string_view target, std::uint32_t singleId);

// Creates a folder and the missing folders above it; 0 or the Windows error.
std::uint32_t CreateFolderChain(TransferFileStore& store, std::u16string_view folder);

// Opens a staging file: `create` starts it afresh (making the target's missing folders once
// when the first attempt finds no folder), otherwise it is opened at its end.
std::unique_ptr<TransferWriteFile> OpenStaging(TransferFileStore& store,
                                               const std::u16string& staging, bool create,
                                               std::uint32_t& error);

// Renames the finished staging file over the target; on failure the staging file is
// deleted and the target stays as it was. 0 or the Windows error.
std::uint32_t CommitStaging(TransferFileStore& store, const std::u16string& staging,
                            std::u16string_view target);

// Deletes a staging file; a file that is not there is no failure.
void DiscardStaging(TransferFileStore& store, const std::u16string& staging);

} // namespace pontix
