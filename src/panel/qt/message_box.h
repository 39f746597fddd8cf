// The real message boxes behind the frame's message-box hook.
#pragma once

#include <string>

#include "frame/ui_hooks.h"

namespace orvane {

// Shows a modal box with the icon and title and returns once it was closed. Called on another
// thread, it is shown on the window thread and that thread waits for it.
void ShowQtMessageBox(MessageIcon icon, const std::string& text, const std::string& title);

}  // namespace orvane
