// The window layer's pointer: raw relative motion from XInput2 on an X connection of
// its own (freeglut's connection is read only by freeglut), and pointer moves that
// the program asked for.
#include "display/display.h"
#include "display/window_private.h"
#include "mouse/mouse.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cmath>

static Display *raw_display = nullptr;
static int xi_opcode = 0;
static Window our_window = 0;
static double rest_x = 0, rest_y = 0;  // fractions of a count carried to the next event

void disp_raw_motion_open() {
  our_window = glXGetCurrentDrawable();
  raw_display = XOpenDisplay(nullptr);
  if (!raw_display) return;
  int event, error, major = 2, minor = 0;
  if (!XQueryExtension(raw_display, "XInputExtension", &xi_opcode, &event, &error) ||
      XIQueryVersion(raw_display, &major, &minor) != Success) {
    XCloseDisplay(raw_display);
    raw_display = nullptr;
    return;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask = {XIAllMasterDevices, int(sizeof bits), bits};
  XISelectEvents(raw_display, DefaultRootWindow(raw_display), &mask, 1);
  XFlush(raw_display);
}

// Raw motion is reported for the whole screen; only the window with the focus takes it,
// as a program's own window would on the system these programs come from.
static bool window_has_focus() {
  Window focus;
  int revert;
  XGetInputFocus(raw_display, &focus, &revert);
  return focus == our_window || focus == PointerRoot;  // PointerRoot: focus follows the pointer
}

static void take_raw_event(XGenericEventCookie *cookie) {
  auto *raw = static_cast<XIRawEvent *>(cookie->data);
  double d[2] = {0, 0};
  const double *value = raw->raw_values;
  for (int axis = 0; axis < raw->valuators.mask_len * 8; axis++) {
    if (!XIMaskIsSet(raw->valuators.mask, axis)) continue;
    if (axis < 2) d[axis] = *value;
    value++;
  }
  rest_x += d[0];
  rest_y += d[1];
  int dx = int(std::trunc(rest_x)), dy = int(std::trunc(rest_y));
  rest_x -= dx;
  rest_y -= dy;
  if (dx != 0 || dy != 0) disp_window_event(3, dx, dy);
}

static void poll_raw_motion() {
  if (!raw_display) return;
  bool focused = false, asked = false;
  while (XPending(raw_display)) {
    XEvent event;
    XNextEvent(raw_display, &event);
    XGenericEventCookie *cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != xi_opcode || !XGetEventData(raw_display, cookie)) continue;
    if (cookie->evtype == XI_RawMotion) {
      if (!asked) focused = window_has_focus(), asked = true;
      if (focused) take_raw_event(cookie);
    }
    XFreeEventData(raw_display, cookie);
  }
}

void disp_poll_pointer() {
  int32_t x, y;
  if (mouse_take_warp(&x, &y)) glutWarpPointer(x, y);
  poll_raw_motion();
}
