// CALL ABSOLUTE and its stops, CALL INTERRUPT(X) with their register blocks, and
// the interrupt service routine with the mouse services of interrupt 0x33.
#include "errors/errors.h"
#include "mouse/mouse.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "screen/screen.h"
#include "strings/strings.h"
#include "x86/x86_private.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void x86_call_absolute(int32_t count, const int32_t *args, int32_t offset) {
  if (err_pending()) return;
  int32_t segment = int32_t((current_segment - conventional_memory) / 16);
  x86_prepare_call(segment, offset, count, args);
  X86Result r = x86_run(-1);
  if (r.stop == X86Stop::zero_opcode) plat_exit(conventional_memory[0]);
  if (r.stop == X86Stop::unknown_opcode) {
    char text[32];
    snprintf(text, sizeof text, "Unknown Opcode (%02X)", r.opcode);
    plat_message_box(text, "X86 Error", PLAT_MB_SYSTEMMODAL);
    plat_exit(86);
  }
}

// Register block words, in order, and the registers they load.
static const int block_regs[] = {X86_AX, X86_BX, X86_CX, X86_DX, X86_BP, X86_SI, X86_DI};
constexpr int FLAGS_WORD = 7, DS_WORD = 8, ES_WORD = 9;

static uint16_t block_word(const void *block, int index) {
  uint16_t w;
  memcpy(&w, static_cast<const uint8_t *>(block) + 2 * index, 2);
  return w;
}

static void set_block_word(void *block, int index, uint16_t w) { memcpy(static_cast<uint8_t *>(block) + 2 * index, &w, 2); }

static void interrupt(int32_t number, const void *in, void *out, bool with_segments) {
  for (int i = 0; i < FLAGS_WORD; i++) x86_set_reg(block_regs[i], block_word(in, i), 2);
  if (with_segments) {
    x86_set_seg(X86_DS, block_word(in, DS_WORD));
    x86_set_seg(X86_ES, block_word(in, ES_WORD));
  }
  x86_service(number);
  for (int i = 0; i < FLAGS_WORD; i++) set_block_word(out, i, uint16_t(x86_get_reg(block_regs[i], 2)));
  if (with_segments) {
    set_block_word(out, DS_WORD, x86_regs.seg[X86_DS]);
    set_block_word(out, ES_WORD, x86_regs.seg[X86_ES]);
  }
}

void x86_interrupt(int32_t number, const void *in, int32_t in_size, void *out, int32_t out_size) {
  if (err_pending()) return;
  if (in_size < 16 || out_size < 16) return (void)err_raise(5);
  interrupt(number, in, out, false);
}

void x86_interrupt_x(int32_t number, const void *in, int32_t in_size, void *out, int32_t out_size) {
  if (err_pending()) return;
  if (in_size < 20 || out_size < 20) return (void)err_raise(5);
  interrupt(number, in, out, true);
}

// The mouse driver's position: pixels, with the x axis doubled in the 320-pixel modes
// (as the driver's virtual screen is 640 wide), and cells times 8 on a text screen.
static void mouse_position(int32_t entry) {
  float x = mouse_entry_pos(entry, false), y = mouse_entry_pos(entry, true);
  const ImageSurface *image = display_image.load(std::memory_order_acquire);
  int32_t cx = int32_t(x), dy = int32_t(y);
  if (image && image->is_text) {
    cx = std::min(int32_t((x - 0.5f) * 8), image->width * 8 - 1);
    dy = std::min(int32_t((y - 0.5f) * 8), image->height * 8 - 1);
  } else if (image && (image->mode == 1 || image->mode == 7 || image->mode == 13)) {
    cx *= 2;
  }
  x86_set_reg(X86_CX, uint32_t(cx), 2);
  x86_set_reg(X86_DX, uint32_t(dy), 2);
}

void x86_service(int32_t number) {
  if (number != 0x33) return;
  switch (x86_get_reg(X86_AX, 2)) {
    case 0:  // reset: a driver with two buttons
      x86_set_reg(X86_AX, 0xFFFF, 2);
      x86_set_reg(X86_BX, 2, 2);
      break;
    case 3: {  // position and buttons of the newest entry; the program's place stays
      int32_t entry = mouse_write.load(std::memory_order_acquire);
      int32_t held = mouse_queue[entry].mouse_buttons.load(std::memory_order_relaxed);
      x86_set_reg(X86_BX, (held & MOUSE_LEFT ? 1 : 0) | (held & MOUSE_RIGHT ? 2 : 0), 2);
      mouse_position(entry);
      break;
    }
    default: break;  // 1 and 2 show and hide the pointer: nothing to do
  }
}
