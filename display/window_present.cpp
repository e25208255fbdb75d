// The presenter: the toolkit's display callback, drawing the newest frame 1:1 with
// its first row at the top and keeping the window the size of the frame.
#include "core/core.h"
#include "display/display.h"
#include "display/window_private.h"
#include "mouse/mouse.h"

#include <GL/freeglut.h>

#include <cstdlib>
#include <cstring>

// What the window shows while the back buffer holds the same picture: between full
// draws it is copied to the window, never swapped, and only the rows that changed
// are drawn and copied. A text screen with a running clock changes one row of cells per
// frame; drawing all of it 30 times a second in software GL cost a tenth of a core.
static uint32_t *window_copy = nullptr;
static int32_t window_copy_bytes = 0;
static bool window_copy_valid = false;
static uint64_t window_copy_serial = 0;  // the frame it holds

static void publish_mouse_mapping(const Frame &f) {
  mouse_offset_x.store(0, std::memory_order_relaxed);
  mouse_offset_y.store(0, std::memory_order_relaxed);
  mouse_scale_x.store(1.0f, std::memory_order_relaxed);
  mouse_scale_y.store(1.0f, std::memory_order_relaxed);
  mouse_clip_x.store(f.frame_width - 1, std::memory_order_relaxed);
  mouse_clip_y.store(f.frame_height - 1, std::memory_order_relaxed);
}

static void reset_state() {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
}

// The frame's rectangle at (left, top), drawn at the same place in the window.
static void draw_area(const Frame &f, const ChangedArea &a) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, window_width, window_height);
  glOrtho(0, window_width, window_height, 0, -1, 1);
  // Rows going down from the raster position: frames are top-first.
  glRasterPos2f(float(a.left), float(a.top));
  glPixelZoom(1, -1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, f.frame_width);
  const uint32_t *pixels = f.frame_pixels + size_t(a.top) * size_t(f.frame_width) + size_t(a.left);
  glDrawPixels(a.right - a.left + 1, a.bottom - a.top + 1, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
}

static void draw_frame(const Frame &f, bool blended) {
  glClear(GL_DEPTH_BUFFER_BIT);
  publish_mouse_mapping(f);
  if (blended) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  draw_area(f, {0, f.frame_height - 1, 0, f.frame_width - 1});
}

static int frame_pass() { return layer_order == 2 ? 1 : layer_order == 1 ? 3 : 0; }

static void drawing_passes(const Frame &f) {
  for (int pass = 1; pass <= 4; pass++) {
    reset_state();
    if (pass == 1) glClear(GL_COLOR_BUFFER_BIT);
    if (pass == frame_pass()) draw_frame(f, pass == 3);
  }
}

// Remembers the frame as the window's pixels when later frames can be drawn over it
// row by row: it covers the window exactly, unblended, and the back buffer is kept.
static void remember_window(const Frame &f) {
  window_copy_valid = false;
  if (!disp_can_copy_to_window() || frame_pass() != 1) return;
  if (f.frame_width != window_width || f.frame_height != window_height) return;
  if (window_copy_bytes != f.frame_bytes) {
    free(window_copy);
    window_copy = static_cast<uint32_t *>(malloc(size_t(f.frame_bytes)));
    window_copy_bytes = window_copy ? f.frame_bytes : 0;
    if (!window_copy) return;
  }
  memcpy(window_copy, f.frame_pixels, size_t(f.frame_bytes));
  window_copy_valid = true;
  window_copy_serial = f.serial;
}

static bool can_draw_changes(const Frame &f, const PresentStep &step) {
  return window_copy_valid && !step.in_full && window_copy_bytes == f.frame_bytes &&
         f.frame_width == window_width && f.frame_height == window_height && frame_pass() == 1;
}

static void draw_changes(const Frame &f) {
  ChangedArea a;
  bool differs = disp_area_to_draw(f, window_copy_serial, window_copy, &a);
  window_copy_serial = f.serial;  // the same pixels either way, once drawn
  if (!differs) return;
  publish_mouse_mapping(f);
  reset_state();
  draw_area(f, a);
  disp_copy_to_window(a.left, window_height - 1 - a.bottom, a.right - a.left + 1, a.bottom - a.top + 1);
  size_t offset = size_t(a.top) * size_t(f.frame_width);
  memcpy(window_copy + offset, f.frame_pixels + offset, size_t(a.bottom - a.top + 1) * size_t(f.frame_width) * 4);
}

// A swap, not a copy: it is what makes the GL take up a new window size, so after a
// reshape the frame is drawn and swapped twice (the first picture lands in the old-sized
// buffer, shifted by the height difference). The back buffer's contents are undefined
// after a swap, so the frame is drawn into it once more when later frames are to be
// drawn over it row by row.
static void draw_in_full(const Frame &f) {
  for (int swaps = size_since_swap ? 2 : 1; swaps > 0; swaps--) {
    drawing_passes(f);
    glutSwapBuffers();
  }
  size_since_swap = 0;
  remember_window(f);
  if (window_copy_valid) drawing_passes(f);
}

void disp_present() {
  PresentStep step = disp_present_begin();
  if (step.action == PresentAction::nothing) return;
  const Frame &f = frame_ring[step.frame];
  if (step.action == PresentAction::resize) {
    // The reshape report that follows forces the frame onto the screen.
    glutReshapeWindow(f.frame_width, f.frame_height);
    glutPostRedisplay();
    return;
  }
  // A pause that began since the decision: the frame waits for its end.
  if (program_paused.load(std::memory_order_relaxed) & 1) {
    if (forced_redraw == 0) forced_redraw = 1;
    disp_present_end();
    return;
  }
  if (can_draw_changes(f, step))
    draw_changes(f);
  else
    draw_in_full(f);
  disp_present_end();
}
