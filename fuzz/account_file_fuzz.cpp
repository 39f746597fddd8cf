// Any bytes as the account file, loaded as the panel loads it. It is refused with one message box
// naming the first line that no encoding reads, or ends the program with one message box at a line
// that is not account=password, or loads as at most 200 rows (one message box when there were more)
// whose password column shows only the mask. Whatever is decoded is UTF-8. A text that is valid
// UTF-8 is also written in every other encoding the loader reads (UTF-8 with its mark, UTF-16 in
// both byte orders with its mark, GBK) and must read back as it was.
#include <fmt/format.h>
#include <iconv.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/ui_hooks.h"
#include "fuzz_support.h"
#include "panel/account_file.h"
#include "panel/program_end.h"
#include "panel/text_codec.h"

namespace {

using namespace orvane;
using fuzz::Fault;

// The loader replaces every row each time; its message boxes and program ends are counted.
struct AccountPanel : fuzz::Panel {
  std::string file = folder.Write("accounts.txt", "");
  std::vector<std::string> boxes;
  int ends = 0;

  AccountPanel() {
    spdlog::set_level(spdlog::level::off);
    SetMessageBoxHook([this](MessageIcon, const std::string& text, const std::string&) { boxes.push_back(text); });
    SetProgramEndHook([this](int) { ++ends; });
    form.编辑框1.SetText(file);
  }
};

// Text in another encoding, by iconv (not by the decoder under test).
std::string Encode(const char* to, std::string_view utf8) {
  iconv_t cd = iconv_open(to, "UTF-8");
  std::string out(utf8.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(utf8.data());
  char* dst = out.data();
  size_t src_left = utf8.size(), dst_left = out.size();
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == size_t(-1)) Fault("iconv cannot write valid UTF-8");
  iconv_close(cd);
  out.resize(out.size() - dst_left);
  return out;
}

// The line of the first unit UTF-16 cannot read (a lone surrogate, a cut-off last byte); 0 if none.
int FirstUnreadableUtf16Line(std::string_view units, bool big) {
  auto unit = [&](size_t i) {
    const unsigned a = uint8_t(units[i]), b = uint8_t(units[i + 1]);
    return big ? a << 8 | b : b << 8 | a;
  };
  int line = 1;
  for (size_t i = 0; i + 1 < units.size(); i += 2) {
    const unsigned u = unit(i);
    if (u == '\n') ++line;
    if (u >= 0xDC00 && u <= 0xDFFF) return line;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 >= units.size() || unit(i + 2) < 0xDC00 || unit(i + 2) > 0xDFFF) return line;
      i += 2;
    }
  }
  return units.size() % 2 ? line : 0;
}

void CheckDecoding(std::string_view bytes) {
  const DecodedText decoded = DecodeExternalText(bytes);
  if (!IsValidUtf8(decoded.text)) Fault("decoded text is not UTF-8");
  if ((decoded.invalid > 0) != (decoded.first_invalid_line > 0)) Fault("unreadable sequences without their line");
  if (decoded.first_invalid_line > 1 + std::count(decoded.text.begin(), decoded.text.end(), '\n'))
    Fault("the unreadable line lies past the end");
  if (decoded.encoding == TextEncoding::Utf16 &&
      decoded.first_invalid_line != FirstUnreadableUtf16Line(bytes.substr(2), bytes[0] == '\xFE'))
    Fault("the unreadable UTF-16 line is not the first one");
  // GBK's second bytes are never a line feed, so a line of the text is a line of the bytes.
  if (decoded.encoding == TextEncoding::Gbk &&
      decoded.first_invalid_line > 1 + std::count(bytes.begin(), bytes.end(), '\n'))
    Fault("the unreadable GBK line lies past the file's last line");
}

void CheckEveryEncodingReadsBack(std::string_view bytes) {
  if (!IsValidUtf8(bytes)) return;
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const struct {
    std::string bytes;
    TextEncoding encoding;
  } forms[] = {
      {"\xEF\xBB\xBF" + std::string(text), TextEncoding::Utf8},
      {"\xFF\xFE" + Encode("UTF-16LE", text), TextEncoding::Utf16},
      {"\xFE\xFF" + Encode("UTF-16BE", text), TextEncoding::Utf16},
  };
  for (const auto& form : forms) {
    const DecodedText decoded = DecodeExternalText(form.bytes);
    if (decoded.text != text || decoded.encoding != form.encoding || decoded.invalid != 0)
      Fault("a valid text does not read back from one of its encodings");
  }
  // What GBK lacks is written as "?"; GBK bytes that happen to be UTF-8 are read as UTF-8.
  const std::string gbk = Utf8ToGbk(text);
  if (IsValidUtf8(gbk)) return;
  const DecodedText decoded = DecodeExternalText(gbk);
  if (decoded.encoding != TextEncoding::Gbk || decoded.invalid != 0 || Utf8ToGbk(decoded.text) != gbk)
    Fault("a GBK text does not read back");
}

void CheckLoad(AccountPanel& p, std::string_view bytes) {
  {
    std::FILE* f = std::fopen(p.file.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
      Fault("cannot write the account file");
  }
  const int rows_before = p.rt.list().RowCount();
  p.boxes.clear();
  p.ends = 0;
  const AccountLoad load = LoadAccountFile(p.rt);
  const int rows = p.rt.list().RowCount();
  const DecodedText decoded = DecodeExternalText(bytes);
  switch (load.result) {
    case AccountLoadResult::Undecodable:
      if (rows != rows_before) Fault("a refused file changed the list");
      if (p.boxes != std::vector<std::string>{fmt::format(fmt::runtime(kAccountEncodingErrorText),
                                                          decoded.first_invalid_line)})
        Fault("a refused file without its one message");
      return;
    case AccountLoadResult::Malformed:
      if (p.boxes != std::vector<std::string>{kAccountFormatErrorText} || p.ends != 1)
        Fault("a malformed line without its one message and the end");
      break;
    case AccountLoadResult::Truncated:
      if (p.boxes.size() != 1 || rows != kAccountLimit) Fault("more than 200 accounts without their one message");
      break;
    case AccountLoadResult::Loaded:
      if (!p.boxes.empty() || p.ends != 0) Fault("a message about a file that loaded");
      break;
  }
  if (decoded.invalid > 0) Fault("a file no encoding reads was loaded");
  if (rows != load.rows || rows > kAccountLimit || int(p.rt.tables.AccountLines.Snapshot().size()) != rows)
    Fault("rows and account lines disagree");
  for (int r = 1; r <= rows; ++r)
    if (p.rt.list().Cell(r, 2) != kPasswordMaskText) Fault("a password column shows more than the mask");
}

void CheckSplitting(std::string_view bytes) {
  const AccountText accounts = ParseAccountText(DecodeExternalText(bytes).text);
  if (accounts.lines.size() > size_t(kAccountLimit)) Fault("more than 200 lines taken");
  for (const std::string& line : accounts.lines) {
    if (SplitAccountParts(line).size() < 2 || IsBlankAccountLine(line)) Fault("a line without a password taken");
    if (line.find('\n') != std::string::npos) Fault("a line taken with its line end");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AccountPanel panel;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckDecoding(bytes);
  CheckEveryEncodingReadsBack(bytes);
  CheckSplitting(bytes);
  CheckLoad(panel, bytes);
  return 0;
}
