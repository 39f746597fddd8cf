// The shared library's exported C functions: one per method, bound by name by the program.
#include <string>

#include "engine/component_abi.h"
#include "engine/engine_object.h"

struct dm_object {
  orvane::engine::EngineObject object;
  std::string text;  // the last text returned, valid until the next call
};

namespace {
const char* Keep(dm_object* o, std::string text) {
  o->text = std::move(text);
  return o->text.c_str();
}
std::string Str(const char* text) { return text ? text : ""; }
}  // namespace

#define DM_EXPORT extern "C" __attribute__((visibility("default")))

DM_EXPORT const char* dm_progid(void) { return orvane::kComponentProgId; }

DM_EXPORT dm_object* dm_create(const char* progid) {
  if (progid == nullptr || Str(progid) != orvane::kComponentProgId) return nullptr;
  return new dm_object();
}
DM_EXPORT void dm_release(dm_object* o) { delete o; }

DM_EXPORT const char* dm_Ver(dm_object* o) { return Keep(o, o->object.Ver()); }
DM_EXPORT int dm_SetPath(dm_object* o, const char* folder) { return o->object.SetPath(Str(folder)); }
DM_EXPORT int dm_SetDict(dm_object* o, int index, const char* file) {
  return o->object.SetDict(index, Str(file));
}
DM_EXPORT int dm_BindWindowEx(dm_object* o, int64_t window, const char* display, const char* mouse,
                              const char* keypad, const char* public_modes, int mode) {
  return o->object.BindWindowEx(window, Str(display), Str(mouse), Str(keypad), Str(public_modes),
                                mode);
}
DM_EXPORT const char* dm_FindPicE(dm_object* o, int x1, int y1, int x2, int y2, const char* names,
                                  const char* delta, double similarity, int direction) {
  return Keep(o, o->object.FindPicE(x1, y1, x2, y2, Str(names), Str(delta), similarity, direction));
}
DM_EXPORT const char* dm_FindStrE(dm_object* o, int x1, int y1, int x2, int y2, const char* words,
                                  const char* colours, double similarity) {
  return Keep(o, o->object.FindStrE(x1, y1, x2, y2, Str(words), Str(colours), similarity));
}
// Optional: the tests build a library without them (a component of an earlier build).
#ifndef DM_WITHOUT_OPTIONAL_METHODS
DM_EXPORT const char* dm_FindPicBest(dm_object* o, int x1, int y1, int x2, int y2,
                                     const char* names, const char* delta) {
  return Keep(o, o->object.FindPicBest(x1, y1, x2, y2, Str(names), Str(delta)));
}
DM_EXPORT const char* dm_FindStrBest(dm_object* o, int x1, int y1, int x2, int y2,
                                     const char* words, const char* colours) {
  return Keep(o, o->object.FindStrBest(x1, y1, x2, y2, Str(words), Str(colours)));
}
#endif
DM_EXPORT int dm_MoveTo(dm_object* o, int x, int y) { return o->object.MoveTo(x, y); }
DM_EXPORT int dm_LeftClick(dm_object* o) { return o->object.LeftClick(); }
DM_EXPORT int dm_RightClick(dm_object* o) { return o->object.RightClick(); }
DM_EXPORT int dm_LeftDoubleClick(dm_object* o) { return o->object.LeftDoubleClick(); }
DM_EXPORT int dm_WheelDown(dm_object* o) { return o->object.WheelDown(); }
DM_EXPORT int dm_KeyPress(dm_object* o, int code) { return o->object.KeyPress(code); }
DM_EXPORT int dm_KeyDown(dm_object* o, int code) { return o->object.KeyDown(code); }
DM_EXPORT int dm_KeyUp(dm_object* o, int code) { return o->object.KeyUp(code); }
DM_EXPORT int dm_SendString(dm_object* o, int64_t window, const char* text) {
  return o->object.SendString(window, Str(text));
}
