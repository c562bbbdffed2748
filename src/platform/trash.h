#pragma once

#include <optional>
#include <string>

// The recycle bin: the freedesktop.org Trash. A file or folder on the file system of the
// home trash ($XDG_DATA_HOME/Trash, default ~/.local/share/Trash) goes there; one on another
// file system goes to that file system's "$top/.Trash/$uid" (when it is a proper sticky
// folder) or "$top/.Trash-$uid". The ".trashinfo" record is written before the move, so a
// name is never taken twice, and removed again when the move fails.
namespace pontix::platform {

std::string HomeTrashFolder();

// Moves a native path to the trash; false with the last error (2/3 when it is missing).
// The trash folder used is returned through trashFolder when given. A link goes itself.
bool MoveToTrash(const std::string& nativePath, std::string* trashFolder = nullptr);

enum class TrashOutcome { Trashed, Deleted };

// As MoveToTrash, but where no trash folder can be made for the path's volume (a home
// trash that cannot be created on that volume, or neither volume trash on another), the
// path is deleted for good instead, a folder with all it holds; links are removed, never
// followed. Nothing with the last error when neither was done.
std::optional<TrashOutcome> MoveToTrashOrDelete(const std::string& nativePath,
                                                std::string* trashFolder = nullptr);

} // namespace pontix::platform
