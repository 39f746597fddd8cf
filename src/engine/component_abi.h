// The C interface of our automation component's shared library.
//
// The program binds each method late, by name: the symbol of method M is "dm_M". Every method takes
// the object first. Texts are UTF-8; a returned text belongs to the object and stays valid until the
// next call on the same object (callers serialise calls on one object and copy the text at once).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct dm_object dm_object;

// The ProgID this library serves, for the registration tool.
const char* dm_progid(void);
// A new object of `progid`, or null when the library does not serve it.
dm_object* dm_create(const char* progid);
void dm_release(dm_object* object);

const char* dm_Ver(dm_object* o);
int dm_SetPath(dm_object* o, const char* folder);
int dm_SetDict(dm_object* o, int index, const char* file);
int dm_BindWindowEx(dm_object* o, int64_t window, const char* display, const char* mouse,
                    const char* keypad, const char* public_modes, int mode);
const char* dm_FindPicE(dm_object* o, int x1, int y1, int x2, int y2, const char* names,
                        const char* delta, double similarity, int direction);
const char* dm_FindStrE(dm_object* o, int x1, int y1, int x2, int y2, const char* words,
                        const char* colours, double similarity);
// Optional: a program must work without it (see docs/component.md).
const char* dm_FindPicBest(dm_object* o, int x1, int y1, int x2, int y2, const char* names,
                           const char* delta);
// Optional: a program must work without it (see docs/component.md).
const char* dm_FindStrBest(dm_object* o, int x1, int y1, int x2, int y2, const char* words,
                           const char* colours);
int dm_MoveTo(dm_object* o, int x, int y);
int dm_LeftClick(dm_object* o);
int dm_RightClick(dm_object* o);
int dm_LeftDoubleClick(dm_object* o);
int dm_WheelDown(dm_object* o);
int dm_KeyPress(dm_object* o, int code);
int dm_KeyDown(dm_object* o, int code);
int dm_KeyUp(dm_object* o, int code);
int dm_SendString(dm_object* o, int64_t window, const char* text);

#ifdef __cplusplus
}
#endif
