/*
 * Builds synthetic X pointer and key events for one window and types text as key presses. TypeText
 * decodes UTF-8, turns each character into a keysym, asks PlaceKeysym for a keycode that yields
 * it, and sends press and release with SendKey. Characters on no key borrow a spare keycode, which
 * changes the server's keyboard mapping for all clients. The cached mapping and the record of
 * borrowed keycodes are process-wide, and Load must run before they are read.
 */
#include "engine/x11/input.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <spdlog/spdlog.h>

#include <ctime>
#include <vector>

namespace orvane::engine::x11 {
namespace {

using platform::x11::ErrorTrap;

// The keyboard mapping as we last read it; dropped on every MappingNotify.
struct KeyboardMap {
  uint64_t generation = 0;
  bool valid = false;
  int min_code = 0, max_code = 0, per_code = 0;
  std::vector<KeySym> keysyms;
  std::vector<unsigned> modifier_of;  // per keycode
  // Keycodes no key of the keyboard sends, which we lend to characters that are on no key, and when
  // each was last lent. Found once per connection.
  std::vector<KeyCode> spares;
  // Parallel to spares: the value of lend_count at the last use, 0 for not yet used on this
  // connection.
  std::vector<uint64_t> last_lent;
  uint64_t lend_count = 0;
};

KeyboardMap& keymap() {
  static KeyboardMap* map = new KeyboardMap;
  return *map;
}

void Load(XSession& s) {
  static bool handler_added = false;
  if (!handler_added) {
    handler_added = true;
    // Registered once per process. Our own mapping changes also cause a MappingNotify, so the map
    // is read again after lending; the spares and their order of use survive that, as they are
    // rebuilt just for a new connection.
    platform::x11::AddEventHandler([](Display*, const XEvent& event) {
      if (event.type == MappingNotify) keymap().valid = false;
    });
  }
  KeyboardMap& m = keymap();
  if (m.valid && m.generation == s.generation()) return;
  const bool fresh_connection = m.generation != s.generation();
  m.generation = s.generation();
  XDisplayKeycodes(s.display(), &m.min_code, &m.max_code);
  int per = 0;
  KeySym* syms = XGetKeyboardMapping(s.display(), KeyCode(m.min_code), m.max_code - m.min_code + 1, &per);
  m.per_code = per;
  m.keysyms.assign(syms, syms + size_t(per) * (m.max_code - m.min_code + 1));
  XFree(syms);
  // Keycodes are 8 bits wide, so 256 entries cover any index.
  m.modifier_of.assign(256, 0);
  if (XModifierKeymap* mods = XGetModifierMapping(s.display())) {
    for (int mod = 0; mod < 8; ++mod) {
      for (int k = 0; k < mods->max_keypermod; ++k) {
        const KeyCode code = mods->modifiermap[mod * mods->max_keypermod + k];
        // Zero marks an unused slot in the modifier table. Bit `mod` matches the X state masks:
        // row 0 gives ShiftMask, row 2 ControlMask.
        if (code) m.modifier_of[code] |= 1u << mod;
      }
    }
    XFreeModifiermap(mods);
  }
  if (fresh_connection) {
    // Free keycodes, and those we lent before (every level the same Unicode keysym).
    m.spares.clear();
    for (int code = m.min_code; code <= m.max_code; ++code) {
      const KeySym* levels = &m.keysyms[size_t(code - m.min_code) * per];
      bool empty = true, lent = levels[0] >= 0x01000100 && levels[0] <= 0x0110FFFF;
      for (int level = 0; level < per; ++level) {
        empty &= levels[level] == NoSymbol;
        // Levels 0 and 1 must agree, while higher ones may be unset: {U, U, NoSymbol, NoSymbol}
        // counts as lent, {U, NoSymbol, NoSymbol, NoSymbol} does not.
        lent &= levels[level] == levels[0] || (level >= 2 && levels[level] == NoSymbol);
      }
      if (empty || lent) m.spares.push_back(KeyCode(code));
    }
    m.last_lent.assign(m.spares.size(), 0);
  }
  m.valid = true;
}

KeySym At(const KeyboardMap& m, int code, int level) {
  return m.keysyms[size_t(code - m.min_code) * m.per_code + level];
}

void Send(XSession& s, Window window, long mask, XEvent& event) {
  // Propagate is False, so the event does not climb to parent windows when nobody selected it on
  // this one.
  XSendEvent(s.display(), window, False, mask, &event);
}

}  // namespace

// Milliseconds cut to 32 bits, the width of X timestamps: 5 s and 250000000 ns give 5250. The
// value wraps after about 49.7 days.
Time Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return Time(uint32_t(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000));
}

