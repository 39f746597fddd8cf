#include "engine/win32/input.h"

#include <spdlog/spdlog.h>

#include "platform/win32/utf16.h"

namespace orvane::engine::win32 {
namespace {

// The code a window sees in wParam for `vk`: the side codes become their generic ones.
int GenericKey(int vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}

// Keys whose scan code comes after the E0 prefix on a PC keyboard.
bool IsExtended(int vk) {
  switch (vk) {
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_SNAPSHOT:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_CANCEL:
      return true;
    default:
      return false;
  }
}

bool Alive(HWND window) { return window != nullptr && IsWindow(window); }

LPARAM Point(int x, int y) { return MAKELPARAM(WORD(short(x)), WORD(short(y))); }

void SendInputs(INPUT* inputs, UINT count) {
  if (SendInput(count, inputs, sizeof(INPUT)) != count) {
    spdlog::warn("win32: screen input was blocked ({})", platform::win32::ErrorText(GetLastError()));
  }
}

}  // namespace

ScanCode ScanCodeOf(int vk) {
  ScanCode scan;
  // The right Shift has a scan code of its own; the other side keys differ by the extended bit.
  const int mapped = vk == VK_RSHIFT ? VK_RSHIFT : GenericKey(vk);
  scan.code = MapVirtualKeyW(UINT(mapped), MAPVK_VK_TO_VSC) & 0xff;
  scan.extended = IsExtended(vk);
  return scan;
}

KeyMessage KeyboardMessage(int vk, bool down, bool was_down, bool alt_held) {
  const int generic = GenericKey(vk);
  const ScanCode scan = ScanCodeOf(vk);
  // With Alt held (and for Alt itself and F10) the system sends the WM_SYS* messages; a release of
  // Alt is WM_SYSKEYUP.
  const bool system = alt_held || generic == VK_MENU || generic == VK_F10;
  KeyMessage m;
  m.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  m.wparam = WPARAM(generic);
  uint32_t bits = 1;  // repeat count
  bits |= (scan.code & 0xff) << 16;
  if (scan.extended) bits |= 1u << 24;
  if (alt_held && generic != VK_MENU) bits |= 1u << 29;  // context code: Alt is down
  if (generic == VK_MENU && down) bits |= 1u << 29;
  if (down ? was_down : true) bits |= 1u << 30;          // the key was down before this message
  if (!down) bits |= 1u << 31;                           // transition: being released
  m.lparam = LPARAM(int32_t(bits));
  return m;
}

WPARAM PostedInput::ModifierFlags() const {
  WPARAM flags = 0;
  if (held.count(VK_SHIFT)) flags |= MK_SHIFT;
  if (held.count(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

bool PostMove(PostedInput& input, int x, int y) {
  input.x = x;
  input.y = y;
  if (!Alive(input.window)) return false;
  PostMessageW(input.window, WM_MOUSEMOVE, input.ModifierFlags(), Point(x, y));
  return true;
}

bool PostClick(PostedInput& input, int button, int times) {
  if (!Alive(input.window)) return false;
  const UINT down = button == 0 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
  const UINT up = button == 0 ? WM_LBUTTONUP : WM_RBUTTONUP;
  const UINT twice = button == 0 ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
  const WPARAM held = button == 0 ? MK_LBUTTON : MK_RBUTTON;
  // A second press is a double click only for a window class that asks for them (CS_DBLCLKS);
  // others see two presses, as from a real mouse.
  const bool wants_double = (GetClassLongPtrW(input.window, GCL_STYLE) & CS_DBLCLKS) != 0;
  const LPARAM at = Point(input.x, input.y);
  for (int i = 0; i < times; ++i) {
    PostMessageW(input.window, i > 0 && wants_double ? twice : down, input.ModifierFlags() | held, at);
    PostMessageW(input.window, up, input.ModifierFlags(), at);
  }
  return true;
}

bool PostWheelDown(PostedInput& input) {
  if (!Alive(input.window)) return false;
  // The wheel message carries screen coordinates.
  POINT p{input.x, input.y};
  ClientToScreen(input.window, &p);
  PostMessageW(input.window, WM_MOUSEWHEEL, MAKEWPARAM(WORD(input.ModifierFlags()), WORD(short(-WHEEL_DELTA))),
               Point(p.x, p.y));
  return true;
}

bool PostKey(PostedInput& input, int vk, bool down) {
  if (!Alive(input.window)) return false;
  const int generic = GenericKey(vk);
  const bool was_down = input.held.count(generic) > 0;
  const bool alt_held = input.held.count(VK_MENU) > 0;
  const KeyMessage m = KeyboardMessage(vk, down, was_down, alt_held && generic != VK_MENU);
  if (down) {
    input.held.insert(generic);
  } else {
    input.held.erase(generic);
  }
  PostMessageW(input.window, m.message, m.wparam, m.lparam);
  return true;
}

bool PostText(HWND window, const std::string& text) {
  if (!Alive(window)) return false;
  for (wchar_t unit : platform::win32::Wide(text)) {
    if (unit == L'\n') unit = L'\r';
    if (unit < 0x20 && unit != L'\r' && unit != L'\t') continue;
    if (unit == 0x7f) continue;
    PostMessageW(window, WM_CHAR, WPARAM(unit), 1);
  }
  return true;
}

void ScreenMove(int x, int y) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 1 || height <= 1) return;
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Absolute positions run from 0 to 65535 over the primary monitor.
  input.mi.dx = LONG((int64_t(x) * 65535 + (width - 1) / 2) / (width - 1));
  input.mi.dy = LONG((int64_t(y) * 65535 + (height - 1) / 2) / (height - 1));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInputs(&input, 1);
}

void ScreenClick(int button, int times) {
  INPUT inputs[4]{};
  UINT count = 0;
  for (int i = 0; i < times && count + 2 <= 4; ++i) {
    for (bool down : {true, false}) {
      INPUT& input = inputs[count++];
      input.type = INPUT_MOUSE;
      input.mi.dwFlags = button == 0 ? (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP)
                                     : (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP);
    }
  }
  SendInputs(inputs, count);
}

void ScreenWheelDown() {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = MOUSEEVENTF_WHEEL;
  input.mi.mouseData = DWORD(-WHEEL_DELTA);
  SendInputs(&input, 1);
}

void ScreenKey(int vk, bool down) {
  const ScanCode scan = ScanCodeOf(vk);
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = WORD(vk);
  input.ki.wScan = WORD(scan.code);
  input.ki.dwFlags = (scan.extended ? KEYEVENTF_EXTENDEDKEY : 0) | (down ? 0 : KEYEVENTF_KEYUP);
  SendInputs(&input, 1);
}

}  // namespace orvane::engine::win32
