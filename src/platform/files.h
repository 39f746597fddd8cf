// Whole files read and replaced with the care the settings files need.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::platform {

enum class FileRead { Read, Missing, Unreadable };

// Reads the whole file into `bytes`. Missing when there is no such file; Unreadable for anything
// else that keeps it from being read (no permission, a folder where the file should be, an I/O
// error).
FileRead ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

// Writes beside the target and renames over it, so a crash leaves the old file or the new one,
// never half of one. The temporary is a new file of our own (never a planted one); the file keeps
// its mode (on Windows its attributes and access rights); a link is followed and the file it names
// is replaced (the link stays); a file without write permission (on Windows: read-only), or
// anything but a plain file, is refused. On failure returns false with the reason in `error`.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error);

}  // namespace orvane::platform
