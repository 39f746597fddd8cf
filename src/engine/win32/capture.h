// Reading pixels of a window or of the screen into an Image through a 32-bit DIB section.
#pragma once

#include <windows.h>

#include "engine/image.h"

namespace orvane::engine::win32 {

enum class CaptureWay {
  // PrintWindow(PW_CLIENTONLY | PW_RENDERFULLCONTENT): the window's own picture as the system
  // composes it, covered or not (Windows 8.1 and later).
  Print,
  // BitBlt from the window's device context: the window's own surface where the system keeps one
  // (composition on Windows; Wine), else what the screen shows there.
  Copy,
};

// Print when PrintWindow draws the window into our surface; Copy when it refuses or draws nothing
// (Wine: a window of another process cannot paint into our device context, whose handle means
// nothing in that process, and PrintWindow still answers that it worked).
CaptureWay ChooseCaptureWay(HWND window, int client_width, int client_height);

// Captures [x, x+w) x [y, y+h) of `window`'s client area, which lies inside it, the way `way`
// says. False when the system refused (PrintWindow failing, a window that has gone).
bool CaptureWindow(HWND window, CaptureWay way, int client_width, int client_height, int x, int y, int w, int h,
                   Image& out);

// Captures [x, x+w) x [y, y+h) of the screen (screen pixels).
bool CaptureScreen(int x, int y, int w, int h, Image& out);

}  // namespace orvane::engine::win32
