/*
 * Turns names written in scripts into real paths and decodes template pictures from them.
 * ResolveName and PlaceForName both cut a name with SplitName, then walk it one part at a time
 * through FindEntry, so a lookup and a save choose the same existing entry. GetTemplate passes its
 * folder and name to one process-wide cache whose decoder, DecodeTemplate, reads the bytes with
 * ReadFile and hands them to DecodeBmp. A failure comes back as an empty path, a null template or
 * false, not as an exception of this code's own.
 */
#include "engine/vision/names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/vision/bmp.h"
#include "engine/vision/cache.h"
#include "platform/utf8_path.h"

namespace orvane::vision {
namespace {

// Atomic because one thread may change it while others read it; no other data depends on it, so
// the relaxed load is enough.
std::atomic<int> recheck_ms{kRecheckMs};

// Folds only A to Z, which keeps the length, so sizes are compared first. Bytes of non-ASCII
// letters must be equal as they stand.
bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// stat follows links, so a link to a folder counts as a folder. Anything that is neither a folder
// nor a regular file is never found.
bool Exists(const std::string& path, bool directory) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  return directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// The entry of `dir` equal to `part` ignoring case; the exact spelling first, then the first in
// byte order, so the choice is the same on every run.
std::string FindEntry(const std::string& dir, const std::string& part, bool directory) {
  std::string base = dir.empty() ? "." : dir;
  std::string exact = base + "/" + part;
  // The exact spelling needs one stat and no listing of the folder.
  if (Exists(exact, directory)) return exact;
  DIR* d = opendir(base.c_str());
  if (!d) return "";
  std::vector<std::string> found;
  while (dirent* e = readdir(d)) {
    std::string_view entry = e->d_name;
    if (EqualFolded(entry, part)) found.emplace_back(entry);
  }
  closedir(d);
  // readdir gives entries in no fixed order; sorting is what makes the choice repeatable.
  std::sort(found.begin(), found.end());
  for (const auto& f : found) {
    std::string path = base + "/" + f;
    // The kind is tested for each candidate: if "a.bmp" is wanted as a file and "A.bmp" is a
    // folder, the walk goes on to "a.BMP".
    if (Exists(path, directory)) return path;
  }
  return "";
}

// The parts of a name as the engine reads it: split at "\" and "/", each part's trailing dots and
// blanks dropped, empty parts skipped. False when a part is "..".
bool SplitName(std::string_view name, std::vector<std::string>& parts) {
  std::size_t i = 0;
  while (i < name.size()) {
    std::size_t j = i;
    while (j < name.size() && name[j] != '\\' && name[j] != '/') ++j;
    std::string part(name.substr(i, j - i));
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
    // The uncut piece is tested, because trimming has already turned ".." into an empty part that
    // would be skipped in silence. For "pics\.\ok.bmp. " the parts are "pics" and "ok.bmp".
    if (name.substr(i, j - i) == "..") return false;
    if (!part.empty()) parts.push_back(std::move(part));
    i = j + 1;
  }
  return true;
}

}  // namespace

void SetRecheckInterval(int ms) { recheck_ms = ms; }
int RecheckInterval() { return recheck_ms.load(std::memory_order_relaxed); }

std::string ResolveName(const std::string& folder, std::string_view name) {
  std::vector<std::string> parts;
  if (!SplitName(name, parts) || parts.empty()) return "";
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // Every part but the last must be a folder. `path` takes on the spelling found on disk before
    // the next part is looked up.
    path = FindEntry(path, parts[k], k + 1 < parts.size());
    if (path.empty()) return "";
  }
  return path;
}

std::string PlaceForName(const std::string& folder, std::string_view name, std::string& reason) {
  namespace fs = std::filesystem;
  if (name.empty() || name[0] == '\\' || name[0] == '/' ||
      (name.size() > 1 && name[1] == ':')) {
    reason = name.empty() ? "the name is empty" : "an absolute name is refused";
    return "";
  }
  std::vector<std::string> parts;
  if (!SplitName(name, parts)) {
    reason = "a \"..\" part is refused";
    return "";
  }
  if (parts.empty()) {
    reason = "the name has no file part";
    return "";
  }
  std::error_code error;
  // Links in the root are resolved here so that it can be compared with the resolved paths below;
  // canonical also fails for a folder that does not exist.
  const fs::path root = fs::canonical(platform::Utf8Path(folder), error);
  if (error || !fs::is_directory(root)) {
    reason = folder + " is not a folder";
    return "";
  }
  std::string path = root.string();
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const bool last = k + 1 == parts.size();
    std::string found = FindEntry(path, parts[k], !last);
    if (found.empty()) {
      found = path + "/" + parts[k];
      // create_directory also returns false, without an error, when the folder is already there,
      // so both tests are needed.
      if (!last && !fs::create_directory(platform::Utf8Path(found), error) && error) {
        reason = "cannot create " + found + ": " + error.message();
        return "";
      }
    }
    // Whatever links lie below the folder, what is written stays inside it.
    const fs::path real = fs::weakly_canonical(platform::Utf8Path(found), error);
    // Compares whole path components, not characters: under /pics, /pics/a passes, /pics2/a
    // differs at the first name, and /pics itself has nothing left after the root and is refused.
    const auto [r, p] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (error || r != root.end() || p == real.end()) {
      reason = found + " leads outside " + root.string();
      return "";
    }
    // FindEntry passes over a folder when it wants a file, so `found` may still name an existing
    // folder here.
    if (last && fs::exists(platform::Utf8Path(found)) && !fs::is_regular_file(platform::Utf8Path(found))) {
      reason = found + " is not a file";
      return "";
    }
    path = found;
  }
  return path;
}

FileIdentity IdentityOf(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return {};
#ifdef _WIN32  // the Windows build of the simulated client: whole seconds only
  return {true, uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size), int64_t(st.st_mtime) * 1000000000};
#else
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. Two writes within one
  // second can thus still differ.
  return {true, uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
          int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
#endif
}

bool ReadFile(const std::string& path, std::string& out, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // Tested before the resize, so an oversized file costs no memory; tellg gives -1 on failure. An
  // empty file passes and reads as an empty string.
  if (size < 0 || std::size_t(size) > limit) return false;
  in.seekg(0);
  out.resize(std::size_t(size));
  return bool(in.read(out.data(), size));
}

namespace {

std::shared_ptr<const Template> DecodeTemplate(const std::string& path) {
  std::string bytes;
  if (!ReadFile(path, bytes, std::size_t(64) << 20)) {
    spdlog::error("template {}: cannot read the file or it is larger than 64 MiB", path);
    return nullptr;
  }
  std::string reason;
  auto image = DecodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reason);
  if (!image) {
    spdlog::error("template {} refused: {}; it never matches", path, reason);
    return nullptr;
  }
  return std::make_shared<const Template>(std::move(*image));
}

FileCache<Template>& Templates() {
  // Built at the first call, which the language guarantees happens once even when threads race.
  static FileCache<Template> cache("template", DecodeTemplate);
  return cache;
}

}  // namespace

std::shared_ptr<const Template> GetTemplate(const std::string& folder, std::string_view name) {
  return Templates().Get(folder, name);
}

// Defined in vision.cpp, beside the cache it clears. It must be declared outside the unnamed
// namespace to link to that definition.
void ClearDictionaryCache();

void ClearVisionCaches() {
  Templates().Clear();
  ClearDictionaryCache();
}

}  // namespace orvane::vision
