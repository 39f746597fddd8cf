// The COM server: the class factory, the dispatch object over one EngineObject, and per-user
// registration (HKEY_CURRENT_USER\Software\Classes; also the machine's classes when registered by
// an elevated administrator, since an elevated process does not read the user's).
#include "engine/win32/com_server.h"

#include <ole2.h>
#include <olectl.h>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <mutex>
#include <variant>

#include "automation/component_object.h"
#include "engine/engine_object.h"
#include "platform/win32/utf16.h"

namespace orvane::engine::win32 {

// {AB973D0B-355C-4843-AB77-4CE5BA559487}
const CLSID kComponentClassId = {0xab973d0b, 0x355c, 0x4843, {0xab, 0x77, 0x4c, 0xe5, 0xba, 0x55, 0x94, 0x87}};

namespace {

using platform::win32::Utf8;
using platform::win32::Wide;

// Set in DllMain. ModulePath needs it because a null handle would give the path of the host's
// executable instead of this DLL's.
HMODULE g_module = nullptr;
std::atomic<long> g_objects{0};  // live dispatch objects and factories
std::atomic<long> g_locks{0};    // IClassFactory::LockServer

// What a method takes and gives, as the caller's VARIANTs are converted.
enum class Kind { Text, Int, Window, Real };
using Value = std::variant<std::string, int, int64_t, double>;
using Values = std::vector<Value>;

// These four read an argument by its place. std::get throws when the stored type differs, so a row
// of Methods() must read each argument with the function for its declared kind: T with S, N with
// I, H with W, R with D.
const std::string& S(const Values& v, size_t i) { return std::get<std::string>(v[i]); }
int I(const Values& v, size_t i) { return std::get<int>(v[i]); }
int64_t W(const Values& v, size_t i) { return std::get<int64_t>(v[i]); }
double D(const Values& v, size_t i) { return std::get<double>(v[i]); }

// One callable method. `args` lists the kinds in the order the caller writes them, and its length
// is the exact number of arguments accepted. `call` is a plain function pointer, so the lambdas
// can capture nothing.
struct Method {
  const wchar_t* name;
  std::vector<Kind> args;
  Value (*call)(EngineObject& o, const Values& a);
};

constexpr Kind T = Kind::Text, N = Kind::Int, H = Kind::Window, R = Kind::Real;

// The table behind both name lookup and calls. A method's dispatch id is its index plus one (Ver
// is 1, SetPath 2, SetDict 3), so moving a row changes the ids after it. Each row must answer with
// a std::string or an int, the two types Invoke can pass back.
const std::vector<Method>& Methods() {
  static const std::vector<Method> methods = {
      {L"Ver", {}, [](EngineObject& o, const Values&) -> Value { return o.Ver(); }},
      {L"SetPath", {T}, [](EngineObject& o, const Values& a) -> Value { return o.SetPath(S(a, 0)); }},
      {L"SetDict", {N, T}, [](EngineObject& o, const Values& a) -> Value { return o.SetDict(I(a, 0), S(a, 1)); }},
      {L"BindWindowEx", {H, T, T, T, T, N},
       [](EngineObject& o, const Values& a) -> Value {
         return o.BindWindowEx(W(a, 0), S(a, 1), S(a, 2), S(a, 3), S(a, 4), I(a, 5));
       }},
      {L"FindPicE", {N, N, N, N, T, T, R, N},
       [](EngineObject& o, const Values& a) -> Value {
         return o.FindPicE(I(a, 0), I(a, 1), I(a, 2), I(a, 3), S(a, 4), S(a, 5), D(a, 6), I(a, 7));
       }},
      {L"FindStrE", {N, N, N, N, T, T, R},
       [](EngineObject& o, const Values& a) -> Value {
         return o.FindStrE(I(a, 0), I(a, 1), I(a, 2), I(a, 3), S(a, 4), S(a, 5), D(a, 6));
       }},
      {L"FindPicBest", {N, N, N, N, T, T},
       [](EngineObject& o, const Values& a) -> Value {
         return o.FindPicBest(I(a, 0), I(a, 1), I(a, 2), I(a, 3), S(a, 4), S(a, 5));
       }},
      {L"FindStrBest", {N, N, N, N, T, T},
       [](EngineObject& o, const Values& a) -> Value {
         return o.FindStrBest(I(a, 0), I(a, 1), I(a, 2), I(a, 3), S(a, 4), S(a, 5));
       }},
      {L"MoveTo", {N, N}, [](EngineObject& o, const Values& a) -> Value { return o.MoveTo(I(a, 0), I(a, 1)); }},
      {L"LeftClick", {}, [](EngineObject& o, const Values&) -> Value { return o.LeftClick(); }},
      {L"RightClick", {}, [](EngineObject& o, const Values&) -> Value { return o.RightClick(); }},
      {L"LeftDoubleClick", {}, [](EngineObject& o, const Values&) -> Value { return o.LeftDoubleClick(); }},
      {L"WheelDown", {}, [](EngineObject& o, const Values&) -> Value { return o.WheelDown(); }},
      {L"KeyPress", {N}, [](EngineObject& o, const Values& a) -> Value { return o.KeyPress(I(a, 0)); }},
      {L"KeyDown", {N}, [](EngineObject& o, const Values& a) -> Value { return o.KeyDown(I(a, 0)); }},
      {L"KeyUp", {N}, [](EngineObject& o, const Values& a) -> Value { return o.KeyUp(I(a, 0)); }},
      {L"SendString", {H, T},
       [](EngineObject& o, const Values& a) -> Value { return o.SendString(W(a, 0), S(a, 1)); }},
  };
  return methods;
}

// Converts one argument; the caller's type is refused when the value cannot be had as `kind`.
HRESULT Convert(const VARIANT& given, Kind kind, Value& out) {
  VARIANT plain, converted;
  VariantInit(&plain);
  VariantInit(&converted);
  // Script hosts may pass a variable by reference; this makes a plain copy of the value it refers
  // to and leaves the caller's own untouched.
  HRESULT hr = VariantCopyInd(&plain, const_cast<VARIANT*>(&given));
  if (FAILED(hr)) return hr;
  // A window handle is taken as 64 bits so that none of it is cut off. The change of type is the
  // system's: the text "12" is accepted for an Int and becomes 12, while "abc" is refused.
  const VARTYPE type = kind == Kind::Text ? VT_BSTR : kind == Kind::Int ? VT_I4 : kind == Kind::Window ? VT_I8 : VT_R8;
  hr = VariantChangeType(&converted, &plain, 0, type);
  // Freed before the result is tested, so both ways out release the copy.
  VariantClear(&plain);
  if (FAILED(hr)) return hr;
  switch (kind) {
    case Kind::Text:
      // A null BSTR stands for an empty string. The length comes from the BSTR itself, so a zero
      // character inside the text does not end it.
      out = Utf8(converted.bstrVal ? std::wstring_view(converted.bstrVal, SysStringLen(converted.bstrVal))
                                   : std::wstring_view());
      break;
    case Kind::Int: out = int(converted.lVal); break;
    case Kind::Window: out = int64_t(converted.llVal); break;
    case Kind::Real: out = converted.dblVal; break;
  }
  // The text has been copied into `out` by now, so the converted BSTR can be freed.
  VariantClear(&converted);
  return S_OK;
}

// IUnknown for an object of ours that answers one interface: counted references, and counted among
// the objects that keep the DLL loaded.
template <typename Interface>
class Counted : public Interface {
 public:
  Counted() { ++g_objects; }
  // Virtual because Release deletes through this base class, and the members of the derived object
  // must be destroyed too.
  virtual ~Counted() { --g_objects; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == __uuidof(Interface)) {
      *out = static_cast<Interface*>(this);
      // The pointer handed out carries a reference of its own, which the caller must release.
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local because refs_ no longer exists after the delete.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  // Starts at one, the creator's own reference. The creator releases it after QueryInterface,
  // which leaves the caller's reference, or destroys the object when the interface was refused.
  std::atomic<ULONG> refs_{1};
};

// The object a script holds. The script asks GetIDsOfNames for a method's id and passes it to
// Invoke; what the methods set stays in this component's own EngineObject.
class Component final : public Counted<IDispatch> {
 public:

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;  // no type library: callers bind by name
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
  }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids || count == 0) return E_INVALIDARG;
    HRESULT result = S_OK;
    ids[0] = DISPID_UNKNOWN;
    const auto& methods = Methods();
    for (size_t i = 0; i < methods.size(); ++i) {
      // Names are compared without case, as every late-binding caller expects.
      if (names[0] && CompareStringOrdinal(names[0], -1, methods[i].name, -1, TRUE) == CSTR_EQUAL) {
        // Ids start at 1 because 0 is DISPID_VALUE, the default member, which this object does not
        // have.
        ids[0] = DISPID(i + 1);
      }
    }
    if (ids[0] == DISPID_UNKNOWN) {
      spdlog::warn("component: no method named \"{}\"", names[0] ? Utf8(names[0]) : "");
      result = DISP_E_UNKNOWNNAME;
    }
    // Arguments are positional only: no name of one is known.
    for (UINT i = 1; i < count; ++i) {
      // One named argument makes the whole lookup fail, even though ids[0] may hold a good id.
      ids[i] = DISPID_UNKNOWN;
      result = DISP_E_UNKNOWNNAME;
    }
    return result;
  }

