// GBK through the system's code page 936, one character at a time, so a sequence it does not know
// is found and replaced as glibc's iconv does on Linux.
#include "platform/gbk.h"

#include <windows.h>

#include <cstdint>

#include "platform/win32/utf16.h"

namespace orvane::platform {
namespace {

// Passed explicitly to both conversion calls, so the result does not depend on the system's own
// code page.
constexpr UINT kGbk = 936;

// The second byte of a GBK pair may be plain ASCII: 0x41 is valid here. A pair must therefore be
// taken whole, never split at bytes below 0x80.
bool IsTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// The next code point of UTF-8 `text` at `i` (advanced past it); false for a byte that is not UTF-8
// (`i` then moves past it and its continuation bytes).
bool NextCodePoint(std::string_view text, size_t& i, uint32_t& cp) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char c = byte(i);
  // 0xC0 and 0xC1 could only start overlong forms and 0xF5 upwards would pass U+10FFFF, so they
  // get length 0, as does a stray continuation byte.
  int length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  cp = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
  bool ok = length > 0 && i + size_t(length) <= text.size();
  for (int k = 1; ok && k < length; ++k) {
    ok = (byte(i + size_t(k)) & 0xC0) == 0x80;
    // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
    cp = (cp << 6) | (byte(i + size_t(k)) & 0x3F);
  }
  // Well-formed bits can still be illegal: E0 80 80 is an overlong zero, and ED A0 80 is the
  // surrogate U+D800.
  ok = ok && !(length == 3 && cp < 0x800) && !(length == 4 && cp < 0x10000) && cp <= 0x10FFFF &&
       !(cp >= 0xD800 && cp <= 0xDFFF);
  if (ok) {
    i += size_t(length);
    return true;
  }
  ++i;
  while (i < text.size() && (byte(i) & 0xC0) == 0x80) ++i;
  return false;
}

}  // namespace

// `*invalid` is only added to, so the caller sets it to zero first. `*first_invalid` is an offset
// into the returned text, not into `bytes`; npos means nothing was replaced.
std::string GbkToUtf8(std::string_view bytes, std::string_view replacement, int* invalid,
                      size_t* first_invalid) {
  std::string out;
  if (first_invalid) *first_invalid = std::string::npos;
  out.reserve(bytes.size() * 3 / 2 + 16);
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      out += char(lead);
      ++i;
      continue;
    }
    wchar_t unit[2];
    int n = 0;
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < bytes.size() && IsTrail(static_cast<unsigned char>(bytes[i + 1]))) {
      n = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, bytes.data() + i, 2, unit, 2);
    }
    if (n > 0) {
      out += win32::Utf8(std::wstring_view(unit, size_t(n)));
      i += 2;
    } else {
      if (first_invalid && *first_invalid == std::string::npos) *first_invalid = out.size();
      out.append(replacement);
      if (invalid) ++*invalid;
      // Only the lead is dropped, so the next byte is decoded afresh: 0x81 0x20 gives the
      // replacement and then a space.
      ++i;
    }
  }
  return out;
}

std::string Utf8ToGbk(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    if (!NextCodePoint(text, i, cp)) {
      out += '?';
      continue;
    }
    if (cp < 0x80) {
      out += char(cp);
      continue;
    }
    wchar_t units[2];
    int count = 1;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction, giving the pair D83D DE00.
      units[0] = wchar_t(0xD800 + ((cp - 0x10000) >> 10));
      units[1] = wchar_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
      count = 2;
    } else {
      units[0] = wchar_t(cp);
    }
    char encoded[8];
    BOOL defaulted = FALSE;
    // Without WC_NO_BEST_FIT_CHARS a lookalike could be written with `defaulted` still FALSE.
    const int n = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, units, count, encoded, sizeof encoded, "?", &defaulted);
    if (n <= 0 || defaulted) {
      out += '?';
    } else {
      out.append(encoded, size_t(n));
    }
  }
  return out;
}

// Converts there and back to learn whether GBK holds the whole text. A character that became '?'
// differs on return, so the original bytes come back and `*as_utf8` is true.
std::string ToSystemCodePage(std::string_view text, bool* as_utf8) {
  std::string gbk = Utf8ToGbk(text);
  int invalid = 0;
  const bool whole = GbkToUtf8(gbk, "\xEF\xBF\xBD", &invalid) == text && invalid == 0;
  if (as_utf8) *as_utf8 = !whole;
  return whole ? gbk : std::string(text);
}

}  // namespace orvane::platform
