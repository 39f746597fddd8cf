// Registers a component file: orvane-regsvr <file> [-s]
// On Linux it records the ProgID the file serves against its absolute path in the component
// registry; on Windows it calls the file's own registration (DllRegisterServer), as regsvr32 does.
// With -s it prints nothing. Exit 0 on success, 3 when the file is no loadable component, 4 when the
// registration cannot be written, 2 on a usage error.
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "regsvr/register.h"

int main(int argc, char** argv) {
  std::string path;
  bool silent = false;
  orvane::CommandLine cli("orvane-regsvr", "orvane-regsvr FILE [-s]",
                          std::string("Registers a component file: ") + orvane::tools::kRegistrationDone +
                              ". Exit code 0 when registered, 2 on a bad argument, 3 when the file is no "
                              "loadable component, 4 when the " +
                              orvane::tools::kRegistrationPlace + " cannot be written.");
  cli->add_option("FILE", path, orvane::tools::kComponentFileKind)->required()->check(orvane::PathName);
  cli->add_flag("-s", silent, "silent: print nothing, the exit code tells");
  if (const auto code = cli.Parse(argc, argv)) return *code;
  std::string done, reason;
  const int code = orvane::tools::RegisterComponent(path, done, reason);
  if (silent) return code;
  if (code == 0) {
    std::printf("%s\n", done.c_str());
  } else {
    std::fprintf(stderr, "orvane-regsvr: %s\n", reason.c_str());
  }
  return code;
}