  // Checks the call against the table, converts all arguments, runs the method and then converts
  // its answer. Nothing runs unless every argument could be converted.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT* arg_error) override {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    const auto& methods = Methods();
    if (id < 1 || size_t(id) > methods.size()) return DISP_E_MEMBERNOTFOUND;
    // Property reads are let in because a late-binding caller may send one for a method written
    // without parentheses, as in x = obj.Ver. A pure property assignment is refused.
    if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;
    const Method& method = methods[size_t(id - 1)];
    // Null parameters count as no arguments, which is right for methods such as LeftClick.
    const UINT given = params ? params->cArgs : 0;
    if (params && params->cNamedArgs > 0) return DISP_E_NONAMEDARGS;
    if (given != method.args.size()) return DISP_E_BADPARAMCOUNT;
    Values values(given);
    for (UINT i = 0; i < given; ++i) {
      // The caller's arguments come last first.
      const UINT at = given - 1 - i;
      const HRESULT hr = Convert(params->rgvarg[at], method.args[i], values[i]);
      if (FAILED(hr)) {
        // The caller expects the index into its own reversed array, not the position in the
        // written call.
        if (arg_error) *arg_error = at;
        // A number too large, such as 3000000000 for an Int, is told apart from a value of the
        // wrong type.
        return hr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
      }
    }
    Value answer;
    {
      // Calls on one object are made one at a time, from whichever thread makes them.
      std::lock_guard lock(mutex_);
      answer = method.call(object_, values);
    }
    // Null when the caller ignores the answer; the method has run all the same.
    if (result) {
      VariantInit(result);
      if (const auto* text = std::get_if<std::string>(&answer)) {
        const std::wstring wide = Wide(*text);
        result->vt = VT_BSTR;
        // The caller owns this string and frees it with the VARIANT.
        result->bstrVal = SysAllocStringLen(wide.data(), UINT(wide.size()));
        if (!result->bstrVal) return E_OUTOFMEMORY;
      } else {
        result->vt = VT_I4;
        result->lVal = std::get<int>(answer);
      }
    }
    return S_OK;
  }

 private:
  // Guards object_. It is needed because the class is registered as "Both", so COM may let threads
  // call in without passing them through one apartment. Each component has its own lock, so calls
  // on different components do not wait for each other here.
  std::mutex mutex_;
  EngineObject object_;
};

