#include "frame/ui_hooks.h"

#include <spdlog/spdlog.h>

#include <mutex>

namespace orvane {

namespace {
std::mutex g_mutex;
MessageBoxHook g_hook;
}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard lock(g_mutex);
  g_hook = std::move(hook);
}

void ShowMessageBox(MessageIcon icon, const std::string& text, const std::string& title) {
  spdlog::info("message box ({}) \"{}\": {}", icon == MessageIcon::Error ? "error" : "information",
               title, text);
  MessageBoxHook hook;
  {
    std::lock_guard lock(g_mutex);
    hook = g_hook;
  }
  if (hook) hook(icon, text, title);
}

}  // namespace orvane
