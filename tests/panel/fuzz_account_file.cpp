// libFuzzer target: any bytes as an account file, decoded and split as the loader does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "panel/account_file.h"
#include "panel/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const DecodedText decoded = DecodeExternalText(bytes);
  if (!IsValidUtf8(decoded.text)) std::abort();
  const AccountText accounts = ParseAccountText(decoded.text);
  if (accounts.lines.size() > static_cast<size_t>(kAccountLimit)) std::abort();
  for (const std::string& line : accounts.lines) {
    if (SplitAccountParts(line).size() < 2 || IsBlankAccountLine(line)) std::abort();
    if (line.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
