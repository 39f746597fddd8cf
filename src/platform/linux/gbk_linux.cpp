// GBK through glibc's iconv.
#include "platform/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace orvane::platform {
namespace {

// Converts with iconv; a sequence the source encoding does not know is replaced by `replacement`
// and one byte of it is skipped, so a damaged file still loads as far as it can.
std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement,
                    int* invalid, size_t* first_invalid = nullptr) {
  std::string out;
  if (first_invalid) *first_invalid = std::string::npos;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (invalid) *invalid = static_cast<int>(in.size());
    if (first_invalid && !in.empty()) *first_invalid = 0;
    return out;
  }
  out.reserve(in.size() * 3 / 2 + 16);
  const bool from_utf8 = std::string_view(from) == "UTF-8";
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char buffer[4096];
  while (src_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof(buffer);
    const size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (rc != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ: a byte sequence unknown to the source; EINVAL: it is cut off at the end.
    if (first_invalid && *first_invalid == std::string::npos) *first_invalid = out.size();
    out.append(replacement);
    if (invalid) ++*invalid;
    // Skip one byte, and with a UTF-8 source the rest of that character too.
    size_t skip = 1;
    if (from_utf8) {
      while (skip < src_left && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
    }
    src += skip;
    src_left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view bytes, std::string_view replacement, int* invalid,
                      size_t* first_invalid) {
  return Convert("UTF-8", "GBK", bytes, replacement, invalid, first_invalid);
}

std::string Utf8ToGbk(std::string_view text) { return Convert("GBK", "UTF-8", text, "?", nullptr); }

std::string ToSystemCodePage(std::string_view text, bool* as_utf8) {
  if (as_utf8) *as_utf8 = false;  // UTF-8 is the system's code page here
  return std::string(text);
}

}  // namespace orvane::platform
