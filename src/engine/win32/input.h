// Input for one window as posted window messages (it reaches the window covered or not, and neither
// the operator's pointer, nor the focus, nor the foreground window changes), and input for the
// whole screen through SendInput.
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>

namespace orvane::engine::win32 {

// One keyboard message as the system would deliver it for virtual key `vk`.
struct KeyMessage {
  UINT message = 0;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};

// The message for pressing (`down`) or releasing `vk`. `was_down`: the key was already held (a
// repeat); `alt_held`: Alt is held (the system sends WM_SYS* messages then, and for F10). The side
// codes (VK_LSHIFT, VK_RCONTROL …) are delivered as their generic codes, the side told by the scan
// code or the extended bit, as the system does.
KeyMessage KeyboardMessage(int vk, bool down, bool was_down, bool alt_held);

// The scan code of `vk` (of the keyboard layout of this thread) and whether it is an extended key.
struct ScanCode {
  unsigned code = 0;
  bool extended = false;
};
ScanCode ScanCodeOf(int vk);

// The input state of one bound window: where the mouse is, which keys and mouse-relevant modifiers
// are held. Every posting function takes it.
struct PostedInput {
  HWND window = nullptr;
  int x = 0, y = 0;         // client pixels
  std::set<int> held;       // virtual keys held down, by their generic codes
  // MK_SHIFT / MK_CONTROL for the mouse messages' wParam while those keys are held.
  WPARAM ModifierFlags() const;
};

// False when the window has gone (nothing is posted then).
bool PostMove(PostedInput& input, int x, int y);
bool PostClick(PostedInput& input, int button, int times);  // button 0 left, 1 right
bool PostWheelDown(PostedInput& input);
bool PostKey(PostedInput& input, int vk, bool down);

// Posts WM_CHAR for each UTF-16 unit of UTF-8 `text` to `window`: carriage return and newline as a
// carriage return (what the Enter key types), tab as a tab; other control characters are skipped.
// False when the window does not exist.
bool PostText(HWND window, const std::string& text);

// The whole screen: the real pointer and keyboard (SendInput), in screen pixels of the primary
// monitor.
void ScreenMove(int x, int y);
void ScreenClick(int button, int times);
void ScreenWheelDown();
void ScreenKey(int vk, bool down);

}  // namespace orvane::engine::win32
