// Reaching the automation component on Windows: the COM class registered for the ProgID, created
// in-process (CLSIDFromProgID + CoCreateInstance) and called by method name through IDispatch. So
// the program works with whichever component is registered under the ProgID.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "automation/component_object.h"

namespace orvane {

// A new object of the class registered for `progid`. COM is initialised on every thread that calls
// it or any of its methods, as a member of the process's multithreaded apartment. Null, with the
// reason logged (and returned), when no class is registered for `progid`, it cannot be created, or
// it does not answer a method of the contract by name (the optional methods may be missing).
std::unique_ptr<ComponentObject> CreateComObject(const std::string& progid, std::string* reason = nullptr);

// The file registered as the in-process server of `progid`'s class; nothing, with the reason, when
// none is.
std::optional<std::filesystem::path> RegisteredServerFile(const std::string& progid, std::string& reason);

// Joins the calling thread to the process's multithreaded apartment for the rest of its life
// (once per thread). False, logged once, when the thread is a single-threaded apartment already.
bool EnsureComOnThisThread();

}  // namespace orvane
