// Keyboard and pointer events for a window, sent through the server to the window's client
// (XSendEvent): they reach it covered or not, and neither the real pointer nor the focus moves.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "platform/linux/x11_connection.h"

namespace orvane::engine::x11 {

using platform::x11::XSession;

// Milliseconds of the monotonic clock, which is what the X server stamps its own events with.
Time Now();

// Where a keysym is on the keyboard: a keycode and whether Shift selects it. A keysym that is on no
// key (a Chinese character) is lent a keycode that no key of the keyboard sends, and keeps it until
// another character needs it; the operator's keys are never changed. code 0: no way.
struct KeyPlace {
  KeyCode code = 0;
  bool shift = false;
};
KeyPlace PlaceKeysym(XSession& s, KeySym keysym);

// The modifier bit (ShiftMask, ControlMask, Mod1Mask ...) a key sets while held; 0 for other keys.
unsigned ModifierMask(XSession& s, KeyCode code);

// Position of client point (x, y) of `window` on the root; false when the window is gone.
bool ToRoot(XSession& s, Window window, int x, int y, int& root_x, int& root_y);

// One event of each kind, at client (x, y) of `window` whose root position is (root_x, root_y).
void SendMotion(XSession& s, Window window, int x, int y, int root_x, int root_y, unsigned state);
void SendButton(XSession& s, Window window, unsigned button, bool press, int x, int y, int root_x,
                int root_y, unsigned state);
void SendKey(XSession& s, Window window, KeyCode code, bool press, int x, int y, int root_x, int root_y,
             unsigned state);

// Types UTF-8 text: each character's key pressed and released, Shift as key events of its own (some
// clients ignore the Shift bit of the state). Newline and carriage return type Return, tab types Tab;
// other control characters are skipped. False when the window is gone.
bool TypeText(XSession& s, Window window, const std::string& text, int x, int y, unsigned state);

// The keysym that types code point `cp`, 0 for none.
KeySym KeysymForCodePoint(uint32_t cp);

}  // namespace orvane::engine::x11
