// End-to-end test harness: processes with fork/exec, windows with Xlib, input with xdotool.
#include "e2e/harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// ---- Processes -------------------------------------------------------------------------

std::string e2e_program_path(const std::string &name) { return std::string(PROGRAM_DIR) + "/prog_" + name; }
// GAME_EXECUTABLE picks the translator's build of the game for the second run of the suite.
std::string e2e_game_path() {
  // An empty GAME_EXECUTABLE counts as unset, so the default executable name is used.
  const char *name = getenv("GAME_EXECUTABLE");
  return std::string(GAME_DIR) + "/" + (name && *name ? name : "marrowvale");
}
std::string e2e_output_path(const std::string &file) { return std::string(PROGRAM_DIR) + "/" + file; }

// Pids of children started by e2e_spawn and not yet reaped: reap removes each one as it collects
// it, and the atexit handler kills whatever is left.
static std::vector<int> live_children;

// A failed assertion must not leave a program running into the next test's search.
static void kill_live_children() {
  // A negative pid signals the whole process group the child made its own with setpgid, so
  // programs it started die too; waitpid then collects the child itself.
  for (int pid : live_children) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  live_children.clear();
}

static void forget_child(int pid) {
  for (size_t i = 0; i < live_children.size(); i++)
    if (live_children[i] == pid) live_children.erase(live_children.begin() + long(i));
}

// Points the child's descriptor fd at path, truncating the file; if open fails, fd keeps what it
// inherited from the parent.
static void redirect(const std::string &path, int fd) {
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file >= 0) {
    dup2(file, fd);
    close(file);
  }
}

E2eProcess e2e_spawn(const std::string &exe, const std::vector<std::string> &args, const std::string &tag) {
  static bool cleanup_registered = false;
  // Registered once per test process; if atexit fails, the next spawn tries again.
  if (!cleanup_registered) cleanup_registered = atexit(kill_live_children) == 0;
  E2eProcess process;
  // Without a tag, "/a/b/prog_x" gives "prog_x"; with no slash, rfind returns npos, npos + 1 wraps
  // to 0, and the whole string is used.
  std::string name = tag.empty() ? exe.substr(exe.rfind('/') + 1) : tag;
  process.stdout_path = e2e_output_path(name + ".stdout");
  process.stderr_path = e2e_output_path(name + ".stderr");
  // The argv entries point into exe and args, which stay alive until execv copies them in the
  // child.
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(exe.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  // Emptied before the child exists: a test polling them must never see an earlier run's.
  for (const std::string &path : {process.stdout_path, process.stderr_path}) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file >= 0) close(file);
  }
  // Flushes stdio first so the child does not inherit and later write out the parent's pending
  // output a second time.
  fflush(nullptr);
  int pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // its own group: a kill reaches anything it started too
    redirect(process.stdout_path, 1);
    redirect(process.stderr_path, 2);
    // execv returns only on failure; the message lands in the redirected stderr file and 127
    // becomes exit_code.
    execv(exe.c_str(), argv.data());
    fprintf(stderr, "cannot start %s\n", exe.c_str());
    // _exit skips atexit handlers and stdio buffers, so the child's copy of kill_live_children
    // never runs.
    _exit(127);
  }
  // On a failed fork pid stays -1, so e2e_running is false and reap returns false for this
  // process.
  if (pid < 0) {
    fprintf(stderr, "fork failed for %s\n", exe.c_str());
    return process;
  }
  process.pid = pid;
  live_children.push_back(pid);
  return process;
}

// Collects the status once and caches it in exited, so later calls return true without waiting
// again; WNOHANG makes it a poll, 0 blocks.
static bool reap(E2eProcess *process, int options) {
  if (process->exited) return true;
  if (process->pid < 0) return false;
  int status = 0;
  if (waitpid(process->pid, &status, options) != process->pid) return false;
  process->exited = true;
  // A child killed by SIGKILL (9) gets 137; one that calls exit(3) gets 3.
  process->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  forget_child(process->pid);
  return true;
}

bool e2e_wait_exit(E2eProcess *process, int timeout_ms) {
  return e2e_wait_until([&] { return reap(process, WNOHANG); }, timeout_ms);
}

bool e2e_running(E2eProcess *process) { return process->pid >= 0 && !reap(process, WNOHANG); }

