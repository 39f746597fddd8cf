/*
 * Maps a ProgID to a shared library through a small text registry, then wraps one object of that
 * library as a ComponentObject. CreateComponentObject drives the path: Lookup yields the file,
 * LoadLibrary checks, opens and binds it, the library's create function makes the object, and
 * LibraryObject forwards calls to it. Each stage reports failure through the same reason string,
 * and the first one to fail ends the chain. Loaded libraries sit in a mutex-guarded cache shared
 * by the whole process, while the registry is read again from disk at each look-up.
 */
#include "automation/component_library.h"

#include <dlfcn.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "automation/registered_component.h"
#include "engine/component_abi.h"

namespace fs = std::filesystem;

namespace orvane {

fs::path ComponentRegistry::DefaultPath() {
  // A variable that is set but empty counts as unset here and in the tests below. This one names
  // the registry file itself, so nothing is appended to it.
  if (const char* explicit_path = std::getenv("ORVANE_REGISTRY"); explicit_path && *explicit_path) {
    return explicit_path;
  }
  fs::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    // With HOME=/home/op and the other two variables unset, the result is
    // /home/op/.config/orvane/components, where "components" is the file and "orvane" its folder.
    config = fs::path(home) / ".config";
  } else {
    // Never a shared folder such as /tmp, where anyone could plant a registry.
    return {};
  }
  return config / "orvane" / "components";
}

namespace {

// A file the program trusts with what it runs (the registry, the component) must be the
// operator's or root's, and no one else may be able to change it.
bool OwnedAndGuarded(const fs::path& path, const char* what, std::string& reason) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return true;  // its absence is reported by whoever reads it
  // The effective user id is compared, since that is the identity the process acts under.
  if (info.st_uid != ::geteuid() && info.st_uid != 0) {
    reason = std::string(what) + " " + path.string() + " belongs to another user: refused";
    return false;
  }
  // One write bit for group or others is enough to refuse: mode 0664 & 0022 leaves 0020 and is
  // refused, while 0644 leaves 0 and passes. Read access for others is allowed.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    reason = std::string(what) + " " + path.string() + " may be changed by others: refused";
    return false;
  }
  return true;
}

// Reads every "progid=path" line; false, with the reason, when the file cannot be read or a line is
// not of that form.
bool ReadEntries(const fs::path& file, std::vector<std::pair<std::string, std::string>>& entries,
                 std::string& reason) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    reason = "registry " + file.string() + " cannot be read";
    return false;
  }
  std::string line;
  // Counts blank and comment lines too, so the number in the message matches what an editor shows.
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The file is opened in binary mode, so a CRLF ending leaves its '\r' on the line; kept, it
    // would become part of the path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    // Both sides of the '=' must be non-empty. Only the first '=' splits the line, so "a=/x=y"
    // gives the id "a" and the path "/x=y". Spaces are not trimmed on either side.
    if (eq == std::string::npos || eq == 0 || eq + 1 == line.size()) {
      reason = "registry " + file.string() + " line " + std::to_string(number) + " is malformed";
      return false;
    }
    entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return true;
}

}  // namespace

std::optional<std::string> ComponentRegistry::Lookup(const std::string& progid,
                                                     std::string& reason) const {
  // An empty path is what DefaultPath returns when it finds no folder. It has to be caught first,
  // because the checks below let a path that cannot be examined pass.
  if (file_.empty()) {
    reason = "no private configuration folder for the component registry (neither XDG_CONFIG_HOME "
             "nor HOME is set)";
    return std::nullopt;
  }
  // The folder is checked as well as the file: whoever can write to the folder can put another
  // file in the registry's place, whatever the mode of the file itself.
  if (!OwnedAndGuarded(file_.parent_path(), "registry folder", reason) ||
      !OwnedAndGuarded(file_, "registry", reason)) {
    return std::nullopt;
  }
  std::vector<std::pair<std::string, std::string>> entries;
  if (!ReadEntries(file_, entries, reason)) return std::nullopt;
  // Searching from the end makes the last line win when an id occurs twice: with "a=/x" followed
  // by "a=/y", the answer is /y.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->first == progid) return it->second;
  }
  reason = progid + " is not registered in " + file_.string();
  return std::nullopt;
}

