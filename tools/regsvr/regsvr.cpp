// Registers a component file: orvane-regsvr <file> [-s]
// Records the ProgID the file serves against its absolute path in the component registry. With -s
// it prints nothing. Exit 0 on success, 3 when the file is no loadable component, 4 when the registry
// cannot be written, 2 on a usage error.
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "automation/component_library.h"

int main(int argc, char** argv) {
  std::string path;
  bool silent = false;
  orvane::CommandLine cli("orvane-regsvr", "orvane-regsvr FILE [-s]",
                          "Registers a component file: records the ProgID the file serves against its "
                          "absolute path in the component registry. Exit code 0 when registered, 2 on a "
                          "bad argument, 3 when the file is no loadable component, 4 when the registry "
                          "cannot be written.");
  cli->add_option("FILE", path, "the component file (a shared library)")->required()->check(orvane::PathName);
  cli->add_flag("-s", silent, "silent: print nothing, the exit code tells");
  if (const auto code = cli.Parse(argc, argv)) return *code;
  const char* file = path.c_str();
  std::string reason;
  const auto progid = orvane::ComponentProgId(file, reason);
  if (!progid) {
    if (!silent) std::fprintf(stderr, "orvane-regsvr: %s\n", reason.c_str());
    return 3;
  }
  const orvane::ComponentRegistry registry(orvane::ComponentRegistry::DefaultPath());
  if (!registry.Register(*progid, file, reason)) {
    if (!silent) std::fprintf(stderr, "orvane-regsvr: %s\n", reason.c_str());
    return 4;
  }
  if (!silent) {
    std::printf("registered %s: %s in %s\n", progid->c_str(), file, registry.file().c_str());
  }
  return 0;
}
