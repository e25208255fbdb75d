// The desktop over Xlib: the CLIPBOARD owner's thread, XGetImage of the root window,
// and XTest input. The program thread's requests share one connection; the owner's
// thread has another, so no connection is used by two threads.
#include "platform/desktop.h"
#include "platform/clock.h"
#include "platform/thread.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

// The one connection for requests made from the program thread (clipboard reads, capture and
// synthetic input); the clipboard owner's thread opens its own instead.
static Display *request_display = nullptr;  // program thread only

// The connection opens on first use. When XOpenDisplay fails the pointer stays null, so each later
// call tries again, and every caller treats null as "no display".
static Display *requests() {
  if (!request_display) request_display = XOpenDisplay(nullptr);
  return request_display;
}

// ---- Clipboard owner ---------------------------------------------------------------------
// The program thread publishes a new text (release) in clip_offer and bumps
// clip_offered; the owner thread takes it (acquire), owns the selection and answers
// with clip_taken. Only the owner thread ever touches its current text.
struct ClipText {
  // Counts the text's bytes, not the NUL that plat_clipboard_set writes after them.
  size_t length;
  // The allocation extends this array: plat_clipboard_set mallocs sizeof(ClipText) + length, which
  // holds the bytes and their NUL.
  char bytes[1];
};
// Holds at most one text waiting for the owner thread. Ownership moves with the pointer, so
// whoever exchanges a text out of it must free it.
static std::atomic<ClipText *> clip_offer{nullptr};
static std::atomic<uint32_t> clip_offered{0};
static std::atomic<uint32_t> clip_taken{0};
// The value is also 2 while plat_clipboard_set waits for the new thread to store 1 or -1.
static std::atomic<int32_t> clip_thread_state{0};  // 0 not started, 1 running, -1 no display

// Answers a SelectionRequest with SelectionNotify; a property of None tells the requestor that the
// conversion failed.
static void send_property(Display *d, const XSelectionRequestEvent &req, Atom property) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = req.requestor;
  reply.xselection.selection = req.selection;
  reply.xselection.target = req.target;
  reply.xselection.property = property;
  reply.xselection.time = req.time;
  XSendEvent(d, req.requestor, False, 0, &reply);
}

// Latin-1 for STRING: characters beyond it become '?'.
static std::string latin1_of(const ClipText *text) {
  std::string out;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text->bytes);
  for (size_t i = 0; i < text->length;) {
    uint32_t c = p[i];
    // The lead byte gives the sequence length. Only one- and two-byte sequences reach Latin-1: C3
    // A9 gives (0x03 << 6) | 0x29 = 0xE9, while each three- or four-byte sequence becomes one '?'.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (n == 2 && i + 1 < text->length) c = (c & 0x1F) << 6 | (p[i + 1] & 0x3F);
    out += c < 256 && n <= 2 ? char(c) : '?';
    i += size_t(n);
  }
  return out;
}