class Factory final : public Counted<IClassFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Aggregation would need an inner IUnknown that passes calls to the outer object, and Counted
    // has none.
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* component = new (std::nothrow) Component;
    if (!component) return E_OUTOFMEMORY;
    const HRESULT hr = component->QueryInterface(riid, out);
    // Drops the creator's reference: the count goes 1, 2, 1 when the interface was given, or 1, 0
    // when it was refused, which deletes the component.
    component->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    // A lock keeps the DLL loaded even while no object exists; DllCanUnloadNow reads this count.
    lock ? ++g_locks : --g_locks;
    return S_OK;
  }
};

// --- Registration ---

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(g_module, path.data(), DWORD(path.size()));
    if (n == 0) return {};
    // A path that does not fit is cut and the buffer's full size is returned, so only a smaller
    // number means success. A path of 300 characters returns 260 at first, then fits once the
    // buffer has 520. The resize drops the unused tail.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

bool SetValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY opened = nullptr;
  // Creates the key along with any missing parents, or opens it if it exists. A null `name` writes
  // the key's default value.
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The size is in bytes and counts the ending zero: "Both" takes (4 + 1) * 2 = 10.
  const LONG rc = RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 DWORD((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
  return rc == ERROR_SUCCESS;
}

std::wstring GetValue(HKEY root, const std::wstring& key, const wchar_t* name) {
  wchar_t value[1024];
  DWORD size = sizeof value;
  // Empty for a value that is missing, is not a string or does not fit the buffer. RegGetValueW
  // makes sure the text ends with a zero, so the array can be returned as a string.
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return {};
  return value;
}

// Relative to the root key, so the same paths serve the user's classes and the machine's.
const std::wstring kClasses = L"Software\\Classes\\";

std::wstring ProgId() { return Wide(kComponentProgId); }
std::wstring ClassKey() { return kClasses + L"CLSID\\" + kComponentClassIdText; }

// Writes the chain that COM follows: ProgID to class id, class id to the DLL's path. The writes
// stop at the first that fails. Registering again overwrites the same values, so a moved DLL only
// needs to be registered from its new place.
bool Register(HKEY root, const std::wstring& file) {
  const std::wstring description = L"Orvane automation component";
  const std::wstring progid = kClasses + ProgId();
  return SetValue(root, progid, nullptr, description) &&
         SetValue(root, progid + L"\\CLSID", nullptr, kComponentClassIdText) &&
         SetValue(root, ClassKey(), nullptr, description) &&
         SetValue(root, ClassKey() + L"\\ProgID", nullptr, ProgId()) &&
         SetValue(root, ClassKey() + L"\\InprocServer32", nullptr, file) &&
         SetValue(root, ClassKey() + L"\\InprocServer32", L"ThreadingModel", L"Both");
}

// Removes what names this file: another component registered under the ProgID since stays.
void Unregister(HKEY root, const std::wstring& file) {
  const std::wstring server = GetValue(root, ClassKey() + L"\\InprocServer32", nullptr);
  // Letter case is ignored, as Windows does for file names; the path may have been registered in
  // another spelling.
  if (!server.empty() && CompareStringOrdinal(server.c_str(), -1, file.c_str(), -1, TRUE) == CSTR_EQUAL) {
    RegDeleteTreeW(root, ClassKey().c_str());
  }
  // The ProgID goes with our class, once no file is registered for it any more.
  const std::wstring progid = kClasses + ProgId();
  const bool ours = GetValue(root, progid + L"\\CLSID", nullptr) == kComponentClassIdText;
  // Read again after the deletion above. If the class named this file, the value is now gone and
  // the ProgID follows; if it names another DLL, the value is still there and both keys stay.
  if (ours && GetValue(root, ClassKey() + L"\\InprocServer32", nullptr).empty()) RegDeleteTreeW(root, progid.c_str());
}

// False also when the token cannot be read, so in doubt only the user's classes are touched.
bool Elevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                        elevation.TokenIsElevated;
  CloseHandle(token);
  return elevated;
}

}  // namespace

