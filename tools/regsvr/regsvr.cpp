// Registers a component file: orvane-regsvr <file> [-s]
// Records the ProgID the file serves against its absolute path in the component registry. With -s
// it prints nothing. Exit 0 on success, 3 when the file is no loadable component, 4 when the registry
// cannot be written, 2 on a usage error.
#include <cstdio>
#include <cstring>
#include <string>

#include "automation/component_library.h"

int main(int argc, char** argv) {
  const char* file = nullptr;
  bool silent = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-s") == 0) {
      silent = true;
    } else if (file == nullptr) {
      file = argv[i];
    } else {
      file = nullptr;
      break;
    }
  }
  if (file == nullptr) {
    std::fprintf(stderr, "usage: orvane-regsvr <component file> [-s]\n");
    return 2;
  }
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
