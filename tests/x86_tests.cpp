// The x86 interpreter of CALL ABSOLUTE and the interrupt calls: instructions, prefixes,
// addressing forms and stops as a table of code fragments; the mouse services.
#include "errors/errors.h"
#include "fixture.h"
#include "mouse/mouse.h"
#include "screen/screen.h"
#include "strings/strings.h"
#include "x86/x86.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t CODE_SEGMENT = 0x2000;
constexpr int32_t DS0 = DATA_SEGMENT_START;  // DS:0
constexpr int32_t SS0 = 0xFFFF0;             // SS:0 of the call frame

class X86 : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_test_init();
    pending_error.store(0);
  }
};

struct Bytes {
  int32_t address;
  std::vector<uint8_t> bytes;
};

struct Case {
  const char *name;
  std::vector<uint8_t> code;
  X86Stop stop;
  uint8_t opcode;              // for an unknown opcode
  std::vector<Bytes> memory;   // what the code must have stored
};

const Case cases[] = {
    {"far return alone", {0xCB}, X86Stop::far_return, 0, {}},
    {"far return with a count", {0xCA, 0x02, 0x00}, X86Stop::far_return, 0, {}},
    {"AX to DS:0", {0xB8, 0x34, 0x12, 0xA3, 0x00, 0x00, 0xCB}, X86Stop::far_return, 0, {{1280, {0x34, 0x12}}}},
    {"NOP is unknown", {0x90}, X86Stop::unknown_opcode, 0x90, {}},
    {"zero byte", {0xB0, 0x01, 0x00}, X86Stop::zero_opcode, 0, {}},
    {"unknown after 0F", {0x0F, 0xA0, 0x0F, 0x05}, X86Stop::unknown_opcode, 0x05, {}},
    {"prefix out of order", {0x67, 0x66, 0xB8, 0, 0, 0, 0}, X86Stop::unknown_opcode, 0x66, {}},
    {"repeated operand prefix", {0x66, 0x66, 0xB8}, X86Stop::unknown_opcode, 0x66, {}},
    {"8C with no segment register", {0x8C, 0xF0}, X86Stop::unknown_opcode, 0x8C, {}},
    // mov ax,3000h; mov es,ax; mov byte es:[10h],0ABh
    {"ES override", {0xB8, 0x00, 0x30, 0x8E, 0xC0, 0x26, 0xC6, 0x06, 0x10, 0x00, 0xAB, 0xCB}, X86Stop::far_return, 0,
     {{0x30010, {0xAB}}}},
    // two overrides: the later (DS) wins
    {"last override wins", {0x26, 0x3E, 0xC6, 0x06, 0x10, 0x00, 0xAC, 0xCB}, X86Stop::far_return, 0, {{DS0 + 0x10, {0xAC}}}},
    // mov bp,20h; mov byte [bp+2],77h: BP forms use SS
    {"BP form in SS", {0xBD, 0x20, 0x00, 0xC6, 0x46, 0x02, 0x77, 0xCB}, X86Stop::far_return, 0, {{SS0 + 0x22, {0x77}}}},
    {"BP form with DS override", {0xBD, 0x20, 0x00, 0x3E, 0xC6, 0x46, 0x02, 0x78, 0xCB}, X86Stop::far_return, 0,
     {{DS0 + 0x22, {0x78}}}},
    // mov bx,10h; mov si,4; mov di,1; mov [bx+si+5],al(=0C1h); mov [bx+di-2],word 0BEEFh
    {"16-bit index forms", {0xBB, 0x10, 0x00, 0xBE, 0x04, 0x00, 0xBF, 0x01, 0x00, 0xB0, 0xC1, 0x88, 0x40, 0x05,
                            0xC7, 0x41, 0xFE, 0xEF, 0xBE, 0xCB},
     X86Stop::far_return, 0, {{DS0 + 0x19, {0xC1}}, {DS0 + 0x0F, {0xEF, 0xBE}}}},
    // mov ebx,10h; mov esi,2; mov byte [ebx+esi*2],5Ah
    {"SIB base + index x 2", {0x66, 0xBB, 0x10, 0, 0, 0, 0x66, 0xBE, 0x02, 0, 0, 0, 0x67, 0xC6, 0x04, 0x73, 0x5A, 0xCB},
     X86Stop::far_return, 0, {{DS0 + 0x14, {0x5A}}}},
    // mov edi,3; mov byte [edi*8+100h],5Bh (SIB without base, disp32)
    {"SIB index x 8 + disp32", {0x66, 0xBF, 0x03, 0, 0, 0, 0x67, 0xC6, 0x04, 0xFD, 0x00, 0x01, 0, 0, 0x5B, 0xCB},
     X86Stop::far_return, 0, {{DS0 + 0x118, {0x5B}}}},
    // mov ebp,40h; mov byte [ebp+ecx*1+1],5Ch: an EBP base is in SS
    {"SIB with EBP base", {0x66, 0xBD, 0x40, 0, 0, 0, 0x67, 0xC6, 0x44, 0x0D, 0x01, 0x5C, 0xCB}, X86Stop::far_return, 0,
     {{SS0 + 0x41, {0x5C}}}},
    {"disp32 wraps at 16 bits", {0x67, 0xC6, 0x05, 0x44, 0x33, 0x22, 0x11, 0x99, 0xCB}, X86Stop::far_return, 0,
     {{DS0 + 0x3344, {0x99}}}},
    // mov bx,0FFFFh; mov word [bx],0ABCDh: the second byte wraps to DS:0
    {"word at FFFF wraps", {0xBB, 0xFF, 0xFF, 0xC7, 0x07, 0xCD, 0xAB, 0xCB}, X86Stop::far_return, 0,
     {{DS0 + 0xFFFF, {0xCD}}, {DS0, {0xAB}}}},
    // push 1234h; pop word [0]; push -2 (6A); pop word [2]
    {"push and pop", {0x68, 0x34, 0x12, 0x8F, 0x06, 0x00, 0x00, 0x6A, 0xFE, 0x8F, 0x06, 0x02, 0x00, 0xCB},
     X86Stop::far_return, 0, {{DS0, {0x34, 0x12, 0xFE, 0xFF}}}},
    // mov eax,11223344h; push eax; pop dword [4]; push word [4]; pop cx; mov [8],cx
    {"32-bit push and pop", {0x66, 0xB8, 0x44, 0x33, 0x22, 0x11, 0x66, 0x50, 0x66, 0x8F, 0x06, 0x04, 0x00, 0xFF, 0x36,
                             0x04, 0x00, 0x59, 0x89, 0x0E, 0x08, 0x00, 0xCB},
     X86Stop::far_return, 0, {{DS0 + 4, {0x44, 0x33, 0x22, 0x11, 0x44, 0x33}}}},
    // push ds; pop es; mov fs,es via push/pop; mov byte fs:[1],5Dh
    {"segment pushes", {0x1E, 0x07, 0x06, 0x0F, 0xA1, 0x64, 0xC6, 0x06, 0x01, 0x00, 0x5D, 0xCB}, X86Stop::far_return, 0,
     {{DS0 + 1, {0x5D}}}},
    // mov ah,0Eh; mov al,41h; int 10h: no service, nothing happens; mov [6],ax
    {"INT 10h does nothing", {0xB4, 0x0E, 0xB0, 0x41, 0xCD, 0x10, 0xA3, 0x06, 0x00, 0xCB}, X86Stop::far_return, 0,
     {{DS0 + 6, {0x41, 0x0E}}}},
    // mov ax,1000h; mov cs,ax: the code goes on from where it was
    {"a write to CS keeps the code base", {0xB8, 0x00, 0x10, 0x8E, 0xC8, 0x8C, 0x0E, 0x0A, 0x00, 0xCB},
     X86Stop::far_return, 0, {{DS0 + 10, {0x00, 0x10}}}},
    // mov dl,7; mov dh,9; mov [0Ch],dx; mov ch,[0Ch]... byte registers share storage
    {"byte halves", {0xB2, 0x07, 0xB6, 0x09, 0x89, 0x16, 0x0C, 0x00, 0x8A, 0x2E, 0x0C, 0x00, 0x88, 0x2E, 0x0E, 0x00, 0xCB},
     X86Stop::far_return, 0, {{DS0 + 12, {0x07, 0x09, 0x07}}}},
};