bool ComponentRegistry::Register(const std::string& progid, const fs::path& component,
                                 std::string& reason) const {
  if (file_.empty()) {
    reason = "no private configuration folder for the component registry (neither XDG_CONFIG_HOME "
             "nor HOME is set)";
    return false;
  }
  std::error_code error;
  // Stored absolute, so that a later look-up does not depend on the working directory of the
  // process doing it. The component is not opened or checked here; that happens when it is loaded.
  const fs::path absolute = fs::absolute(component, error);
  if (error) {
    reason = "cannot make " + component.string() + " absolute: " + error.message();
    return false;
  }
  // Keep the other components' entries; a registry that cannot be read is started anew.
  std::vector<std::pair<std::string, std::string>> entries;
  std::string ignored;
  if (fs::exists(file_, error)) ReadEntries(file_, entries, ignored);
  // Removes every earlier line for this id, duplicates included, so the one appended next is its
  // only entry.
  std::erase_if(entries, [&](const auto& e) { return e.first == progid; });
  entries.emplace_back(progid, absolute.string());

  // A folder made here is the operator's alone; one that was already there keeps its mode.
  if (!fs::exists(file_.parent_path(), error)) {
    // A failure here is not reported at this point; it surfaces below, when the temporary file
    // cannot be opened in a folder that is not there.
    fs::create_directories(file_.parent_path(), error);
    ::chmod(file_.parent_path().c_str(), 0700);
  }
  // The temporary file sits beside the registry, which keeps the rename within one folder. A
  // reader therefore sees either the old registry or the new one, not a half-written mix.
  const fs::path temporary = file_.string() + ".new";
  {
    // The inner block closes the stream before the mode is set and the file renamed.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const auto& [id, path] : entries) out << id << '=' << path << '\n';
    // Output is buffered, so a full disk may show only when the buffer is written out. Flushing
    // first lets the test below see that failure while the old registry is still in place.
    out.flush();
    if (!out) {
      reason = "cannot write " + temporary.string();
      return false;
    }
  }
  ::chmod(temporary.c_str(), 0600);  // whatever the umask: a registry others can change is refused
  fs::rename(temporary, file_, error);
  if (error) {
    reason = "cannot replace " + file_.string() + ": " + error.message();
    return false;
  }
  return true;
}

namespace {

// One loaded component file with every method of the contract bound by name.
struct Library {
  // Taking each pointer's type from the ABI header with decltype keeps these slots in step with
  // its declarations. The operand is not evaluated, so naming the functions here creates no
  // link-time dependency on the component.
  void* handle = nullptr;
  decltype(&dm_progid) progid = nullptr;
  decltype(&dm_create) create = nullptr;
  decltype(&dm_release) release = nullptr;
  decltype(&dm_Ver) Ver = nullptr;
  decltype(&dm_SetPath) SetPath = nullptr;
  decltype(&dm_SetDict) SetDict = nullptr;
  decltype(&dm_BindWindowEx) BindWindowEx = nullptr;
  decltype(&dm_FindPicE) FindPicE = nullptr;
  decltype(&dm_FindStrE) FindStrE = nullptr;
  decltype(&dm_FindPicBest) FindPicBest = nullptr;  // optional: null when the library lacks it
  decltype(&dm_FindStrBest) FindStrBest = nullptr;  // optional: null when the library lacks it
  decltype(&dm_MoveTo) MoveTo = nullptr;
  decltype(&dm_LeftClick) LeftClick = nullptr;
  decltype(&dm_RightClick) RightClick = nullptr;
  decltype(&dm_LeftDoubleClick) LeftDoubleClick = nullptr;
  decltype(&dm_WheelDown) WheelDown = nullptr;
  decltype(&dm_KeyPress) KeyPress = nullptr;
  decltype(&dm_KeyDown) KeyDown = nullptr;
  decltype(&dm_KeyUp) KeyUp = nullptr;
  decltype(&dm_SendString) SendString = nullptr;
};

// Looks up one required symbol and, if it is absent, adds its name to `missing` instead of
// stopping. One failed load can thus report the full list, such as "lacks dm_Ver, dm_KeyUp".
template <typename F>
void Bind(void* handle, const char* name, F& slot, std::string& missing) {
  slot = reinterpret_cast<F>(::dlsym(handle, name));
  if (slot == nullptr) missing += missing.empty() ? name : std::string(", ") + name;
}

// Libraries stay loaded for the life of the process: objects of them may live anywhere.
std::shared_ptr<const Library> LoadLibrary(const fs::path& file, std::string& reason) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Library>> loaded;
  // Held through the whole load, so two threads asking for the same file cannot both open it; the
  // second finds the cached entry.
  std::lock_guard lock(mutex);
  // The key is the path as spelled, and a hit skips the checks below. Failures are not cached, so
  // a component that is installed or corrected later can be loaded without a restart.
  if (auto it = loaded.find(file.string()); it != loaded.end()) return it->second;