// The group first, for anything the child started, then the child itself; the blocking reap then
// waits for it to go.
void e2e_kill(E2eProcess *process) {
  if (!e2e_running(process)) return;
  kill(-process->pid, SIGKILL);
  kill(process->pid, SIGKILL);
  reap(process, 0);
}

std::string e2e_read_file(const std::string &path) {
  // A file that cannot be opened yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// ---- Waiting -----------------------------------------------------------------------------

void e2e_sleep_ms(int ms) {
  // 1500 ms becomes 1 s and 500000000 ns.
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  // When interrupted, nanosleep writes the time still left back into ts, so the loop sleeps only
  // the remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

static long now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return long(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool e2e_wait_until(const std::function<bool()> &condition, int timeout_ms) {
  // The condition is checked before the deadline, so even a timeout of 0 gets one check.
  long deadline = now_ms() + timeout_ms;
  for (;;) {
    if (condition()) return true;
    if (now_ms() >= deadline) return false;
    e2e_sleep_ms(20);
  }
}

// ---- Windows -----------------------------------------------------------------------------

// Windows of other processes come and go at any time; a request on a vanished one must
// fail quietly instead of ending the test through Xlib's default handler.
static int ignore_x_error(Display *, XErrorEvent *) { return 0; }

// One connection for the whole test process, opened on first use; tried keeps a failed attempt
// from being repeated, so later calls return null at once.
static Display *test_display() {
  static Display *display = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    // Xvfb resets once its last client has gone, the previous test's, and refuses
    // connections meanwhile: keep trying for a while.
    for (int attempt = 0; !display && getenv("DISPLAY") && attempt < 100; attempt++) {
      // Up to 100 attempts 50 ms apart, about 5 s, using the DISPLAY variable.
      display = XOpenDisplay(nullptr);
      if (!display) usleep(50 * 1000);
    }
    // The handler is process-wide and applies to every later request on this connection.
    if (display) XSetErrorHandler(ignore_x_error);
    else fprintf(stderr, "no X server: DISPLAY is '%s'; run under tools/with-xvfb.sh\n",
                 getenv("DISPLAY") ? getenv("DISPLAY") : "");
  }
  return display;
}

bool e2e_have_display() { return test_display() != nullptr; }

// Asks for _NET_WM_NAME as UTF8_STRING, at most 1024 32-bit units; a missing property or another
// type leaves the title empty.
static std::string utf8_title(Display *d, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  std::string title;
  Atom name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  // Format 8 means 8-bit items, so count is the length in bytes.
  if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data && format == 8)
    title.assign(reinterpret_cast<char *>(data), count);
  if (data) XFree(data);
  return title;
}

// Falls back to WM_NAME when _NET_WM_NAME is absent or empty.
std::string e2e_window_title(E2eWindow window) {
  Display *d = test_display();
  if (!d) return "";
  std::string title = utf8_title(d, window);
  if (!title.empty()) return title;
  char *name = nullptr;
  if (XFetchName(d, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

// IsViewable needs the window and all its ancestors mapped.
static bool is_mapped(Display *d, Window w) {
  XWindowAttributes a;
  return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Depth-first from w, checking w before its children; the first match in XQueryTree's order wins.
// The excepted window is skipped, but its children are still searched.
static Window search_tree(Display *d, Window w, const std::string &title, Window except = 0) {
  if (w != except && e2e_window_title(w) == title && is_mapped(d, w)) return w;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  // The query fails on a window that vanished meanwhile; the quiet error handler lets this branch
  // simply give 0.
  if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; i++) found = search_tree(d, children[i], title, except);
  if (children) XFree(children);
  return found;
}

E2eWindow e2e_find_window(const std::string &title, int timeout_ms) { return e2e_find_other_window(title, 0, timeout_ms); }

E2eWindow e2e_find_other_window(const std::string &title, E2eWindow except, int timeout_ms) {
  Display *d = test_display();
  if (!d) return 0;
  Window found = 0;
  // found is reassigned on each poll, so after a timeout it holds the last result, 0.
  e2e_wait_until([&] { return (found = search_tree(d, DefaultRootWindow(d), title, except)) != 0; }, timeout_ms);
  return found;
}

bool e2e_window_exists(E2eWindow window) {
  Display *d = test_display();
  XWindowAttributes a;
  // The display is tested first; a BadWindow error comes back as a zero status through the quiet
  // handler.
  return d && XGetWindowAttributes(d, window, &a);
}

bool e2e_wait_window_gone(E2eWindow window, int timeout_ms) {
  return e2e_wait_until([&] { return !e2e_window_exists(window); }, timeout_ms);
}

bool e2e_window_geometry(E2eWindow window, E2eGeometry *geometry) {
  Display *d = test_display();
  XWindowAttributes a;
  Window child;
  if (!d || !XGetWindowAttributes(d, window, &a)) return false;
  // Translating (0, 0) to the root gives the window's screen position however deeply it is nested.
  if (!XTranslateCoordinates(d, window, a.root, 0, 0, &geometry->x, &geometry->y, &child)) return false;
  geometry->width = a.width;
  geometry->height = a.height;
  return true;
}

// Counts the trailing zero bits: 0xFF00 gives 8, and a zero mask gives 0.
static int mask_shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    shift++;
  }
  return shift;
}

static uint32_t channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  // Scales the field to 0..255: with the 5-bit mask 0xF800, a field of 31 gives 255 and 16 gives
  // 16 * 255 / 31 = 131.
  unsigned long value = (pixel & mask) >> mask_shift(mask), max = mask >> mask_shift(mask);
  return uint32_t(value * 255 / max);
}

// Oversized width and height, so the rectangle is cut down to the whole on-screen part of the
// window.
bool e2e_grab(E2eWindow window, E2eImage *image) { return e2e_grab_area(window, 0, 0, 1 << 30, 1 << 30, image); }

bool e2e_grab_area(E2eWindow window, int x0, int y0, int width, int height, E2eImage *image) {
  Display *d = test_display();
  E2eGeometry g;
  if (!d || !is_mapped(d, window) || !e2e_window_geometry(window, &g)) return false;
  // XGetImage refuses a window rectangle that is not all on the screen.
  int left = std::max(x0, g.x < 0 ? -g.x : 0), top = std::max(y0, g.y < 0 ? -g.y : 0);
  int right = std::min({g.width, DisplayWidth(d, DefaultScreen(d)) - g.x, x0 + width});
  int bottom = std::min({g.height, DisplayHeight(d, DefaultScreen(d)) - g.y, y0 + height});
  // Nothing visible returns false and leaves image unchanged.
  if (right <= left || bottom <= top) return false;
  XImage *x = XGetImage(d, window, left, top, unsigned(right - left), unsigned(bottom - top), AllPlanes, ZPixmap);
  if (!x) return false;
  image->width = right - left;
  image->height = bottom - top;
  // The image holds only the clipped area, so at(0, 0) is the window's pixel (left, top).
  image->pixels.resize(size_t(image->width) * size_t(image->height));
  // The usual 24-bit visual: whole rows at a time (pixel by pixel took 25 ms a grab,
  // too coarse for latency figures).
  if (x->bits_per_pixel == 32 && x->red_mask == 0xFF0000 && x->green_mask == 0xFF00 && x->blue_mask == 0xFF &&
      x->byte_order == LSBFirst) {
    for (int y = 0; y < image->height; y++) {
      // bytes_per_line can exceed width * 4 through padding, so each row is addressed on its own.
      const uint32_t *row = reinterpret_cast<const uint32_t *>(x->data + size_t(y) * size_t(x->bytes_per_line));
      uint32_t *out = &image->pixels[size_t(y) * size_t(image->width)];
      // Drops the top byte, keeping 0xRRGGBB.
      for (int col = 0; col < image->width; col++) out[col] = row[col] & 0xFFFFFF;
    }
    XDestroyImage(x);
    return true;
  }
  // Any other visual goes through XGetPixel and the masks, one pixel at a time.
  for (int y = 0; y < image->height; y++)
    for (int col = 0; col < image->width; col++) {
      unsigned long p = XGetPixel(x, col, y);
      image->pixels[size_t(y) * size_t(image->width) + size_t(col)] =
          channel(p, x->red_mask) << 16 | channel(p, x->green_mask) << 8 | channel(p, x->blue_mask);
    }
  XDestroyImage(x);
  return true;
}

std::string e2e_save_image(const E2eImage &image, const std::string &path_without_extension) {
  std::string ppm = path_without_extension + ".ppm", png = path_without_extension + ".png";
  FILE *f = fopen(ppm.c_str(), "wb");
  if (!f) return "";
  // Binary PPM: a header with width, height and maximum 255, then three bytes per pixel in row
  // order.
  fprintf(f, "P6\n%d %d\n255\n", image.width, image.height);
  for (uint32_t p : image.pixels) {
    unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    fwrite(rgb, 1, 3, f);
  }
  fclose(f);
  // Without convert, or when conversion fails, the PPM path is returned; after a successful
  // conversion both files remain.
  if (system("command -v convert >/dev/null 2>&1") != 0) return ppm;
  std::string command = "convert '" + ppm + "' '" + png + "' 2>/dev/null";
  return system(command.c_str()) == 0 ? png : ppm;
}

// ---- Input -------------------------------------------------------------------------------

static std::string quoted(const std::string &s) {
  // Single quotes for the shell; each embedded quote becomes '\'' (close, escaped quote, reopen),
  // so it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A key or click that closes its window makes xdotool's later events on it (the key
// release) fail; that is success for us, so its complaint is shown only for real failures.
static bool run_xdotool(const std::string &arguments, E2eWindow window = 0) {
  // One file for every call, overwritten each time, so it holds only the latest command's errors.
  std::string errors = e2e_output_path("xdotool.stderr");
  std::string command = "xdotool " + arguments + " 2>" + quoted(errors);
  int status = system(command.c_str());
  // With window 0 only the exit status counts.
  if (status == 0 || (window && !e2e_window_exists(window))) return true;
  fprintf(stderr, "failed (status %d): %s\n%s", status, command.c_str(), e2e_read_file(errors).c_str());
  return false;
}

// When the window has the focus xdotool presses the keys through XTEST; if the press
// closed the window, xdotool gives up before the release and the server would keep the
// key down, auto-repeating into the next window that gets the focus.
bool e2e_key(E2eWindow window, const std::string &keys) {
  // Checked before the press, so a window already gone is not taken for one the key closed.
  bool window_was_there = e2e_window_exists(window);
  bool sent = run_xdotool("key --window " + std::to_string(window) + " " + keys, window);
  // The explicit release is sent without a window; its result does not affect the return value.
  if (window_was_there && !e2e_window_exists(window)) run_xdotool("keyup " + keys);
  return sent;
}

bool e2e_key_focused(const std::string &keys) { return run_xdotool("key " + keys); }

bool e2e_type(E2eWindow window, const std::string &text) {
  return run_xdotool("type --window " + std::to_string(window) + " " + quoted(text), window);
}

bool e2e_click(E2eWindow window, int x, int y, int button) {
  // --sync waits until the pointer has arrived before clicking.
  return run_xdotool("mousemove --sync --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                         std::to_string(y) + " click " + std::to_string(button),
                     window);
}

bool e2e_drag(E2eWindow window, const std::vector<std::pair<int, int>> &points, int button, int step) {
  if (points.empty()) return false;
  std::string w = std::to_string(window), b = std::to_string(button);
  // Each command ends with a space so that all of them chain into one xdotool run.
  auto move = [&](int x, int y) { return "mousemove --sync --window " + w + " " + std::to_string(x) + " " + std::to_string(y) + " "; };
  std::string script = move(points[0].first, points[0].second) + "mousedown " + b + " ";
  for (size_t i = 1; i < points.size(); i++) {
    auto [x0, y0] = points[i - 1];
    auto [x1, y1] = points[i];
    // Steps follow the longer axis: (0, 0) to (10, 3) with step 4 gives 10 / 4 = 2 steps, at (5,
    // 1) and (10, 3); a repeated point still gets one step, and a step below 1 counts as 1.
    int n = std::max(1, std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / std::max(step, 1));
    for (int k = 1; k <= n; k++) script += move(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n);
  }
  return run_xdotool(script + "mouseup " + b, window);
}

bool e2e_close_window(E2eWindow window) {
  Display *d = test_display();
  if (!d) return false;
  XEvent e{};
  // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW; with an empty event mask XSendEvent
  // delivers it to the window's creator.
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
  // XSync waits until the server has processed the request; sent reports only that the event went
  // out, not that the window closed.
  XSync(d, False);
  return sent;
}

bool e2e_resize(E2eWindow window, int width, int height) {
  Display *d = test_display();
  if (!d) return false;
  XResizeWindow(d, window, unsigned(width), unsigned(height));
  XSync(d, False);
  return true;
}

// ---- Added for the window tests ----------------------------------------------------------
bool e2e_move(E2eWindow window, int x, int y) {
  Display *d = test_display();
  if (!d) return false;
  XMoveWindow(d, window, x, y);
  XSync(d, False);
  return true;
}

bool e2e_raise(E2eWindow window) {
  Display *d = test_display();
  if (!d) return false;
  XRaiseWindow(d, window);
  XSync(d, False);
  return true;
}

// ---- Added for the game tests ------------------------------------------------------------
// The child inherits the environment at fork; ours is put back right after.
E2eProcess e2e_spawn_with_env(const std::string &exe, const std::vector<std::string> &args,
                              const std::string &tag, const std::vector<std::string> &environment) {
  // Records whether each variable existed and its old value, so a variable that was absent is
  // unset again rather than left empty.
  struct Saved {
    std::string name;
    bool had;
    std::string value;
  };
  std::vector<Saved> saved;
  for (const std::string &entry : environment) {
    // Entries must read NAME=value: the name ends at the first '=', so "A=b=c" sets A to "b=c".
    std::string name = entry.substr(0, entry.find('='));
    const char *old = getenv(name.c_str());
    saved.push_back({name, old != nullptr, old ? old : ""});
    setenv(name.c_str(), entry.substr(name.size() + 1).c_str(), 1);
  }
  // The child starts with the changed environment; the restore below touches only this process.
  E2eProcess process = e2e_spawn(exe, args, tag);
  for (const Saved &s : saved) {
    if (s.had) setenv(s.name.c_str(), s.value.c_str(), 1);
    else unsetenv(s.name.c_str());
  }
  return process;
}

bool e2e_type_slowly(E2eWindow window, const std::string &text, int delay_ms) {
  return run_xdotool("type --window " + std::to_string(window) + " --delay " + std::to_string(delay_ms) + " " +
                         quoted(text),
                     window);
}

E2eKeySender e2e_key_sender_start() {
  E2eKeySender sender;
  // Process-wide: a write to a pipe whose reader has exited fails with an error instead of killing
  // the test.
  signal(SIGPIPE, SIG_IGN);  // an xdotool that died fails the write instead
  int pipe_ends[2];
  // If pipe fails, the sender keeps -1 in both fields, and send returns false.
  if (pipe(pipe_ends) != 0) return sender;
  std::string errors = e2e_output_path("xdotool-script.stderr");
  pid_t pid = fork();
  if (pid == 0) {
    // Standard input becomes the read end; both original descriptors are closed so the child keeps
    // no write end of its own.
    dup2(pipe_ends[0], 0);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    // "-" makes xdotool read commands from standard input; execlp searches PATH.
    execlp("xdotool", "xdotool", "-", static_cast<char *>(nullptr));
    _exit(127);
  }
  // The parent keeps only the write end, so xdotool sees end of input once that is closed.
  close(pipe_ends[0]);
  if (pid < 0) {
    close(pipe_ends[1]);
    return sender;
  }
  sender.pid = pid;
  sender.input = pipe_ends[1];
  return sender;
}

bool e2e_key_sender_send(E2eKeySender *sender, E2eWindow window, const std::string &keys) {
  if (sender->input < 0) return false;
  std::string line = "key --window " + std::to_string(window) + " " + keys + "\n";
  // True only when the whole line went out in one write; a partial write counts as failure.
  return write(sender->input, line.data(), line.size()) == ssize_t(line.size());
}

void e2e_key_sender_stop(E2eKeySender *sender) {
  if (sender->input >= 0) close(sender->input);  // end of its script
  // Waits for xdotool to run the queued commands and exit.
  if (sender->pid > 0) waitpid(sender->pid, nullptr, 0);
  // Both fields back to -1, so a second stop does nothing.
  sender->input = sender->pid = -1;
}
