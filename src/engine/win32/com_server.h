// dm.dll on Windows: our component as an in-process COM server. Its class answers IDispatch by
// method name for every method of the contract (docs/component.md); it registers itself per user.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orvane::engine::win32 {

// Our class's id ("{AB973D0B-…}"): ours alone; the contract names only the ProgID.
extern const CLSID kComponentClassId;
inline constexpr const wchar_t* kComponentClassIdText = L"{AB973D0B-355C-4843-AB77-4CE5BA559487}";

// The methods the class answers, in the order of their DISPIDs (1, 2, …).
std::vector<std::wstring> DispatchMethodNames();

}  // namespace orvane::engine::win32