  std::error_code error;
  if (!fs::is_regular_file(file, error)) {
    reason = "component file " + file.string() + " does not exist";
    return nullptr;
  }
  if (!OwnedAndGuarded(file, "component file", reason)) return nullptr;
  // RTLD_NOW resolves the library's undefined symbols at once, so a missing dependency fails here
  // with a reason rather than in the middle of a later call. RTLD_LOCAL keeps its symbols from
  // satisfying references in libraries loaded afterwards.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    reason = "component file " + file.string() + " cannot be loaded: " + (why ? why : "?");
    return nullptr;
  }
  auto library = std::make_shared<Library>();
  library->handle = handle;
  std::string missing;
  Bind(handle, "dm_progid", library->progid, missing);
  Bind(handle, "dm_create", library->create, missing);
  Bind(handle, "dm_release", library->release, missing);
  Bind(handle, "dm_Ver", library->Ver, missing);
  Bind(handle, "dm_SetPath", library->SetPath, missing);
  Bind(handle, "dm_SetDict", library->SetDict, missing);
  Bind(handle, "dm_BindWindowEx", library->BindWindowEx, missing);
  Bind(handle, "dm_FindPicE", library->FindPicE, missing);
  Bind(handle, "dm_FindStrE", library->FindStrE, missing);
  // The two optional methods bypass Bind, because a null slot must not count as missing.
  // LibraryObject tests them before each call.
  library->FindPicBest = reinterpret_cast<decltype(&dm_FindPicBest)>(::dlsym(handle, "dm_FindPicBest"));
  library->FindStrBest = reinterpret_cast<decltype(&dm_FindStrBest)>(::dlsym(handle, "dm_FindStrBest"));
  Bind(handle, "dm_MoveTo", library->MoveTo, missing);
  Bind(handle, "dm_LeftClick", library->LeftClick, missing);
  Bind(handle, "dm_RightClick", library->RightClick, missing);
  Bind(handle, "dm_LeftDoubleClick", library->LeftDoubleClick, missing);
  Bind(handle, "dm_WheelDown", library->WheelDown, missing);
  Bind(handle, "dm_KeyPress", library->KeyPress, missing);
  Bind(handle, "dm_KeyDown", library->KeyDown, missing);
  Bind(handle, "dm_KeyUp", library->KeyUp, missing);
  Bind(handle, "dm_SendString", library->SendString, missing);
  if (!missing.empty()) {
    // Another component, or an incomplete one: installing ours is the remedy.
    reason = "component file " + file.string() + " lacks " + missing;
    ::dlclose(handle);
    // The handle was closed just above, so the half-bound Library must not reach the cache; its
    // pointers no longer lead anywhere.
    return nullptr;
  }
  // The cache's own reference keeps the Library alive after the last object is gone. Library has
  // no destructor that closes the handle, so the function pointers stay valid.
  loaded.emplace(file.string(), library);
  return library;
}

// Copies a C string from the component into a std::string, with null read as "". Constructing a
// std::string from a null pointer directly would be undefined behaviour.
std::string Text(const char* text) { return text ? text : ""; }

// Owns one dm_object and passes each call on through the bound pointers. It has no locking of its
// own; AutomationInstance serialises the calls made through it.
class LibraryObject final : public ComponentObject {
 public:
  LibraryObject(std::shared_ptr<const Library> library, dm_object* object)
      : lib_(std::move(library)), o_(object) {}
  // Runs before the members are destroyed, so lib_ is still there to supply the release function
  // of the library that made the object.
  ~LibraryObject() override { lib_->release(o_); }

