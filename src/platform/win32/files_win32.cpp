// Whole files read and replaced with Win32 calls; names go as UTF-16.
#include "platform/files.h"

#include <windows.h>

#include <random>

#include "platform/win32/utf16.h"

namespace orvane::platform {
namespace {

using win32::ErrorText;

struct File {
  HANDLE h;
  explicit File(HANDLE handle) : h(handle) {}
  ~File() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool Ok() const { return h != INVALID_HANDLE_VALUE; }
};

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = DWORD(std::min<size_t>(bytes.size(), 1u << 20));
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// The file a link (a symbolic link or junction) names, followed to its end; the path itself
// otherwise.
std::filesystem::path FinalTarget(const std::filesystem::path& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return target;
  File file(CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Ok()) return target;
  wchar_t final_path[32768];
  const DWORD n = GetFinalPathNameByHandleW(file.h, final_path, DWORD(std::size(final_path)), FILE_NAME_NORMALIZED);
  if (n == 0 || n >= std::size(final_path)) return target;
  return std::filesystem::path(std::wstring(final_path, n));
}

}  // namespace

FileRead ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  File file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Ok()) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? FileRead::Missing : FileRead::Unreadable;
  }
  bytes.clear();
  char buffer[4096];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.h, buffer, sizeof buffer, &n, nullptr)) return FileRead::Unreadable;
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return FileRead::Read;
}

bool ReplaceFileAtomically(const std::filesystem::path& requested, std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const std::filesystem::path target = FinalTarget(requested);
  const std::string name = win32::Utf8(target.wstring());
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return fail(name + " is not a plain file");
    // Made read-only by the operator (or not ours to write): left as it is.
    if (attributes & FILE_ATTRIBUTE_READONLY) return fail(name + " is read-only");
    File probe(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.Ok() && GetLastError() == ERROR_ACCESS_DENIED) return fail(name + " is read-only");
  }

  // A new name of our own beside the target: never follows or reuses a file planted there.
  std::filesystem::path temp;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    temp = target;
    temp += L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(std::random_device{}() % 1000000);
    handle = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    return fail("cannot create " + win32::Utf8(temp.wstring()) + ": " + ErrorText(GetLastError()));
  }
  bool ok;
  {
    File file(handle);
    ok = WriteAll(file.h, bytes) && FlushFileBuffers(file.h);
  }
  DWORD code = ok ? 0 : GetLastError();
  // ReplaceFileW keeps the replaced file's attributes and access rights, as the mode is kept on Linux.
  if (ok && exists && !ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                    nullptr)) {
    ok = false;
    code = GetLastError();
  }
  if (ok && !exists && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    code = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temp.c_str());
    return fail("cannot write: " + ErrorText(code));
  }
  return true;
}

}  // namespace orvane::platform
