// A component object that answers every call at once: a version of "7.2450", misses for searches,
// 1 for the rest. Tests derive from it and override only what they watch.
#pragma once

#include <string>

#include "automation/component_object.h"

namespace orvane::testing {

class QuietObject : public ComponentObject {
 public:
  std::string Ver() override { return kComponentVersion; }
  int SetPath(const std::string&) override { return 1; }
  int SetDict(int, const std::string&) override { return 1; }
  int BindWindowEx(int64_t, const std::string&, const std::string&, const std::string&,
                   const std::string&, int) override { return 1; }
  std::string FindPicE(int, int, int, int, const std::string&, const std::string&, double,
                       int) override { return "-1|-1|-1"; }
  std::string FindStrE(int, int, int, int, const std::string&, const std::string&,
                       double) override { return "-1|-1|-1"; }
  int MoveTo(int, int) override { return 1; }
  int LeftClick() override { return 1; }
  int RightClick() override { return 1; }
  int LeftDoubleClick() override { return 1; }
  int WheelDown() override { return 1; }
  int KeyPress(int) override { return 1; }
  int KeyDown(int) override { return 1; }
  int KeyUp(int) override { return 1; }
  int SendString(int64_t, const std::string&) override { return 1; }
};

}  // namespace orvane::testing
