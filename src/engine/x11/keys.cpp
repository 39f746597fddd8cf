#include "engine/x11/keys.h"

#define XK_MISCELLANY
#define XK_LATIN1
#define XK_XKB_KEYS
#include <X11/XF86keysym.h>
#include <X11/keysymdef.h>

namespace orvane::engine::x11 {

unsigned long KeysymForVirtualKey(int vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');  // the key, not the capital letter
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);  // VK_NUMPAD0..9
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);    // VK_F1..F24
  switch (vk) {
    case 0x03: return XK_Cancel;         // VK_CANCEL
    case 0x08: return XK_BackSpace;      // VK_BACK
    case 0x09: return XK_Tab;            // VK_TAB
    case 0x0C: return XK_Clear;          // VK_CLEAR
    case 0x0D: return XK_Return;         // VK_RETURN
    case 0x10: return XK_Shift_L;        // VK_SHIFT
    case 0x11: return XK_Control_L;      // VK_CONTROL
    case 0x12: return XK_Alt_L;          // VK_MENU
    case 0x13: return XK_Pause;          // VK_PAUSE
    case 0x14: return XK_Caps_Lock;      // VK_CAPITAL
    case 0x1B: return XK_Escape;         // VK_ESCAPE
    case 0x20: return XK_space;          // VK_SPACE
    case 0x21: return XK_Prior;          // VK_PRIOR (Page Up)
    case 0x22: return XK_Next;           // VK_NEXT (Page Down)
    case 0x23: return XK_End;            // VK_END
    case 0x24: return XK_Home;           // VK_HOME
    case 0x25: return XK_Left;           // VK_LEFT
    case 0x26: return XK_Up;             // VK_UP
    case 0x27: return XK_Right;          // VK_RIGHT
    case 0x28: return XK_Down;           // VK_DOWN
    case 0x29: return XK_Select;         // VK_SELECT
    case 0x2A: return XK_Print;          // VK_PRINT
    case 0x2B: return XK_Execute;        // VK_EXECUTE
    case 0x2C: return XK_Print;          // VK_SNAPSHOT
    case 0x2D: return XK_Insert;         // VK_INSERT
    case 0x2E: return XK_Delete;         // VK_DELETE
    case 0x2F: return XK_Help;           // VK_HELP
    case 0x5B: return XK_Super_L;        // VK_LWIN
    case 0x5C: return XK_Super_R;        // VK_RWIN
    case 0x5D: return XK_Menu;           // VK_APPS
    case 0x5F: return XF86XK_Sleep;      // VK_SLEEP
    case 0x6A: return XK_KP_Multiply;    // VK_MULTIPLY
    case 0x6B: return XK_KP_Add;         // VK_ADD
    case 0x6C: return XK_KP_Separator;   // VK_SEPARATOR
    case 0x6D: return XK_KP_Subtract;    // VK_SUBTRACT
    case 0x6E: return XK_KP_Decimal;     // VK_DECIMAL
    case 0x6F: return XK_KP_Divide;      // VK_DIVIDE
    case 0x90: return XK_Num_Lock;       // VK_NUMLOCK
    case 0x91: return XK_Scroll_Lock;    // VK_SCROLL
    case 0xA0: return XK_Shift_L;        // VK_LSHIFT
    case 0xA1: return XK_Shift_R;        // VK_RSHIFT
    case 0xA2: return XK_Control_L;      // VK_LCONTROL
    case 0xA3: return XK_Control_R;      // VK_RCONTROL
    case 0xA4: return XK_Alt_L;          // VK_LMENU
    case 0xA5: return XK_Alt_R;          // VK_RMENU
    case 0xAD: return XF86XK_AudioMute;         // VK_VOLUME_MUTE
    case 0xAE: return XF86XK_AudioLowerVolume;  // VK_VOLUME_DOWN
    case 0xAF: return XF86XK_AudioRaiseVolume;  // VK_VOLUME_UP
    case 0xB0: return XF86XK_AudioNext;         // VK_MEDIA_NEXT_TRACK
    case 0xB1: return XF86XK_AudioPrev;         // VK_MEDIA_PREV_TRACK
    case 0xB2: return XF86XK_AudioStop;         // VK_MEDIA_STOP
    case 0xB3: return XF86XK_AudioPlay;         // VK_MEDIA_PLAY_PAUSE
    case 0xBA: return XK_semicolon;      // VK_OEM_1   ;:
    case 0xBB: return XK_equal;          // VK_OEM_PLUS =+
    case 0xBC: return XK_comma;          // VK_OEM_COMMA ,<
    case 0xBD: return XK_minus;          // VK_OEM_MINUS -_
    case 0xBE: return XK_period;         // VK_OEM_PERIOD .>
    case 0xBF: return XK_slash;          // VK_OEM_2   /?
    case 0xC0: return XK_grave;          // VK_OEM_3   `~
    case 0xDB: return XK_bracketleft;    // VK_OEM_4   [{
    case 0xDC: return XK_backslash;      // VK_OEM_5   \|
    case 0xDD: return XK_bracketright;   // VK_OEM_6   ]}
    case 0xDE: return XK_apostrophe;     // VK_OEM_7   '"
    case 0xE2: return XK_less;           // VK_OEM_102 <> beside left Shift
    default: return 0;
  }
}

}  // namespace orvane::engine::x11