KeyPlace PlaceKeysym(XSession& s, KeySym keysym) {
  Load(s);
  KeyboardMap& m = keymap();
  // The level is the outer loop, so a key that gives the keysym without Shift wins over one that
  // needs it. Higher levels are not searched, since the result can express no modifier but Shift.
  for (int level = 0; level < std::min(m.per_code, 2); ++level) {
    for (int code = m.min_code; code <= m.max_code; ++code) {
      if (At(m, code, level) != keysym) continue;
      // Finding the keysym on a spare counts as a use, which keeps characters in current use from
      // being the next ones replaced.
      for (size_t i = 0; i < m.spares.size(); ++i) {
        if (m.spares[i] == code) m.last_lent[i] = ++m.lend_count;
      }
      return {KeyCode(code), level == 1};
    }
  }
  if (m.spares.empty()) {
    spdlog::warn("x11 input: keysym {:#x} is on no key and there is no spare keycode", keysym);
    return {};
  }
  // Clients read a changed mapping lazily, when they next look a key up, so a lent keycode keeps its
  // character: the one lent longest ago is taken back for the next.
  size_t oldest = 0;
  // Unused spares hold 0 and so go first, the lowest index on a tie: {3, 0, 0} picks index 1.
  for (size_t i = 1; i < m.spares.size(); ++i) {
    if (m.last_lent[i] < m.last_lent[oldest]) oldest = i;
  }
  const KeyCode code = m.spares[oldest];
  m.last_lent[oldest] = ++m.lend_count;
  // The same keysym on every level makes the character independent of held modifiers, so the place
  // is returned without Shift.
  std::vector<KeySym> levels(size_t(m.per_code), keysym);
  XChangeKeyboardMapping(s.display(), code, m.per_code, levels.data(), 1);
  // The cache is updated right away, so a lookup made before the MappingNotify arrives already
  // finds the character.
  std::copy(levels.begin(), levels.end(), m.keysyms.begin() + size_t(code - m.min_code) * m.per_code);
  return {code, false};
}

unsigned ModifierMask(XSession& s, KeyCode code) {
  Load(s);
  return keymap().modifier_of[code];
}

bool ToRoot(XSession& s, Window window, int x, int y, int& root_x, int& root_y) {
  ErrorTrap trap(s.display());
  Window child = None;
  const Bool same = XTranslateCoordinates(s.display(), window, s.root(), x, y, &root_x, &root_y, &child);
  // The call waits for the server's reply, so an error for a vanished window has already reached
  // the trap and no extra sync is needed. A window on another screen also gives false.
  return same && trap.error() == 0;
}

void SendMotion(XSession& s, Window window, int x, int y, int root_x, int root_y, unsigned state) {
  XEvent event{};
  XMotionEvent& e = event.xmotion;
  e.type = MotionNotify;
  e.display = s.display();
  e.window = window;
  e.root = s.root();
  e.time = Now();
  e.x = x;
  e.y = y;
  e.x_root = root_x;
  e.y_root = root_y;
  e.state = state;
  e.is_hint = NotifyNormal;
  e.same_screen = True;
  Send(s, window, PointerMotionMask, event);
}

