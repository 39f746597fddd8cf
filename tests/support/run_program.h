// Running a built program to its end from a test, with its output captured.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace orvane::testing {

struct RunResult {
  int exit_code = -1;  // -1 when it did not start or did not exit normally
  std::string out, err;
};

// Runs `program` with `args` and extra environment `env` (a value of "" unsets the variable) to
// its end (killed after 20 s), in `folder` when given.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env = {}, const std::string& folder = "");

}  // namespace orvane::testing