// Names come in table order, so the one at index 0 has dispatch id 1.
std::vector<std::wstring> DispatchMethodNames() {
  std::vector<std::wstring> names;
  for (const Method& m : Methods()) names.emplace_back(m.name);
  return names;
}

}  // namespace orvane::engine::win32

using namespace orvane::engine::win32;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    // DllMain does nothing when threads start or end, so the system need not call it then.
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out) {
  // The component is linked with a logging library of its own: its lines go to the host's standard
  // error, never into what the host prints on its standard output (a plan's report, say).
  static std::once_flag logger;
  // Done here and not in DllMain, which runs under the loader's lock. Once only, because spdlog
  // throws when a logger of the same name is created twice and COM may ask for the class object
  // repeatedly.
  std::call_once(logger, [] { spdlog::set_default_logger(spdlog::stderr_color_mt("dm")); });
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != kComponentClassId) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) Factory;
  if (!factory) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(riid, out);
  // As in CreateInstance, this leaves the caller's reference alone or deletes the refused factory.
  factory->Release();
  return hr;
}

// Factories count as objects too, so a host that holds only a factory keeps the DLL loaded.
STDAPI DllCanUnloadNow() { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() {
  const std::wstring file = ModulePath();
  if (file.empty() || !Register(HKEY_CURRENT_USER, file)) return SELFREG_E_CLASS;
  // The user's classes are written first and by every caller; the machine's need the rights of an
  // elevated process.
  if (Elevated() && !Register(HKEY_LOCAL_MACHINE, file)) return SELFREG_E_CLASS;
  return S_OK;
}

STDAPI DllUnregisterServer() {
  const std::wstring file = ModulePath();
  // Without its own path the DLL cannot tell its registration from another file's, so nothing is
  // removed.
  if (file.empty()) return SELFREG_E_CLASS;
  Unregister(HKEY_CURRENT_USER, file);
  if (Elevated()) Unregister(HKEY_LOCAL_MACHINE, file);
  return S_OK;
}
