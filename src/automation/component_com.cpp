#include "automation/component_com.h"

#include <windows.h>
#include <ole2.h>

#include <spdlog/spdlog.h>

#include <map>
#include <mutex>
#include <vector>

#include "automation/registered_component.h"
#include "platform/win32/utf16.h"

namespace orvane {
namespace {

using platform::win32::ErrorText;
using platform::win32::Utf8;
using platform::win32::Wide;

std::string HresultText(HRESULT hr) { return ErrorText(static_cast<unsigned long>(hr)); }

// COM for one thread, from its first call to its end.
class ThreadCom {
 public:
  ThreadCom() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    joined_ = SUCCEEDED(hr);
    if (hr == RPC_E_CHANGED_MODE) {
      spdlog::warn("component: this thread is a single-threaded COM apartment already; its calls go as they can");
    } else if (FAILED(hr)) {
      spdlog::error("component: COM cannot be initialised on this thread: {}", HresultText(hr));
    }
  }
  ~ThreadCom() {
    if (joined_) CoUninitialize();
  }
  bool joined() const { return joined_; }

 private:
  bool joined_ = false;
};

// Every method of the contract, as the object is asked by name; the last two may be missing.
const std::vector<const wchar_t*> kRequired = {L"Ver",       L"SetPath",         L"SetDict",   L"BindWindowEx",
                                               L"FindPicE",  L"FindStrE",        L"MoveTo",    L"LeftClick",
                                               L"RightClick", L"LeftDoubleClick", L"WheelDown", L"KeyPress",
                                               L"KeyDown",   L"KeyUp",           L"SendString"};
const std::vector<const wchar_t*> kOptional = {L"FindPicBest", L"FindStrBest"};

// One VARIANT argument that frees itself.
struct Arg {
  VARIANT v;
  Arg() { VariantInit(&v); }
  explicit Arg(int value) : Arg() {
    v.vt = VT_I4;
    v.lVal = value;
  }
  explicit Arg(double value) : Arg() {
    v.vt = VT_R8;
    v.dblVal = value;
  }
  explicit Arg(const std::string& text) : Arg() {
    const std::wstring wide = Wide(text);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(wide.data(), UINT(wide.size()));
  }
  // A window handle: 32 bits suffice for a handle (the system sign-extends them), as the contract's
  // callers pass it; a larger value goes whole.
  static Arg Window(int64_t handle) {
    Arg a;
    if (handle >= INT32_MIN && handle <= INT32_MAX) {
      a.v.vt = VT_I4;
      a.v.lVal = int32_t(handle);
    } else {
      a.v.vt = VT_I8;
      a.v.llVal = handle;
    }
    return a;
  }
  Arg(Arg&& other) noexcept : v(other.v) { VariantInit(&other.v); }
  Arg(const Arg&) = delete;
  ~Arg() { VariantClear(&v); }
};

class DispatchObject final : public ComponentObject {
 public:
  DispatchObject(IDispatch* object, std::map<std::wstring, DISPID> ids) : object_(object), ids_(std::move(ids)) {}
  ~DispatchObject() override {
    EnsureComOnThisThread();
    object_->Release();
  }

  std::string Ver() override { return Text(L"Ver", {}); }
  int SetPath(const std::string& folder) override { return Int(L"SetPath", Args(Arg(folder))); }
  int SetDict(int index, const std::string& file) override { return Int(L"SetDict", Args(Arg(index), Arg(file))); }
  int BindWindowEx(int64_t window, const std::string& display, const std::string& mouse, const std::string& keypad,
                   const std::string& public_modes, int mode) override {
    return Int(L"BindWindowEx",
               Args(Arg::Window(window), Arg(display), Arg(mouse), Arg(keypad), Arg(public_modes), Arg(mode)));
  }
  std::string FindPicE(int x1, int y1, int x2, int y2, const std::string& names, const std::string& delta,
                       double similarity, int direction) override {
    return Text(L"FindPicE", Args(Arg(x1), Arg(y1), Arg(x2), Arg(y2), Arg(names), Arg(delta), Arg(similarity),
                                  Arg(direction)));
  }
  std::string FindStrE(int x1, int y1, int x2, int y2, const std::string& words, const std::string& colours,
                       double similarity) override {
    return Text(L"FindStrE",
                Args(Arg(x1), Arg(y1), Arg(x2), Arg(y2), Arg(words), Arg(colours), Arg(similarity)));
  }
  std::string FindPicBest(int x1, int y1, int x2, int y2, const std::string& names,
                          const std::string& delta) override {
    return Text(L"FindPicBest", Args(Arg(x1), Arg(y1), Arg(x2), Arg(y2), Arg(names), Arg(delta)));
  }
  std::string FindStrBest(int x1, int y1, int x2, int y2, const std::string& words,
                          const std::string& colours) override {
    return Text(L"FindStrBest", Args(Arg(x1), Arg(y1), Arg(x2), Arg(y2), Arg(words), Arg(colours)));
  }
  int MoveTo(int x, int y) override { return Int(L"MoveTo", Args(Arg(x), Arg(y))); }
  int LeftClick() override { return Int(L"LeftClick", {}); }
  int RightClick() override { return Int(L"RightClick", {}); }
  int LeftDoubleClick() override { return Int(L"LeftDoubleClick", {}); }
  int WheelDown() override { return Int(L"WheelDown", {}); }
  int KeyPress(int code) override { return Int(L"KeyPress", Args(Arg(code))); }
  int KeyDown(int code) override { return Int(L"KeyDown", Args(Arg(code))); }
  int KeyUp(int code) override { return Int(L"KeyUp", Args(Arg(code))); }
  int SendString(int64_t window, const std::string& text) override {
    return Int(L"SendString", Args(Arg::Window(window), Arg(text)));
  }

