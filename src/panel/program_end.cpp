#include "panel/program_end.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <mutex>

namespace orvane {

namespace {
std::mutex g_mutex;
ProgramEndHook g_hook;
}  // namespace

void SetProgramEndHook(ProgramEndHook hook) {
  std::lock_guard lock(g_mutex);
  g_hook = std::move(hook);
}

void EndProgram(int exit_code) {
  spdlog::warn("the program ends now (exit code {})", exit_code);
  ProgramEndHook hook;
  {
    std::lock_guard lock(g_mutex);
    hook = g_hook;
  }
  if (hook) {
    hook(exit_code);
    return;
  }
  spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
  std::_Exit(exit_code);
}

}  // namespace orvane
