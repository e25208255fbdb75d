// The desktop through another X client's eyes: the clipboard served to xclip and read
// back from it, capture of a window with known pixels, synthetic clicks and typing
// into a window of this test.
#include "core/core.h"
#include "errors/errors.h"
#include "fixture.h"
#include "os/os.h"
#include "os/os_private.h"
#include "screen/screen.h"
#include "strings/strings.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>

static RtString *str(const std::string &s) { return os_copy_text(s.data(), s.size()); }
static std::string text_of(const RtString *s) { return std::string(reinterpret_cast<char *>(s->bytes), size_t(s->length)); }

static std::string run(const std::string &command) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    rt_test_init();
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (display) XCloseDisplay(display);
  }
  // A mapped window at (x, y), away from the programs' windows at the top left.
  Window open_window(int x, int y, int width, int height, long events) {
    XSetWindowAttributes a{};
    a.override_redirect = True;  // placed where asked, as without a manager
    a.background_pixel = 0;
    a.event_mask = events | ExposureMask | StructureNotifyMask;
    Window w = XCreateWindow(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
    XMapRaised(display, w);
    XEvent e;
    do XWindowEvent(display, w, ExposureMask, &e);
    while (e.type != Expose);
    return w;
  }
  Display *display = nullptr;
};

TEST_F(Desktop, ClipboardRoundTripWithAnotherClient) {
  os_clipboard_set(str("caf\x82 \xC9"));  // code page 437: e-acute, a box corner
  struct Case {
    const char *target, *expected;
  } cases[] = {
      {"UTF8_STRING", "caf\xC3\xA9 \xE2\x95\x94"},
      {"STRING", "caf\xE9 ?"},  // Latin-1 has no box corner
  };
  for (const Case &c : cases)
    EXPECT_EQ(run(std::string("xclip -o -selection clipboard -t ") + c.target), c.expected) << c.target;
  EXPECT_NE(run("xclip -o -selection clipboard -t TARGETS").find("UTF8_STRING"), std::string::npos);
  EXPECT_EQ(text_of(os_clipboard_get()), "caf\x82 \xC9");  // the program's own text
  // xclip stays in the background as the owner until the program takes the selection.
  ASSERT_EQ(system("printf '\\303\\274ber' | xclip -i -selection clipboard >/dev/null 2>&1"), 0);
  // xclip takes the selection from its background process: wait until it serves it.
  for (int tries = 0; tries < 250 && run("xclip -o -selection clipboard") != "\xC3\xBC" "ber"; tries++) usleep(20000);
  EXPECT_EQ(text_of(os_clipboard_get()), "\x81" "ber");
  os_clipboard_set(str("done"));
  EXPECT_EQ(run("xclip -o -selection clipboard"), "done");
}

TEST_F(Desktop, CaptureOfAWindowWithKnownPixels) {
  Window w = open_window(1100, 800, 40, 30, 0);
  GC gc = XCreateGC(display, w, 0, nullptr);
  XSetForeground(display, gc, 0xFF0000);
  XFillRectangle(display, w, gc, 0, 0, 20, 30);
  XSetForeground(display, gc, 0x00FF00);
  XFillRectangle(display, w, gc, 20, 0, 20, 30);
  XSync(display, False);
  int32_t dest_before = scr_dest();
  int32_t handle = os_desktop_capture(1100, 800, 1139, 829, 1);
  ASSERT_LT(handle, -1);
  const ImageSurface *image = scr_image_at(-handle);
  ASSERT_EQ(image->width, 40);
  ASSERT_EQ(image->height, 30);
  const uint32_t *px = reinterpret_cast<const uint32_t *>(image->pixels);
  EXPECT_EQ(px[0], 0xFFFF0000u);
  EXPECT_EQ(px[29 * 40 + 19], 0xFFFF0000u);
  EXPECT_EQ(px[29 * 40 + 20], 0xFF00FF00u);
  EXPECT_EQ(px[39], 0xFF00FF00u);
  EXPECT_EQ(scr_dest(), dest_before);
  // Corners beyond the desktop are cut to its last pixel.
  int32_t clipped = os_desktop_capture(1270, 1000, 5000, 5000, 1);
  ASSERT_LT(clipped, -1);
  EXPECT_EQ(scr_image_at(-clipped)->width, 10);
  EXPECT_EQ(scr_image_at(-clipped)->height, 24);
  XFreeGC(display, gc);
  XDestroyWindow(display, w);
}

TEST_F(Desktop, TypingAndClickingIntoAnotherWindow) {
  Window w = open_window(1000, 700, 100, 100, KeyPressMask | ButtonPressMask);
  XSetInputFocus(display, w, RevertToParent, CurrentTime);
  XSync(display, False);
  std::string keys = std::string("aB1 ?") + "\r" + "\x01" + std::string("\0K", 2) + std::string("\0\x0F", 2) + "\x7F";
  os_type_keys(str(keys));
  os_click(1000 + 30, 700 + 40);
  struct Seen {
    std::string text;
    KeySym sym;
    unsigned state;
  };
  std::vector<Seen> seen;
  int clicks = 0, click_x = -1, click_y = -1;
  for (int waited = 0; waited < 2000 && (seen.size() < 9 || !clicks); waited += 10) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == KeyPress) {
        char buffer[8];
        KeySym sym;
        int n = XLookupString(&e.xkey, buffer, sizeof buffer, &sym, nullptr);
        if (sym == XK_Shift_L || sym == XK_Control_L) continue;
        seen.push_back({std::string(buffer, size_t(n)), sym, e.xkey.state & (ShiftMask | ControlMask)});
      } else if (e.type == ButtonPress && e.xbutton.button == 1) {
        clicks++, click_x = e.xbutton.x, click_y = e.xbutton.y;
      }
    }
    usleep(10000);
  }
  std::vector<std::pair<std::string, unsigned>> want = {
      {"a", 0}, {"B", ShiftMask}, {"1", 0}, {" ", 0}, {"?", ShiftMask}, {"\r", 0}, {"\x01", ControlMask}};
  ASSERT_GE(seen.size(), 9u);
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(seen[i].text, want[i].first) << i;
    EXPECT_EQ(seen[i].state, want[i].second) << i;
  }
  EXPECT_EQ(seen[7].sym, KeySym(XK_Left));
  EXPECT_TRUE(seen[8].sym == XK_Tab || seen[8].sym == XK_ISO_Left_Tab) << seen[8].sym;  // Shift+Tab
  EXPECT_EQ(seen[8].state, unsigned(ShiftMask));
  EXPECT_EQ(seen.size(), 9u);  // code 127 sends nothing
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(click_x, 30);
  EXPECT_EQ(click_y, 40);
  XDestroyWindow(display, w);
}
