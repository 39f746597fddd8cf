// Process-wide cache of files decoded once and shared: one entry per (folder, name) as callers
// spell it, checked against the file system at most every kRecheckMs.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include <spdlog/spdlog.h>

#include "engine/vision/names.h"

namespace orvane::vision {

struct FileIdentity {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& path);
// Reads a whole file of at most `limit` bytes.
bool ReadFile(const std::string& path, std::string& out, std::size_t limit);

template <typename T>
class FileCache {
 public:
  using Decoder = std::shared_ptr<const T> (*)(const std::string& path);
  FileCache(const char* what, Decoder decode) : what_(what), decode_(decode) {}

  std::shared_ptr<const T> Get(const std::string& folder, std::string_view name) {
    if (name.find_first_not_of("\\/. ") == std::string_view::npos) return nullptr;  // empty name
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    // The key is built on the stack where it fits: a search looks up every name of its list, and
    // a look-up allocates nothing.
    char buffer[512];
    std::string long_key;
    std::string_view key;
    const std::size_t size = folder.size() + 1 + name.size();
    if (size <= sizeof buffer) {
      std::memcpy(buffer, folder.data(), folder.size());
      buffer[folder.size()] = '\0';
      std::memcpy(buffer + folder.size() + 1, name.data(), name.size());
      key = std::string_view(buffer, size);
    } else {
      long_key.append(folder).append(1, '\0').append(name);
      key = long_key;
    }
    {
      std::shared_lock lock(mutex_);
      auto it = entries_.find(key);
      if (it != entries_.end() && now - it->second.checked < RecheckInterval()) return it->second.value;
    }
    std::unique_lock lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) it = entries_.emplace(std::string(key), Entry{}).first;
    Entry& e = it->second;
    if (e.checked != kNever && now - e.checked < RecheckInterval()) return e.value;
    std::string path = ResolveName(folder, name);
    FileIdentity id = IdentityOf(path);
    if (!id.exists) {
      if (!e.logged_missing)
        spdlog::warn("{} \"{}\" not found under \"{}\"; it never matches", what_, name, folder);
      e = Entry{};
      e.logged_missing = true;
    } else if (id != e.identity || path != e.path) {
      // Other spellings of the same file share one decoded copy.
      Decoded& d = decoded_[path];
      if (d.identity != id || !d.decoded) {
        d.value = decode_(path);
        d.identity = id;
        d.decoded = true;
      }
      e.value = d.value;
      e.identity = id;
      e.path = path;
      e.logged_missing = false;
    }
    e.checked = now;
    return e.value;
  }

  void Clear() {
    std::unique_lock lock(mutex_);
    entries_.clear();
    decoded_.clear();
  }

 private:
  static constexpr int64_t kNever = INT64_MIN / 2;
  struct Entry {
    std::shared_ptr<const T> value;
    std::string path;
    FileIdentity identity;
    int64_t checked = kNever;
    bool logged_missing = false;
  };
  struct Decoded {
    std::shared_ptr<const T> value;
    FileIdentity identity;
    bool decoded = false;
  };
  const char* what_;
  Decoder decode_;
  std::shared_mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;  // by folder and name as spelled
  std::map<std::string, Decoded> decoded_;              // by resolved path
};

}  // namespace orvane::vision
