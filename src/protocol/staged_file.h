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

// A staging file's name: ".<name>.<token>.pxpart" in the target's folder, the token as
// eight hex digits. A long name is cut between two characters so that the staging name
// fits in the 255 bytes of a file name, like any name the target can have. Nothing when the
// target has no name.
std::optional<std::u16string> StagingPathFor(std::u16string_view target, std::uint32_t token);

// Whether a file name (without its folder) is a staging name that StagingPathFor makes:
// a dot, a name, a dot, eight upper-case hex digits and ".pxpart".
bool IsStagingName(std::u16string_view name);

// A token that nobody can foresee, so nobody can lay a file or a link in a staging file's way.
std::uint32_t NewStagingToken();

// Creates a folder and the missing folders above it; 0 or the Windows error.
std::uint32_t CreateFolderChain(TransferFileStore& store, std::u16string_view folder);

// Creates a new staging file for `target` under a fresh token, exclusively and never
// through a link (another token is tried when the name is taken; the target's missing
// folders are made once when the first attempt finds no folder). `staging` gets its path.
std::unique_ptr<TransferWriteFile> CreateStaging(TransferFileStore& store,
                                                 std::u16string_view target,
                                                 std::u16string& staging, std::uint32_t& error);

// Opens an existing staging file at its end, never through a link.
std::unique_ptr<TransferWriteFile>
AppendStaging(TransferFileStore& store, const std::u16string& staging, std::uint32_t& error);

// Renames the finished staging file over the target; on failure the staging file is
// deleted and the target stays as it was. 0 or the Windows error.
std::uint32_t CommitStaging(TransferFileStore& store, const std::u16string& staging,
                            std::u16string_view target);

// Deletes a staging file; a file that is not there is no failure.
void DiscardStaging(TransferFileStore& store, const std::u16string& staging);

} // namespace pontix