static void serve_request(Display *d, const XSelectionRequestEvent &req, const ClipText *text) {
  Atom targets = XInternAtom(d, "TARGETS", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  // A client that names no property gets the answer in the property named by the target atom.
  Atom property = req.property != None ? req.property : req.target;  // obsolete clients
  // XMaxRequestSize counts 4-byte units, and 256 bytes are left for the request's own fields. A
  // longer text is refused, not sent in parts.
  long max_bytes = XMaxRequestSize(d) * 4 - 256;
  // With no current text (never set, or taken by another client), every request is refused.
  if (!text) return send_property(d, req, None);
  if (req.target == targets) {
    // TARGETS answers with the three formats served, as 32-bit atoms.
    Atom list[] = {targets, utf8, XA_STRING};
    XChangeProperty(d, req.requestor, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char *>(list), 3);
  } else if (req.target == utf8 && long(text->length) <= max_bytes) {
    XChangeProperty(d, req.requestor, property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(text->bytes), int(text->length));
  } else if (req.target == XA_STRING && long(text->length) <= max_bytes) {
    std::string latin = latin1_of(text);
    XChangeProperty(d, req.requestor, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(latin.data()), int(latin.size()));
  } else {
    property = None;  // another target, or too large for one property
  }
  send_property(d, req, property);
}

// Runs for the life of the process. Each pass takes any new offer, answers the queued selection
// events, then polls the connection for up to 10 ms.
static void clipboard_owner_thread() {
  Display *d = XOpenDisplay(nullptr);
  if (!d) {
    clip_thread_state.store(-1, std::memory_order_release);
    return;
  }
  // An unmapped 1x1 window that exists only to own the selection and receive its events.
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  ClipText *current = nullptr;
  clip_thread_state.store(1, std::memory_order_release);
  for (;;) {
    uint32_t offered = clip_offered.load(std::memory_order_acquire);
    // Only this thread stores clip_taken, so its own last store is what it reads here.
    if (offered != clip_taken.load(std::memory_order_relaxed)) {
      // Two quick sets can leave the counter ahead after the newest text was already taken; a null
      // offer is then only acknowledged.
      ClipText *next = clip_offer.exchange(nullptr, std::memory_order_acquire);
      if (next) {
        free(current);
        current = next;
        XSetSelectionOwner(d, clipboard, w, CurrentTime);
        // XSync makes the server hold the new ownership before clip_taken reports it, so a read
        // right after the set finds this program as the owner.
        XSync(d, False);
      }
      clip_taken.store(offered, std::memory_order_release);
    }
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == SelectionRequest) serve_request(d, e.xselectionrequest, current);
      else if (e.type == SelectionClear) free(current), current = nullptr;
      XFlush(d);
    }
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 10);  // a new text is noticed within 10 ms
  }
}

bool plat_clipboard_set(const char *utf8, size_t length) {
  if (clip_thread_state.load(std::memory_order_acquire) == 0) {
    // The request connection opening is the test for a display before any thread is started.
    if (!requests()) return false;  // no display: no thread either
    clip_thread_state.store(2, std::memory_order_relaxed);
    plat_thread_start(clipboard_owner_thread);
  }
  while (clip_thread_state.load(std::memory_order_acquire) == 2) plat_sleep_ms(1);
  if (clip_thread_state.load(std::memory_order_acquire) != 1) return false;
  ClipText *text = static_cast<ClipText *>(malloc(sizeof(ClipText) + length));
  if (!text) return false;
  text->length = length;
  memcpy(text->bytes, utf8, length);
  text->bytes[length] = 0;
  // If an earlier offer has not been taken yet, this exchange returns it and frees it, so only the
  // newest text reaches the owner.
  free(clip_offer.exchange(text, std::memory_order_acq_rel));  // an offer not yet taken
  uint32_t mine = clip_offered.load(std::memory_order_relaxed) + 1;
  clip_offered.store(mine, std::memory_order_release);
  // A read right after the set must find the program as the owner.
  for (int waited = 0; clip_taken.load(std::memory_order_acquire) != mine && waited < 2000; waited++) plat_sleep_ms(1);
  return true;
}

static bool read_selection(Display *d, Window w, Atom target, std::string *out) {
  Atom clipboard = XInternAtom(d, "CLIPBOARD", False), property = XInternAtom(d, "RT_CLIPBOARD", False);
  // Asks the owner to convert the CLIPBOARD into RT_CLIPBOARD on w. The answer is polled for, and
  // after 1000 ms on plat_clock_ms it counts as no text.
  XConvertSelection(d, clipboard, target, property, w, CurrentTime);
  XFlush(d);
  XEvent e;
  int64_t until = plat_clock_ms() + 1000;
  for (;;) {
    if (XCheckTypedWindowEvent(d, w, SelectionNotify, &e)) break;
    if (plat_clock_ms() > until) return false;
    plat_sleep_ms(1);
  }
  if (e.xselection.property == None) return false;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  // The property is deleted as it is read (True), and 0x7FFFFFFF 32-bit units asks for all of it.
  if (XGetWindowProperty(d, w, property, 0, 0x7FFFFFFF, True, AnyPropertyType, &type, &format, &count, &after, &data) != Success)
    return false;
  // Only 8-bit data of the type asked for counts; an owner that answers with another type gives
  // false.
  bool ok = data && format == 8 && type == target;
  if (ok) out->assign(reinterpret_cast<char *>(data), count);
  if (data) XFree(data);
  return ok;
}

