#include <gtest/gtest.h>

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

#include "engine/x11/keys.h"

namespace orvane::engine::x11 {
namespace {

TEST(VirtualKeys, MapToTheKeysOfAStandardKeyboard) {
  struct Case {
    int vk;
    unsigned long keysym;
  };
  const Case cases[] = {
      {'A', XK_a}, {'Z', XK_z}, {'0', XK_0}, {'9', XK_9},            // the key, not the capital
      {0x08, XK_BackSpace}, {0x09, XK_Tab}, {0x0D, XK_Return}, {0x1B, XK_Escape}, {0x20, XK_space},
      {0x10, XK_Shift_L}, {0x11, XK_Control_L}, {0x12, XK_Alt_L},
      {0x25, XK_Left}, {0x26, XK_Up}, {0x27, XK_Right}, {0x28, XK_Down},
      {0x2E, XK_Delete}, {0x2D, XK_Insert}, {0x21, XK_Prior}, {0x22, XK_Next},
      {0x60, XK_KP_0}, {0x69, XK_KP_9}, {0x6B, XK_KP_Add},
      {0x70, XK_F1}, {0x7B, XK_F12}, {0x87, XK_F24},
      {0xBA, XK_semicolon}, {0xC0, XK_grave}, {0xDE, XK_apostrophe},
  };
  for (const Case& c : cases) EXPECT_EQ(KeysymForVirtualKey(c.vk), c.keysym) << std::hex << c.vk;
}

TEST(VirtualKeys, UnassignedCodesMapToNothing) {
  for (int vk : {0x00, 0x07, 0x0A, 0x3A, 0x40, 0x5E, 0x88, 0xFF, 0x100, -1}) {
    EXPECT_EQ(KeysymForVirtualKey(vk), 0u) << std::hex << vk;
  }
}

}  // namespace
}  // namespace orvane::engine::x11
