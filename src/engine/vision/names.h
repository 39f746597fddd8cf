// File names as the game's scripts write them, resolved on this file system, and the process-wide
// caches of what was decoded from those files.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/vision/match.h"

namespace orvane::vision {

// Resolves `name` under `folder` as Windows would: runs of '\' or '/' separate folders, letter case
// is ignored (ASCII letters), trailing dots and blanks of each part are dropped. "." parts are
// skipped; ".." parts are refused. Returns the existing regular file's path, or "" when the name is
// empty, refused or names no file.
std::string ResolveName(const std::string& folder, std::string_view name);

// Where a picture saved for `name` must go so that ResolveName(folder, name) finds it: each folder
// of the name that exists (in any letter case) is taken as it is, the others are created with the
// name's spelling, and the file is the existing one for the name or a new one spelt as the name is.
// Refused ("" with the reason): an empty name, a ".." part, an absolute name (leading separator or
// drive letter), and anything that would lead outside `folder` (a link among its folders).
std::string PlaceForName(const std::string& folder, std::string_view name, std::string& reason);

// The decoded template for `name` under `folder`, shared by every caller in the process; null when
// the name is empty, missing or not a picture we read. The first time a name is missing or refused
// it is logged. A file's identity (size, modification time, inode) is checked again at most every
// kRecheckMs per name, so searches do not touch the file system; a changed file is decoded again.
std::shared_ptr<const Template> GetTemplate(const std::string& folder, std::string_view name);

inline constexpr int kRecheckMs = 500;
// Changes that interval (tests use 0 to see a changed file at once).
void SetRecheckInterval(int ms);
int RecheckInterval();

// Drops every cached template and dictionary (tests).
void ClearVisionCaches();

}  // namespace orvane::vision
