// An object of the component registered on this system for a ProgID, however this system registers
// components: on Linux our registry file (component_library.h), on Windows the COM class registered
// for the ProgID (component_com.h).
#pragma once

#include <memory>
#include <string>

#include "automation/component_object.h"

namespace orvane {

// Null, with the reason logged (and returned), when no usable component is registered for `progid`.
std::unique_ptr<ComponentObject> CreateRegisteredComponentObject(const std::string& progid,
                                                                 std::string* reason = nullptr);

}  // namespace orvane
