// The keyboard messages the Win32 backend posts: the codes, scan codes and flags the system itself
// would give a window for each key.
#include <gtest/gtest.h>

#include "engine/win32/input.h"

namespace orvane::engine::win32 {
namespace {

TEST(KeyboardMessages, EachKeyComesWithItsScanCodeAndFlags) {
  struct Case {
    const char* what;
    int vk;
    bool down, was_down, alt_held;
    UINT message;
    WPARAM wparam;
    uint32_t lparam;
  } cases[] = {
      {"A pressed", 'A', true, false, false, WM_KEYDOWN, 'A', 0x001E0001},
      {"A repeated", 'A', true, true, false, WM_KEYDOWN, 'A', 0x401E0001},
      {"A released", 'A', false, true, false, WM_KEYUP, 'A', 0xC01E0001},
      {"Enter", VK_RETURN, true, false, false, WM_KEYDOWN, VK_RETURN, 0x001C0001},
      {"F1", VK_F1, true, false, false, WM_KEYDOWN, VK_F1, 0x003B0001},
      {"left arrow (extended)", VK_LEFT, true, false, false, WM_KEYDOWN, VK_LEFT, 0x014B0001},
      {"Delete (extended)", VK_DELETE, false, true, false, WM_KEYUP, VK_DELETE, 0xC1530001},
      {"left Control", VK_LCONTROL, true, false, false, WM_KEYDOWN, VK_CONTROL, 0x001D0001},
      {"right Control", VK_RCONTROL, true, false, false, WM_KEYDOWN, VK_CONTROL, 0x011D0001},
      {"Control", VK_CONTROL, true, false, false, WM_KEYDOWN, VK_CONTROL, 0x001D0001},
      {"right Shift", VK_RSHIFT, true, false, false, WM_KEYDOWN, VK_SHIFT, 0x00360001},
      {"Shift", VK_SHIFT, true, false, false, WM_KEYDOWN, VK_SHIFT, 0x002A0001},
      {"Alt pressed", VK_MENU, true, false, false, WM_SYSKEYDOWN, VK_MENU, 0x20380001},
      {"Alt released", VK_MENU, false, true, false, WM_SYSKEYUP, VK_MENU, 0xC0380001},
      {"right Alt", VK_RMENU, true, false, false, WM_SYSKEYDOWN, VK_MENU, 0x21380001},
      {"A with Alt held", 'A', true, false, true, WM_SYSKEYDOWN, 'A', 0x201E0001},
      {"A released with Alt held", 'A', false, true, true, WM_SYSKEYUP, 'A', 0xE01E0001},
      {"F10", VK_F10, true, false, false, WM_SYSKEYDOWN, VK_F10, 0x00440001},
  };
  for (const Case& c : cases) {
    const KeyMessage m = KeyboardMessage(c.vk, c.down, c.was_down, c.alt_held);
    EXPECT_EQ(m.message, c.message) << c.what;
    EXPECT_EQ(m.wparam, c.wparam) << c.what;
    EXPECT_EQ(uint32_t(m.lparam), c.lparam) << c.what << std::hex << " lParam " << uint32_t(m.lparam);
  }
}

}  // namespace
}  // namespace orvane::engine::win32
