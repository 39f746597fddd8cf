// The installation's Windows parts: the private folder under the user's local application data,
// guarded by an access list of its own, and the system's regsvr32.
#include "app/install.h"
#include "app/private_folder_win32.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <memory>

#include "platform/files.h"
#include "platform/win32/utf16.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

using platform::win32::ErrorText;
using platform::win32::Utf8;

std::string Name(const fs::path& path) { return Utf8(path.wstring()); }

struct LocalMemory {
  void* p = nullptr;
  ~LocalMemory() {
    if (p) LocalFree(p);
  }
};

}  // namespace

std::wstring CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::unique_ptr<BYTE[]> buffer(new BYTE[size ? size : 1]);
  std::wstring sid;
  if (size && GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) {
    LocalMemory text;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid,
                               reinterpret_cast<LPWSTR*>(&text.p))) {
      sid = static_cast<wchar_t*>(text.p);
    }
  }
  CloseHandle(token);
  return sid;
}

namespace {

// The operator, the system and the administrators: those who may control the folder.
bool Trusted(PSID sid, const std::wstring& user) {
  LocalMemory text;
  if (!ConvertSidToStringSidW(sid, reinterpret_cast<LPWSTR*>(&text.p))) return false;
  const std::wstring name = static_cast<wchar_t*>(text.p);
  return name == user || name == L"S-1-5-18" || name == L"S-1-5-32-544" || name == L"S-1-3-0";  // CREATOR OWNER
}

constexpr ACCESS_MASK kWriting = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES |
                                 FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

}  // namespace

bool OthersMayWrite(const ACL* acl, const std::wstring& user) {
  if (acl == nullptr) return true;  // no access list: everyone may do everything
  for (DWORD i = 0; i < acl->AceCount; ++i) {
    ACE_HEADER* ace = nullptr;
    if (!GetAce(const_cast<ACL*>(acl), i, reinterpret_cast<void**>(&ace)) || ace->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      continue;
    }
    const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace);
    if ((allowed->Mask & kWriting) != 0 && !Trusted(const_cast<DWORD*>(&allowed->SidStart), user)) return true;
  }
  return false;
}

fs::path DefaultComponentFolder() {
  PWSTR local = nullptr;
  fs::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local))) folder = fs::path(local);
  CoTaskMemFree(local);
  if (folder.empty()) folder = fs::temp_directory_path();
  return folder / L"Orvane" / L"component";
}

bool PreparePrivateFolder(const fs::path& folder, std::string& reason) {
  const std::wstring user = CurrentUserSid();
  if (user.empty()) {
    reason = "cannot tell which user this process runs as";
    return false;
  }
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    std::error_code error;
    fs::create_directories(folder.parent_path(), error);
    // Only the user, the system and the administrators, inherited by everything inside; nothing
    // inherited from above.
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    LocalMemory descriptor;
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, FALSE};
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor.p,
                                                              nullptr)) {
      reason = "cannot make the access list of " + Name(folder) + ": " + ErrorText(GetLastError());
      return false;
    }
    security.lpSecurityDescriptor = descriptor.p;
    if (!CreateDirectoryW(folder.c_str(), &security) && GetLastError() != ERROR_ALREADY_EXISTS) {
      reason = "cannot create " + Name(folder) + ": " + ErrorText(GetLastError());
      return false;
    }
    attributes = GetFileAttributesW(folder.c_str());
  }
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    reason = Name(folder) + " is not a directory of its own";
    return false;
  }
  PSID owner = nullptr;
  PACL acl = nullptr;
  LocalMemory descriptor;
  const DWORD got = GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT,
                                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                                          &acl, nullptr, &descriptor.p);
  if (got != ERROR_SUCCESS) {
    reason = "cannot examine " + Name(folder) + ": " + ErrorText(got);
    return false;
  }
  if (!owner || !Trusted(owner, user)) {
    reason = Name(folder) + " belongs to another user";
    return false;
  }
  if (OthersMayWrite(acl, user)) {
    reason = Name(folder) + " may be written by others";
    return false;
  }
  return true;
}

bool WriteComponentCopy(const fs::path& target, std::span<const unsigned char> bytes, std::string& reason) {
  std::string error;
  if (platform::ReplaceFileAtomically(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                      &error)) {
    return true;
  }
  reason = Name(target) + ": " + error;
  return false;
}

std::vector<std::string> RegistrationArguments(const fs::path& component) { return {"/s", Name(component)}; }

fs::path SystemRegistrationTool() {
  wchar_t folder[MAX_PATH];
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  return fs::path(std::wstring(folder, n < MAX_PATH ? n : 0)) / L"regsvr32.exe";
}

}  // namespace orvane
