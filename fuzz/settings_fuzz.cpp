// Any bytes as the three settings files ("账密.ini", "游戏.ini", "角色取名.ini", in that order,
// separated by a 0x1E byte; a file the input does not reach is missing). Each box gets its file's
// decoded text (a valid UTF-8 file byte for byte, without its mark; a missing one empty), and bytes
// no encoding reads are reported in the log with their line. Saving writes each box's text as it
// is, and loading that again gives the same boxes.
#include <spdlog/spdlog.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "panel/settings_files.h"
#include "panel/text_codec.h"

namespace {

using namespace orvane;
using fuzz::Fault;

std::vector<std::string_view> Files(std::string_view bytes) {
  std::vector<std::string_view> files;
  for (;;) {
    const size_t separator = bytes.find('\x1E');
    files.push_back(bytes.substr(0, separator));
    if (separator == std::string_view::npos || files.size() == SettingsFiles().size()) break;
    bytes.remove_prefix(separator + 1);
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::Panel p;
  const auto files = Files(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto settings = SettingsFiles();
  for (size_t i = 0; i < settings.size(); ++i) {
    if (i < files.size()) {
      p.folder.Write(settings[i].file_name, std::string(files[i]));
    } else {
      std::filesystem::remove(p.folder.path() / settings[i].file_name);
    }
  }
  std::vector<std::string> texts;
  {
    testing::CapturedLog log;
    LoadSettings(p.rt, p.folder.str());
    for (size_t i = 0; i < settings.size(); ++i) {
      const std::string text = (p.form.*settings[i].box).Text();
      texts.push_back(text);
      if (!IsValidUtf8(text)) Fault("a box holds what is not UTF-8");
      if (i >= files.size()) {
        if (!text.empty()) Fault("a missing file gave a box text");
        continue;
      }
      std::string_view bytes = files[i];
      if (IsValidUtf8(bytes)) {
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        if (text != bytes) Fault("a UTF-8 file did not reach its box byte for byte");
      }
      const DecodedText decoded = DecodeExternalText(files[i]);
      if (text != decoded.text) Fault("a box holds other than its file's text");
      const std::string report = std::string(settings[i].file_name) + " (" + EncodingName(decoded.encoding) +
                                 "): " + std::to_string(decoded.invalid) +
                                 " byte sequences cannot be read, the first on line " +
                                 std::to_string(decoded.first_invalid_line);
      if (decoded.invalid > 0 && log.Text().find(report) == std::string::npos)
        Fault("bytes no encoding reads were not reported with their line");
    }
  }
  spdlog::set_level(spdlog::level::off);
  if (SaveSettings(p.rt) != int(settings.size())) Fault("a settings file was not written");
  for (size_t i = 0; i < settings.size(); ++i)
    if (p.folder.Read(settings[i].file_name) != texts[i]) Fault("a file was not written as its box's text");
  LoadSettings(p.rt, p.folder.str());
  for (size_t i = 0; i < settings.size(); ++i) {
    // A text that starts with U+FEFF is saved as it is; read again, that is the file's mark.
    std::string_view text = texts[i];
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if ((p.form.*settings[i].box).Text() != text) Fault("a box changed over saving and loading again");
  }
  return 0;
}
