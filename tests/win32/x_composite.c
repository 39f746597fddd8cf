/* Keeps every top-level window of an X display redirected (Composite, automatic), as a compositing
 * desktop does, until it is ended: each window then keeps its own picture while covered or off the
 * screen, which is what Wine reads when a program copies from another program's window (the Windows
 * build's capture under Wine; on Windows the system's composition does this).
 *
 *   x_composite        (DISPLAY names the display)
 */
#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
  Display* display = XOpenDisplay(NULL);
  int event_base, error_base;
  if (!display || !XCompositeQueryExtension(display, &event_base, &error_base)) {
    fprintf(stderr, "x_composite: no display with the Composite extension\n");
    return 1;
  }
  XCompositeRedirectSubwindows(display, DefaultRootWindow(display), CompositeRedirectAutomatic);
  XSync(display, False);
  for (;;) pause();
}