void load_code(const std::vector<uint8_t> &code) {
  memcpy(conventional_memory + CODE_SEGMENT * 16, code.data(), code.size());
}

}  // namespace

TEST_F(X86, CodeFragments) {
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    load_code(c.code);
    x86_prepare_call(CODE_SEGMENT, 0, 0, nullptr);
    X86Result r = x86_run(1000);
    EXPECT_EQ(r.stop, c.stop);
    if (c.stop == X86Stop::unknown_opcode) {
      EXPECT_EQ(r.opcode, c.opcode);
    }
    for (const Bytes &b : c.memory)
      EXPECT_EQ(std::vector<uint8_t>(conventional_memory + b.address, conventional_memory + b.address + b.bytes.size()), b.bytes);
  }
}

TEST_F(X86, FarReturnAloneLeavesTheClearedRegisters) {
  load_code({0xCB});
  int32_t args[] = {0x1111, 0x22222};
  x86_prepare_call(CODE_SEGMENT, 0, 2, args);
  ASSERT_EQ(x86_run(10).stop, X86Stop::far_return);
  for (int r : {X86_AX, X86_CX, X86_DX, X86_BX, X86_BP, X86_SI, X86_DI}) EXPECT_EQ(x86_regs.gpr[r], 0u) << r;
  EXPECT_EQ(x86_regs.gpr[X86_SP], 0xFFF8u);  // two words and the far return address
  EXPECT_EQ(x86_regs.seg[X86_DS], DATA_SEGMENT);
  EXPECT_EQ(x86_regs.seg[X86_SS], 0xFFFF);
  const uint8_t frame[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x22, 0x22, 0x11, 0x11};
  EXPECT_EQ(memcmp(conventional_memory + SS0 + 0xFFF8, frame, sizeof frame), 0);
}