 private:
  template <typename... A>
  static std::vector<Arg> Args(A&&... args) {
    std::vector<Arg> list;
    (list.push_back(std::move(args)), ...);
    return list;
  }

  // Calls `method` by its DISPID; false (logged) when the object refused the call or lacks it.
  bool Call(const wchar_t* method, std::vector<Arg>& args, VARIANT& result) {
    VariantInit(&result);
    const auto id = ids_.find(method);
    if (id == ids_.end()) return false;  // an optional method the object lacks
    EnsureComOnThisThread();
    // The arguments go last first.
    std::vector<VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(it->v);
    DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
    EXCEPINFO exception{};
    UINT arg_error = 0;
    const HRESULT hr =
        object_->Invoke(id->second, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &exception,
                        &arg_error);
    if (SUCCEEDED(hr)) return true;
    if (exception.bstrSource) SysFreeString(exception.bstrSource);
    if (exception.bstrDescription) SysFreeString(exception.bstrDescription);
    if (exception.bstrHelpFile) SysFreeString(exception.bstrHelpFile);
    spdlog::error("component: {} failed: {}", Utf8(method), HresultText(hr));
    return false;
  }

  std::string Text(const wchar_t* method, std::vector<Arg> args) {
    VARIANT result;
    if (!Call(method, args, result)) return {};
    VARIANT text;
    VariantInit(&text);
    std::string out;
    if (SUCCEEDED(VariantChangeType(&text, &result, 0, VT_BSTR)) && text.bstrVal) {
      out = Utf8(std::wstring_view(text.bstrVal, SysStringLen(text.bstrVal)));
    }
    VariantClear(&text);
    VariantClear(&result);
    return out;
  }

  int Int(const wchar_t* method, std::vector<Arg> args) {
    VARIANT result;
    if (!Call(method, args, result)) return 0;
    VARIANT number;
    VariantInit(&number);
    int out = 0;
    if (SUCCEEDED(VariantChangeType(&number, &result, 0, VT_I4))) out = number.lVal;
    VariantClear(&number);
    VariantClear(&result);
    return out;
  }

  IDispatch* object_;
  const std::map<std::wstring, DISPID> ids_;
};

// The class id registered for `progid`; false with the reason when there is none.
bool ClassOf(const std::string& progid, CLSID& clsid, std::string& reason) {
  const HRESULT hr = CLSIDFromProgID(Wide(progid).c_str(), &clsid);
  if (SUCCEEDED(hr)) return true;
  reason = progid + " is not registered (" + HresultText(hr) + ")";
  return false;
}

}  // namespace

bool EnsureComOnThisThread() {
  thread_local ThreadCom com;
  return com.joined();
}

std::unique_ptr<ComponentObject> CreateComObject(const std::string& progid, std::string* reason_out) {
  EnsureComOnThisThread();
  std::string reason;
  std::unique_ptr<ComponentObject> object;
  CLSID clsid{};
  IDispatch* dispatch = nullptr;
  if (ClassOf(progid, clsid, reason)) {
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                        reinterpret_cast<void**>(&dispatch));
    if (FAILED(hr)) reason = "cannot create an object of " + progid + ": " + HresultText(hr);
  }
  if (dispatch) {
    std::map<std::wstring, DISPID> ids;
    std::string missing;
    auto look_up = [&](const wchar_t* name, bool required) {
      LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
      DISPID id = DISPID_UNKNOWN;
      if (SUCCEEDED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
        ids[name] = id;
      } else if (required) {
        missing += (missing.empty() ? "" : ", ") + Utf8(name);
      }
    };
    for (const wchar_t* name : kRequired) look_up(name, true);
    for (const wchar_t* name : kOptional) look_up(name, false);
    if (missing.empty()) {
      object = std::make_unique<DispatchObject>(dispatch, std::move(ids));
    } else {
      // Another component, or an incomplete one: installing ours is the remedy.
      reason = "the object of " + progid + " lacks " + missing;
      dispatch->Release();
    }
  }
  if (!object) spdlog::error("cannot create a {} object: {}", progid, reason);
  if (reason_out) *reason_out = reason;
  return object;
}

std::optional<std::filesystem::path> RegisteredServerFile(const std::string& progid, std::string& reason) {
  EnsureComOnThisThread();
  CLSID clsid{};
  if (!ClassOf(progid, clsid, reason)) return std::nullopt;
  LPOLESTR text = nullptr;
  if (FAILED(StringFromCLSID(clsid, &text))) {
    reason = "cannot name the class of " + progid;
    return std::nullopt;
  }
  const std::wstring key = std::wstring(L"Software\\Classes\\CLSID\\") + text + L"\\InprocServer32";
  CoTaskMemFree(text);
  // The user's classes over the machine's, as the classes root shows them to the user's programs.
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    wchar_t file[MAX_PATH * 4];
    DWORD size = sizeof file;
    if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, file, &size) ==
        ERROR_SUCCESS) {
      return std::filesystem::path(file);
    }
  }
  reason = "the class of " + progid + " names no in-process server";
  return std::nullopt;
}

std::unique_ptr<ComponentObject> CreateRegisteredComponentObject(const std::string& progid, std::string* reason) {
  return CreateComObject(progid, reason);
}

}  // namespace orvane