  std::string Ver() override { return Text(lib_->Ver(o_)); }
  int SetPath(const std::string& folder) override { return lib_->SetPath(o_, folder.c_str()); }
  int SetDict(int index, const std::string& file) override {
    return lib_->SetDict(o_, index, file.c_str());
  }
  int BindWindowEx(int64_t window, const std::string& display, const std::string& mouse,
                   const std::string& keypad, const std::string& public_modes, int mode) override {
    return lib_->BindWindowEx(o_, window, display.c_str(), mouse.c_str(), keypad.c_str(),
                              public_modes.c_str(), mode);
  }
  std::string FindPicE(int x1, int y1, int x2, int y2, const std::string& names,
                       const std::string& delta, double similarity, int direction) override {
    return Text(lib_->FindPicE(o_, x1, y1, x2, y2, names.c_str(), delta.c_str(), similarity,
                               direction));
  }
  std::string FindStrE(int x1, int y1, int x2, int y2, const std::string& words,
                       const std::string& colours, double similarity) override {
    return Text(lib_->FindStrE(o_, x1, y1, x2, y2, words.c_str(), colours.c_str(), similarity));
  }
  std::string FindPicBest(int x1, int y1, int x2, int y2, const std::string& names,
                          const std::string& delta) override {
    // An empty result stands for "not offered", the same answer the base class gives by default.
    if (!lib_->FindPicBest) return {};
    return Text(lib_->FindPicBest(o_, x1, y1, x2, y2, names.c_str(), delta.c_str()));
  }
  std::string FindStrBest(int x1, int y1, int x2, int y2, const std::string& words,
                          const std::string& colours) override {
    if (!lib_->FindStrBest) return {};
    return Text(lib_->FindStrBest(o_, x1, y1, x2, y2, words.c_str(), colours.c_str()));
  }
  int MoveTo(int x, int y) override { return lib_->MoveTo(o_, x, y); }
  int LeftClick() override { return lib_->LeftClick(o_); }
  int RightClick() override { return lib_->RightClick(o_); }
  int LeftDoubleClick() override { return lib_->LeftDoubleClick(o_); }
  int WheelDown() override { return lib_->WheelDown(o_); }
  int KeyPress(int code) override { return lib_->KeyPress(o_, code); }
  int KeyDown(int code) override { return lib_->KeyDown(o_, code); }
  int KeyUp(int code) override { return lib_->KeyUp(o_, code); }
  int SendString(int64_t window, const std::string& text) override {
    return lib_->SendString(o_, window, text.c_str());
  }

 private:
  std::shared_ptr<const Library> lib_;
  dm_object* o_;
};

}  // namespace

std::unique_ptr<ComponentObject> CreateComponentObject(const std::string& progid,
                                                       const ComponentRegistry& registry,
                                                       std::string* reason_out) {
  std::string reason;
  std::unique_ptr<ComponentObject> object;
  if (auto file = registry.Lookup(progid, reason)) {
    if (auto library = LoadLibrary(*file, reason)) {
      // A library may load and bind completely and still return null for this id, for instance
      // when the registry line points to a component of another ProgID.
      if (dm_object* o = library->create(progid.c_str())) {
        object = std::make_unique<LibraryObject>(library, o);
      } else {
        reason = "component file " + *file + " does not serve " + progid;
      }
    }
  }
  if (!object) spdlog::error("cannot create a {} object: {}", progid, reason);
  // Written on success too, when it is the empty string, so a caller's earlier text does not
  // linger.
  if (reason_out) *reason_out = reason;
  return object;
}

// Answers by loading the file for real, with the ownership checks of LoadLibrary, and the library
// then stays loaded. A null id from the component comes back as an empty string, not as nullopt.
std::optional<std::string> ComponentProgId(const fs::path& component, std::string& reason) {
  auto library = LoadLibrary(component, reason);
  if (!library) return std::nullopt;
  return Text(library->progid());
}

std::unique_ptr<ComponentObject> CreateRegisteredComponentObject(const std::string& progid, std::string* reason) {
  // The path is worked out anew on each call. If no folder can be found, the empty path reaches
  // Lookup, which refuses it with a reason.
  return CreateComponentObject(progid, ComponentRegistry(ComponentRegistry::DefaultPath()), reason);
}

}  // namespace orvane
