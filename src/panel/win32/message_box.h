// The real message boxes behind the frame's message-box hook, in Win32.
#pragma once

#include <string>

#include "frame/ui_hooks.h"

namespace orvane {

// Shows a modal box with the icon and title and returns once it was closed: owned by the panel's
// window when called on its thread while it shows, else a box of its own on the calling thread.
void ShowWin32MessageBox(MessageIcon icon, const std::string& text, const std::string& title);

}  // namespace orvane
