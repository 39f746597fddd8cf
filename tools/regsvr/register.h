// What orvane-regsvr does with a component file, on this system.
#pragma once

#include <string>

namespace orvane::tools {

#ifdef _WIN32
inline constexpr const char* kRegistrationDone =
    "calls the file's own registration (DllRegisterServer), as the system's regsvr32 does: its COM class is "
    "registered for the current user";
inline constexpr const char* kComponentFileKind = "the component file (a COM server, dm.dll)";
inline constexpr const char* kRegistrationPlace = "registration";
#else
inline constexpr const char* kRegistrationDone =
    "records the ProgID the file serves against its absolute path in the component registry";
inline constexpr const char* kComponentFileKind = "the component file (a shared library)";
inline constexpr const char* kRegistrationPlace = "registry";
#endif

// Registers `file`: 0 with what was done in `done`; 3 when it is no loadable component, 4 when the
// registration cannot be written, each with the reason in `reason`.
int RegisterComponent(const std::string& file, std::string& done, std::string& reason);

}  // namespace orvane::tools
