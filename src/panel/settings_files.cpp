#include "panel/settings_files.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "panel/text_codec.h"

namespace orvane {

namespace {

const SettingsFile kFiles[] = {
    {"账密.ini", &FormModel::编辑框1},
    {"游戏.ini", &FormModel::编辑框2},
    {"角色取名.ini", &FormModel::编辑框28},
};

// The whole file, or nothing when it is missing or unreadable.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::span<const SettingsFile> SettingsFiles() { return kFiles; }

void LoadSettings(Runtime& rt, const std::string& folder) {
  rt.tables.SettingsDirectory.Set(folder);
  for (const SettingsFile& file : kFiles) {
    const std::filesystem::path path = std::filesystem::path(folder) / file.file_name;
    std::string text;
    if (auto bytes = ReadWholeFile(path)) {
      // Our own files are UTF-8; one brought over from a Windows installation is GBK.
      DecodedText decoded = DecodeExternalText(*bytes);
      if (decoded.encoding != TextEncoding::Utf8) {
        spdlog::info("settings file {} read as {}", path.string(), EncodingName(decoded.encoding));
      }
      text = std::move(decoded.text);
    } else {
      spdlog::info("settings file {} not found: {} starts empty", path.string(),
                   (rt.form.*file.box).name());
    }
    (rt.form.*file.box).SetText(std::move(text));
  }
}

void LoadSettings(Runtime& rt) {
  std::error_code ec;
  const std::filesystem::path current = std::filesystem::current_path(ec);
  if (ec) spdlog::error("the current folder cannot be read: {}", ec.message());
  LoadSettings(rt, current.string());
}

int SaveSettings(Runtime& rt) {
  const std::string folder = rt.tables.SettingsDirectory.Get();
  if (folder.empty()) {
    spdlog::warn("settings not saved: the settings folder was never set");
    return 0;
  }
  int written = 0;
  for (const SettingsFile& file : kFiles) {
    const std::filesystem::path path = std::filesystem::path(folder) / file.file_name;
    std::string error;
    if (ReplaceFileAtomically(path, (rt.form.*file.box).Text(), &error)) {
      ++written;
    } else {
      spdlog::warn("settings file {} skipped: {}", path.string(), error);
    }
  }
  return written;
}

bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                           std::string* error) {
  std::filesystem::path temp = target;
  temp += ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = std::string("cannot create ") + temp.string() + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int saved_errno = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok) {
    if (error) *error = std::string("cannot write: ") + std::strerror(saved_errno);
    ::unlink(temp.c_str());
  }
  return ok;
}

}  // namespace orvane