void SendButton(XSession& s, Window window, unsigned button, bool press, int x, int y, int root_x,
                int root_y, unsigned state) {
  XEvent event{};
  XButtonEvent& e = event.xbutton;
  e.type = press ? ButtonPress : ButtonRelease;
  e.display = s.display();
  e.window = window;
  e.root = s.root();
  e.time = Now();
  e.x = x;
  e.y = y;
  e.x_root = root_x;
  e.y_root = root_y;
  e.state = state;
  e.button = button;
  e.same_screen = True;
  Send(s, window, press ? ButtonPressMask : ButtonReleaseMask, event);
}

void SendKey(XSession& s, Window window, KeyCode code, bool press, int x, int y, int root_x, int root_y,
             unsigned state) {
  XEvent event{};
  XKeyEvent& e = event.xkey;
  e.type = press ? KeyPress : KeyRelease;
  e.display = s.display();
  e.window = window;
  e.root = s.root();
  e.time = Now();
  e.x = x;
  e.y = y;
  e.x_root = root_x;
  e.y_root = root_y;
  e.state = state;
  e.keycode = code;
  e.same_screen = True;
  Send(s, window, press ? KeyPressMask : KeyReleaseMask, event);
}

// U+4E2D becomes 0x01004E2D, while U+00E9 stays 0xE9. NoSymbol tells TypeText to skip the
// character.
KeySym KeysymForCodePoint(uint32_t cp) {
  if (cp == '\n' || cp == '\r') return XK_Return;
  if (cp == '\t') return XK_Tab;
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp > 0x10FFFF) return NoSymbol;
  if (cp < 0x100) return cp;  // Latin-1 keysyms equal their code points
  return 0x01000000 | cp;     // the Unicode keysym range
}

bool TypeText(XSession& s, Window window, const std::string& text, int x, int y, unsigned state) {
  int root_x = 0, root_y = 0;
  if (!ToRoot(s, window, x, y, root_x, root_y)) return false;
  ErrorTrap trap(s.display());
  const KeyCode shift_code = PlaceKeysym(s, XK_Shift_L).code;
  size_t i = 0;
  bool after_cr = false;
  while (i < text.size()) {
    // Decode one UTF-8 sequence; a malformed byte stands for itself as Latin-1.
    const unsigned char lead = text[i];
    uint32_t cp = lead;
    size_t length = 1;
    if (lead >= 0xC0) {
      length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      // A sequence cut off by the end of the text falls back to its lead byte alone; the bytes
      // after it are then decoded on their own.
      if (i + length <= text.size()) {
        // Keeps the payload bits of the lead byte: for E4 B8 AD the length is 3, the mask 0x0F and
        // the start 4; the next bytes make it 0x138 and then 0x4E2D.
        cp = lead & (0x3F >> (length - 1));
        for (size_t k = 1; k < length; ++k) {
          if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
            cp = lead;
            length = 1;
            break;
          }
          cp = (cp << 6) | (text[i + k] & 0x3F);
        }
      } else {
        length = 1;
      }
    }
    i += length;
    const bool newline_after_cr = after_cr && cp == '\n';
    after_cr = cp == '\r';
    if (newline_after_cr) continue;  // CR LF is one Return
    const KeySym keysym = KeysymForCodePoint(cp);
    if (keysym == NoSymbol) continue;
    const KeyPlace place = PlaceKeysym(s, keysym);
    if (!place.code) continue;
    unsigned key_state = state;
    // Shift is pressed just for this character, and not when the caller's state already holds it.
    const bool add_shift = place.shift && !(state & ShiftMask) && shift_code;
    if (add_shift) {
      SendKey(s, window, shift_code, true, x, y, root_x, root_y, state);
      key_state |= ShiftMask;
    }
    SendKey(s, window, place.code, true, x, y, root_x, root_y, key_state);
    SendKey(s, window, place.code, false, x, y, root_x, root_y, key_state);
    // An event's state describes the moment before it, so the Shift release still carries
    // ShiftMask while its press above did not.
    if (add_shift) SendKey(s, window, shift_code, false, x, y, root_x, root_y, key_state);
  }
  // Errors of the whole run are collected here, so false can also mean that part of the text was
  // already delivered.
  return trap.Sync() == 0;
}

}  // namespace orvane::engine::x11
