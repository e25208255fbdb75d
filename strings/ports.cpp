// Emulated I/O ports: INP, OUT and WAIT on the keyboard controller (0x60), the
// palette DAC (0x3C7..0x3C9) and the retrace status (0x3DA).
#include "core/core.h"
#include "errors/errors.h"
#include "input/input.h"
#include "platform/clock.h"
#include "screen/screen.h"
#include "strings/strings.h"

#include <cmath>

// read_retrace_status reports retrace while this is set or, via the latch below, once after it was
// set, and clears only the latch.
std::atomic<uint8_t> retrace_now{0};
std::atomic<uint8_t> retrace_latch{0};
// Set to 1 when INP or OUT meets a port other than those handled here; rt_out and rt_wait clear it
// first, and rt_wait stops polling when it is set.
uint8_t port_unsupported = 0;
// Being uint8_t, the palette indices wrap from 255 to 0.
uint8_t dac_read_index = 0, dac_write_index = 0;
static int32_t dac_read_component = 0, dac_write_component = 0;  // 0 red, 1 green, 2 blue

constexpr int32_t PORT_KEYBOARD = 0x60;
constexpr int32_t PORT_DAC_READ_INDEX = 0x3C7;
constexpr int32_t PORT_DAC_WRITE_INDEX = 0x3C8;
constexpr int32_t PORT_DAC_DATA = 0x3C9;
constexpr int32_t PORT_RETRACE_STATUS = 0x3DA;

static bool port_in_range(int32_t port) {
  if (port >= -65536 && port <= 65535) return true;
  err_raise(6);
  return false;
}

// Ranges accepted above map into 0..65535, e.g. -1 becomes 0xFFFF and -65536 becomes 0.
static int32_t port_number(int32_t port) { return port & 0xFFFF; }  // modulo 65536

// Palette entries hold 0x00RRGGBB; component 0 is red at bits 16..23.
static int32_t component_shift(int32_t component) { return 16 - 8 * component; }

// Without a destination image, DAC reads give 0 and writes are dropped, but the component still
// advances.
static uint32_t *current_palette() { return dest_image ? dest_image->palette : nullptr; }

// The DAC speaks 6-bit components; the palette keeps 8 bits.
static int32_t to_six_bits(uint32_t eight) {
  // 255 / 3.984376 - 0.4999999 is about 63.49998, so 255 maps to 63, and 0 to 0.
  return int32_t(std::nearbyint(double(eight) / 3.984376 - 0.4999999));
}
static uint32_t to_eight_bits(int32_t value) {
  // Only the low 6 bits count, so 64 writes 0; 63 * 4.0634918 - 0.4999999 is about 255.49998,
  // giving 255.
  return uint32_t(std::nearbyint(double(value & 63) * 4.0634918 - 0.4999999));
}

static void advance(int32_t *component, uint8_t *index) {
  if (++*component == 3) {
    *component = 0;
    ++*index;  // wraps at 256
  }
}

static int32_t read_dac_data() {
  const uint32_t *palette = current_palette();
  int32_t value = 0;
  if (palette) value = to_six_bits((palette[dac_read_index] >> component_shift(dac_read_component)) & 0xFF);
  advance(&dac_read_component, &dac_read_index);
  return value;
}

static void write_dac_data(int32_t value) {
  uint32_t *palette = current_palette();
  if (palette) {
    int32_t shift = component_shift(dac_write_component);
    uint32_t entry = palette[dac_write_index] & ~(uint32_t(0xFF) << shift);
    palette[dac_write_index] = entry | (to_eight_bits(value) << shift);
  }
  advance(&dac_write_component, &dac_write_index);
}

static int32_t read_retrace_status() {
  bool in_retrace = retrace_now.load(std::memory_order_relaxed) ||
                    retrace_latch.load(std::memory_order_relaxed);
  retrace_latch.store(0, std::memory_order_relaxed);
  // Bit 3 (value 8) signals retrace.
  return in_retrace ? 8 : 0;
}

// INP reads even while an error is pending (port 0x60 still takes its code); OUT
// and WAIT do nothing then.
int32_t rt_inp(int32_t port) {
  // No pending-error check here, unlike OUT and WAIT.
  if (!port_in_range(port)) return 0;
  switch (port_number(port)) {
    case PORT_KEYBOARD: return kbd_read_scan_code();
    case PORT_DAC_DATA: return read_dac_data();
    case PORT_RETRACE_STATUS: return read_retrace_status();
    default: port_unsupported = 1; return 0;
  }
}

void rt_out(int32_t port, int32_t value) {
  if (err_pending()) return;
  port_unsupported = 0;
  if (!port_in_range(port)) return;
  switch (port_number(port)) {
    // Setting either index restarts at red, so three data accesses cover one entry.
    case PORT_DAC_READ_INDEX:
      dac_read_index = uint8_t(value);
      dac_read_component = 0;
      return;
    case PORT_DAC_WRITE_INDEX:
      dac_write_index = uint8_t(value);
      dac_write_component = 0;
      return;
    case PORT_DAC_DATA: write_dac_data(value); return;
    default: port_unsupported = 1; return;
  }
}

static bool mask_in_range(int32_t mask) {
  if (mask >= -32768 && mask <= 65535) return true;
  err_raise(6);
  return false;
}

void rt_wait(int32_t port, int32_t and_mask, int32_t xor_mask, bool xor_given) {
  if (err_pending()) return;
  // Masks allow -32768..65535, but only their low byte is used below.
  if (!port_in_range(port) || !mask_in_range(and_mask) || (xor_given && !mask_in_range(xor_mask))) return;
  const int32_t flip = xor_given ? (xor_mask & 0xFF) : 0;
  port_unsupported = 0;
  for (;;) {
    int32_t value = rt_inp(port);
    if (port_unsupported || err_pending()) return;
    // Returns when any bit in the AND mask, after the XOR, is 1: WAIT &H3DA, 8 waits for retrace;
    // WAIT &H3DA, 8, 8 waits for its end.
    if (((value ^ flip) & and_mask & 0xFF) != 0) return;
    // An exit in progress ends the wait, which otherwise polls every millisecond.
    if (exit_in_progress.load(std::memory_order_relaxed)) return;
    plat_sleep_ms(1);
  }
}
