#include "panel/settings_files.h"

#include <spdlog/spdlog.h>

#include <mutex>
#include <set>

#include "panel/text_codec.h"
#include "platform/gbk.h"
#include "platform/utf8_path.h"

namespace orvane {

namespace {

const SettingsFile kFiles[] = {
    {"账密.ini", &FormModel::编辑框1},
    {"游戏.ini", &FormModel::编辑框2},
    {"角色取名.ini", &FormModel::编辑框28},
};

}  // namespace

std::span<const SettingsFile> SettingsFiles() { return kFiles; }

namespace {

// Settings files that existed but could not be read at loading: never replaced at saving, since
// the box's empty text is not what the operator had there.
std::mutex g_unreadable_mutex;
std::set<std::filesystem::path> g_unreadable;

}  // namespace

void LoadSettings(Runtime& rt, const std::string& folder) {
  rt.tables.SettingsDirectory.Set(folder);
  for (const SettingsFile& file : kFiles) {
    const std::filesystem::path path = platform::Utf8Path(folder) / platform::Utf8Path(file.file_name);
    std::string text, bytes;
    const platform::FileRead outcome = platform::ReadWholeFile(path, bytes);
    {
      std::lock_guard lock(g_unreadable_mutex);
      if (outcome == platform::FileRead::Unreadable) {
        g_unreadable.insert(path);
      } else {
        g_unreadable.erase(path);
      }
    }
    if (outcome == platform::FileRead::Read) {
      // Our own files are UTF-8; one brought over from a Windows installation is GBK.
      DecodedText decoded = DecodeExternalText(bytes);
      if (decoded.invalid > 0) {
        spdlog::error("settings file {} ({}): {} byte sequences cannot be read, the first on line {}; {} shows "
                      "each as U+FFFD",
                      path.string(), EncodingName(decoded.encoding), decoded.invalid,
                      decoded.first_invalid_line, (rt.form.*file.box).name());
      } else if (decoded.encoding != TextEncoding::Utf8) {
        spdlog::info("settings file {} read as {}", path.string(), EncodingName(decoded.encoding));
      }
      text = std::move(decoded.text);
    } else if (outcome == platform::FileRead::Missing) {
      spdlog::info("settings file {} not found: {} starts empty", path.string(),
                   (rt.form.*file.box).name());
    } else {
      spdlog::error("settings file {} cannot be read: {} starts empty and the file will be left as it is",
                    path.string(), (rt.form.*file.box).name());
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
    const std::filesystem::path path = platform::Utf8Path(folder) / platform::Utf8Path(file.file_name);
    {
      std::lock_guard lock(g_unreadable_mutex);
      if (g_unreadable.count(path)) {
        spdlog::warn("settings file {} skipped: it could not be read at start-up", path.string());
        continue;
      }
    }
    bool as_utf8 = false;
    const std::string bytes = platform::ToSystemCodePage((rt.form.*file.box).Text(), &as_utf8);
    if (as_utf8) {
      spdlog::warn("settings file {} written as UTF-8: the system's code page has no place for some of "
                   "its characters", path.string());
    }
    std::string error;
    if (ReplaceFileAtomically(path, bytes, &error)) {
      ++written;
    } else {
      spdlog::warn("settings file {} skipped: {}", path.string(), error);
    }
  }
  return written;
}

}  // namespace orvane
