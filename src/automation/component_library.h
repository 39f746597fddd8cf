// Reaching the automation component: the registry that maps a ProgID to the component's file, and
// late binding of its methods by name.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "automation/component_object.h"

namespace orvane {

// A small text file, one "progid=absolute path" line per registered component.
class ComponentRegistry {
 public:
  explicit ComponentRegistry(std::filesystem::path file) : file_(std::move(file)) {}
  // $ORVANE_REGISTRY when set, else $XDG_CONFIG_HOME/orvane/components (~/.config when unset);
  // empty (no registry: every look-up refused) when neither that nor HOME is set.
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& file() const { return file_; }
  // The file registered for `progid`; nothing, with the reason, when the registry is missing,
  // unreadable or malformed, does not name it, or it (or its folder) could be changed by someone
  // other than the operator or root.
  std::optional<std::string> Lookup(const std::string& progid, std::string& reason) const;
  // Records `progid` → `component` (made absolute), replacing the file atomically.
  bool Register(const std::string& progid, const std::filesystem::path& component,
                std::string& reason) const;

 private:
  std::filesystem::path file_;
};

// A new object of `progid` from the component the registry names, its methods bound by name.
// Null, with the reason logged (and returned), when the component is missing, could be changed by
// someone other than the operator or root (it is never loaded then), is not loadable, lacks a
// method of the contract, or does not serve `progid`.
std::unique_ptr<ComponentObject> CreateComponentObject(const std::string& progid,
                                                       const ComponentRegistry& registry,
                                                       std::string* reason = nullptr);

// The ProgID a component file serves; nothing when it is not a loadable component.
std::optional<std::string> ComponentProgId(const std::filesystem::path& component, std::string& reason);

}  // namespace orvane
