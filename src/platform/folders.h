#pragma once

#include <optional>
#include <string>

// The folders the program keeps its files in. All paths here are native (UTF-8) paths
// without a trailing slash; the layers above turn them into the Windows form through the
// path translator when they show or send them.
namespace pontix::platform {

// $HOME, else the password database's home folder, else "/".
std::string HomeFolder();

// $PONTIX_HOME, else $XDG_CONFIG_HOME/pontix, else ~/.config/pontix. Not created here.
std::string ConfigFolder();

// $PONTIX_RUNTIME_DIR, else $XDG_RUNTIME_DIR/pontix, else /tmp/pontix-<uid>; created with
// mode 0700 when missing. Nothing (last error 5) when the folder exists but is not a real
// folder of this user, since pipes and locks in it must not be reachable by others.
std::optional<std::string> RuntimeFolder();

// A sub-folder of the runtime folder ("pipe", "mutex"), created with mode 0700.
std::optional<std::string> RuntimeSubfolder(const std::string& name);

// $TMPDIR, else /tmp.
std::string TempFolder();

// The running program file (/proc/self/exe) and its folder; empty when unreadable.
std::string ProgramPath();
std::string ProgramFolder();

// Creates a folder and its missing parents; existing folders are fine. The last component
// gets the given mode. False with the last error on failure.
bool CreateFolderPath(const std::string& path, unsigned mode = 0755);

enum class SpecialFolder { Desktop, Documents, Pictures, Music, Videos, Downloads };

// The XDG user folder from user-dirs.dirs ($XDG_CONFIG_HOME, default ~/.config), else the
// usual name under the home folder. With create set the folder is created when missing;
// nothing when that fails.
std::optional<std::string> SpecialFolderPath(SpecialFolder folder, bool create = false);

} // namespace pontix::platform
