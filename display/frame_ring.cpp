// The ring of finished frames: taking a slot, publishing, reclaiming the frames the
// presenter has passed, and bringing a recycled buffer up to date row by row.
#include "display/display_private.h"
#include "platform/process.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

Frame frame_ring[FRAME_RING_SIZE + 1];
std::atomic<int32_t> frame_first{0};
std::atomic<int32_t> frame_last{0};

static uint64_t publications = 0;
// For each row of the newest frame, the number of the last publication that changed
// it: a recycled buffer needs only the rows numbered above the frame it holds. The
// game's prompt changes one row of text per frame, and copying the whole 1.2 MB frame
// for it was most of the program's time while idle.
static uint64_t *row_serials = nullptr;
static int32_t row_serials_width = 0, row_serials_height = 0;

static void forget_rows() {
  free(row_serials);
  row_serials = nullptr;
  row_serials_width = row_serials_height = 0;
}

static void note_rows(const Frame &f, int32_t top, int32_t bottom) {
  if (f.frame_width != row_serials_width || f.frame_height != row_serials_height) {
    forget_rows();
    row_serials = static_cast<uint64_t *>(malloc(size_t(f.frame_height) * sizeof *row_serials));
    if (!row_serials) return;  // every buffer is then copied in full
    row_serials_width = f.frame_width;
    row_serials_height = f.frame_height;
    top = 0;
    bottom = f.frame_height - 1;
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, f.frame_height - 1);
  for (int32_t y = top; y <= bottom; y++) row_serials[y] = f.serial;
}

static void free_entry(Frame &f) {
  free(f.frame_pixels);
  f.frame_pixels = nullptr;
}

void disp_clear_ring() {
  for (Frame &f : frame_ring) {
    free_entry(f);
    f.frame_width = f.frame_height = f.frame_bytes = 0;
    f.consumed.store(0, relaxed);
    f.shown.store(0, relaxed);
  }
  frame_first.store(0, relaxed);
  frame_last.store(0, relaxed);
  present_mark = 0;
  prev_frame_valid.store(0, relaxed);
  forget_rows();
  free(cell_copy);
  cell_copy = nullptr;
  cell_copy_size = 0;
  free(pixel_copy);
  pixel_copy = nullptr;
  pixel_copy_size = 0;
  prev_cursor_x = prev_cursor_y = -1;
}

static bool is_protected(int32_t index, int32_t last) {
  for (int k = 0; k < 4; k++, last = disp_ring_prev(last))
    if (index == last) return true;
  return false;
}

void disp_reclaim_frames() {
  int32_t first = frame_first.load(relaxed);
  if (first == 0) return;
  int32_t last = frame_last.load(relaxed);
  // Acquire pairs with the presenter's release: its reads of the pixels are done.
  while (!is_protected(first, last) && frame_ring[first].consumed.load(std::memory_order_acquire)) {
    free_entry(frame_ring[first]);
    first = disp_ring_next(first);
    frame_first.store(first, relaxed);
  }
}

bool disp_ring_full() {
  int32_t first = frame_first.load(relaxed);
  if (first == 0) return false;
  if (first == 1) first = FRAME_RING_SIZE + 1;
  return first == frame_last.load(relaxed) + 1;
}

// The oldest frame's buffer, when the presenter is done with it and it fits; *held
// becomes the number of the frame it holds when that one had the same shape.
static uint32_t *take_oldest_buffer(int32_t width, int32_t height, int32_t last, uint64_t *held) {
  int32_t bytes = width * height * 4;
  int32_t first = frame_first.load(relaxed);
  if (first == 0 || first == last) return nullptr;
  Frame &old = frame_ring[first];
  if (!old.frame_pixels || old.frame_bytes != bytes) return nullptr;
  if (!old.consumed.load(std::memory_order_acquire)) return nullptr;
  uint32_t *pixels = old.frame_pixels;
  old.frame_pixels = nullptr;
  *held = old.frame_width == width && old.frame_height == height ? old.serial : 0;
  frame_first.store(disp_ring_next(first), relaxed);
  return pixels;
}

int32_t disp_take_slot(int32_t width, int32_t height) {
  int32_t last = frame_last.load(relaxed);
  int32_t n = disp_ring_next(last);
  Frame &f = frame_ring[n];
  if (f.frame_pixels) plat_exit(9090);  // the reclaim step makes this impossible
  int32_t bytes = width * height * 4;   // callers keep this below 2 GiB
  uint64_t held = 0;
  uint32_t *pixels = take_oldest_buffer(width, height, last, &held);
  if (!pixels) pixels = static_cast<uint32_t *>(malloc(size_t(bytes)));
  if (!pixels) return 0;
  f.frame_pixels = pixels;
  f.frame_width = width;
  f.frame_height = height;
  f.frame_bytes = bytes;
  f.consumed.store(0, relaxed);
  f.shown.store(0, relaxed);
  f.base_serial = 0;  // a pass that knows better says so
  f.start_serial = held;
  return n;
}

void disp_start_from(int32_t n, int32_t base, int32_t skip_top, int32_t skip_bottom) {
  Frame &f = frame_ring[n];
  const Frame &b = frame_ring[base];
  if (b.frame_bytes != f.frame_bytes) return;  // callers paint in full then
  int32_t width = f.frame_width, height = f.frame_height;
  bool known = f.start_serial != 0 && b.frame_width == width && b.frame_height == height &&
               row_serials_width == width && row_serials_height == height;
  auto stale = [&](int32_t y) {
    return (y < skip_top || y > skip_bottom) && (!known || row_serials[y] > f.start_serial);
  };
  size_t row = size_t(width);
  for (int32_t y = 0; y < height;) {
    if (!stale(y)) {
      y++;
      continue;
    }
    int32_t end = y + 1;
    while (end < height && stale(end)) end++;
    memcpy(f.frame_pixels + size_t(y) * row, b.frame_pixels + size_t(y) * row, size_t(end - y) * row * 4);
    y = end;
  }
}

void disp_publish(int32_t n, int32_t top, int32_t bottom) {
  frame_ring[n].serial = ++publications;
  note_rows(frame_ring[n], top, bottom);
  prev_frame_valid.store(1, relaxed);
  if (frame_first.load(relaxed) == 0) frame_first.store(n, relaxed);
  // Release: the pixels and the entry's fields are complete before the presenter
  // can see the new index.
  frame_last.store(n, std::memory_order_release);
}
