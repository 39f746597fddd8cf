// What the frame asks of a user interface: message boxes. The Qt window installs the real hook; a
// headless run (and a test) logs them or records them.
#pragma once

#include <functional>
#include <string>

namespace orvane {

enum class MessageIcon { Information, Error };

using MessageBoxHook =
    std::function<void(MessageIcon icon, const std::string& text, const std::string& title)>;

// Installs the hook for the whole process; an empty hook restores logging only.
void SetMessageBoxHook(MessageBoxHook hook);
// Shows a message box and returns when it was closed. Always logged as well.
void ShowMessageBox(MessageIcon icon, const std::string& text, const std::string& title);

}  // namespace orvane