bool plat_clipboard_get(char **utf8, size_t *length) {
  Display *d = requests();
  if (!d) return false;
  // The requesting window is created once, on the first call, and every later read reuses it.
  static Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  std::string text;
  if (!read_selection(d, w, XInternAtom(d, "UTF8_STRING", False), &text)) {
    std::string latin;
    if (!read_selection(d, w, XA_STRING, &latin)) return false;
    // Bytes from 0x80 up become two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
    // 0xA9.
    for (unsigned char c : latin)
      if (c < 0x80) text += char(c);
      else text += char(0xC0 | c >> 6), text += char(0x80 | (c & 0x3F));
  }
  *utf8 = static_cast<char *>(malloc(text.size() + 1));
  if (!*utf8) return false;
  memcpy(*utf8, text.data(), text.size());
  (*utf8)[text.size()] = 0;
  *length = text.size();
  return true;
}

// ---- Capture --------------------------------------------------------------------------------

bool plat_desktop_size(int32_t *width, int32_t *height) {
  Display *d = requests();
  if (!d) return false;
  *width = DisplayWidth(d, DefaultScreen(d));
  *height = DisplayHeight(d, DefaultScreen(d));
  return true;
}

// Counts the trailing zero bits of the mask: 0xF800 gives 11, and an empty mask gives 0.
static int shift_of(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, s++;
  return s;
}

static uint32_t channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  // Scales the field to 0..255. For mask 0xF800, max is 31, so a field of 16 gives 16 * 255 / 31 =
  // 131 and a field of 31 gives 255.
  unsigned long v = (pixel & mask) >> shift_of(mask), max = mask >> shift_of(mask);
  return uint32_t(v * 255 / max);
}

bool plat_desktop_capture(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t *pixels) {
  Display *d = requests();
  if (!d) return false;
  XImage *image = XGetImage(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return false;
  for (int32_t row = 0; row < height; row++)
    for (int32_t col = 0; col < width; col++) {
      // XGetPixel reads a pixel at any depth and byte order; the masks then split it into
      // channels.
      unsigned long p = XGetPixel(image, col, row);
      pixels[size_t(row) * size_t(width) + size_t(col)] = 0xFF000000u | channel(p, image->red_mask) << 16 |
                                                          channel(p, image->green_mask) << 8 | channel(p, image->blue_mask);
    }
  XDestroyImage(image);
  return true;
}

// ---- Synthetic input --------------------------------------------------------------------------

void plat_click(int32_t x, int32_t y) {
  Display *d = requests();
  if (!d) return;
  // The pointer moves first, then button 1 goes down and up. XSync returns only after the server
  // has handled all three events.
  XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
}

static void press(Display *d, KeySym sym, bool down) {
  // A keysym with no key in the layout gives keycode 0, and no event is sent.
  KeyCode code = XKeysymToKeycode(d, sym);
  if (code) XTestFakeKeyEvent(d, code, down, CurrentTime);
}

static bool tap(Display *d, KeyCode code, uint32_t modifiers) {
  // Modifiers go down before the key and come up after it, in reverse order.
  if (modifiers & PLAT_KEY_CTRL) press(d, XK_Control_L, true);
  if (modifiers & PLAT_KEY_SHIFT) press(d, XK_Shift_L, true);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (modifiers & PLAT_KEY_SHIFT) press(d, XK_Shift_L, false);
  if (modifiers & PLAT_KEY_CTRL) press(d, XK_Control_L, false);
  // Always true, so callers can chain it after their own keycode test with &&.
  return true;
}

bool plat_tap_keysym(uint32_t keysym, uint32_t modifiers) {
  Display *d = requests();
  if (!d) return false;
  KeyCode code = XKeysymToKeycode(d, keysym);
  // A keysym with no key gives false before any event is sent.
  return code && tap(d, code, modifiers);
}

bool plat_tap_character(uint32_t unicode) {
  Display *d = requests();
  if (!d) return false;
  // Latin-1 keysyms equal their code points.
  KeySym sym = unicode;
  KeyCode code = XKeysymToKeycode(d, sym);
  if (!code) return false;
  // The layout needs Shift when the plain level of that key gives another keysym.
  bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != sym && XkbKeycodeToKeysym(d, code, 0, 1) == sym;
  return tap(d, code, shift ? PLAT_KEY_SHIFT : 0);
}

void plat_input_flush() {
  // Nothing is flushed until some request has opened the connection.
  if (request_display) XSync(request_display, False);
}
