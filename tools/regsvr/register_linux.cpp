#include "regsvr/register.h"

#include "automation/component_library.h"

namespace orvane::tools {

int RegisterComponent(const std::string& file, std::string& done, std::string& reason) {
  const auto progid = ComponentProgId(file, reason);
  if (!progid) return 3;
  const ComponentRegistry registry(ComponentRegistry::DefaultPath());
  if (!registry.Register(*progid, file, reason)) return 4;
  done = "registered " + *progid + ": " + file + " in " + registry.file().string();
  return 0;
}

}  // namespace orvane::tools