TEST_F(X86, ArgumentsAreOnTheStack) {
  // mov bp,sp; mov ax,[bp+4]; mov [0],ax; mov ax,[bp+6]; mov [2],ax: the last argument is nearest
  load_code({0x89, 0xE5, 0x8B, 0x46, 0x04, 0xA3, 0x00, 0x00, 0x8B, 0x46, 0x06, 0xA3, 0x02, 0x00, 0xCB});
  int32_t args[] = {0x0201, 0x0403};
  rt_def_seg(CODE_SEGMENT, true);
  x86_call_absolute(2, args, 0);
  const uint8_t want[] = {0x03, 0x04, 0x01, 0x02};
  EXPECT_EQ(memcmp(conventional_memory + DS0, want, 4), 0);
}

TEST_F(X86, StopsEndTheProcess) {
  rt_def_seg(CODE_SEGMENT, true);
  load_code({0x90});
  EXPECT_EXIT(x86_call_absolute({}, 0), testing::ExitedWithCode(86), "Unknown Opcode \\(90\\)");
  load_code({0x00});
  conventional_memory[0] = 42;
  EXPECT_EXIT(x86_call_absolute({}, 0), testing::ExitedWithCode(42), "");
}

TEST_F(X86, MouseServices) {
  mouse_clip_x.store(639);
  mouse_clip_y.store(399);
  mouse_motion_event(100, 50);
  mouse_button_event(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 50);
  struct Case {
    int mode;
    int16_t ax;
    int16_t want[4];  // AX BX CX DX
  } cases[] = {
      {0, 0, {-1, 2, 33, 44}},
      {0, 3, {3, 1, 100, 25}},  // column 13.0, row 3.625 on the 80 x 25 screen
      {12, 3, {3, 1, 100, 50}},
      {13, 3, {3, 1, 200, 50}},  // the 320-pixel modes double x
      {0, 1, {1, 22, 33, 44}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode * 100 + c.ax);
    if (display_image.load()->mode != c.mode) scr_screen(c.mode, 0, 0, 0, 0, 1);
    int16_t in[8] = {c.ax, 22, 33, 44, 55, 66, 77, 88}, out[8] = {};
    x86_interrupt(0x33, in, sizeof in, out, sizeof out);
    EXPECT_EQ(pending_error.load(), 0u);
    for (int i = 0; i < 4; i++) EXPECT_EQ(out[i], c.want[i]) << i;
    EXPECT_EQ(out[7], 0);  // FLAGS is not written
  }
  EXPECT_EQ(mouse_input(), -1);  // the program's own place in the queue stayed
}

TEST_F(X86, InterruptBlocks) {
  int16_t in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 0x1234, 0x5678}, out[10] = {};
  x86_interrupt(0x10, in, sizeof in, out, 16);
  const int16_t same[10] = {1, 2, 3, 4, 5, 6, 7, 0, 0, 0};
  EXPECT_EQ(memcmp(out, same, sizeof out), 0);
  x86_interrupt_x(0x21, in, sizeof in, out, sizeof out);
  const int16_t with_segments[10] = {1, 2, 3, 4, 5, 6, 7, 0, 0x1234, 0x5678};
  EXPECT_EQ(memcmp(out, with_segments, sizeof out), 0);
  struct Short {
    bool x;
    int32_t in_size, out_size;
  } too_short[] = {{false, 14, 16}, {false, 16, 15}, {true, 16, 20}, {true, 20, 19}};
  for (const Short &s : too_short) {
    pending_error.store(0);
    memset(out, 0, sizeof out);
    if (s.x) x86_interrupt_x(0x33, in, s.in_size, out, s.out_size);
    else x86_interrupt(0x33, in, s.in_size, out, s.out_size);
    EXPECT_EQ(pending_error.load(), 5u) << s.in_size << " " << s.out_size;
    EXPECT_EQ(out[0], 0);
  }
  pending_error.store(0);
}
