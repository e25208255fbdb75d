// The interpreter's view of memory and registers: checked accesses to conventional
// memory, instruction fetch, and the 16- and 32-bit ModR/M and SIB forms.
#include "strings/strings.h"
#include "x86/x86_private.h"

#include <cstdlib>

// The one register file every accessor below reads and writes; x86_prepare_call zeroes it before
// each call, so nothing carries over between calls.
X86Regs x86_regs;

#ifdef X86_FUZZ_ADDRESS_CHECK
// Built only with the fuzzer switch; byte_at hands it each computed address before the bounds
// check.
void x86_fuzz_address(uint32_t address);  // the fuzzer's own check and count of each address
#endif

// Every effective address lands inside conventional memory: a segment base is at most
// 0xFFFF0 and the offset wraps at 16 bits. The check stays, as the last guard
// between POKEd code and the process.
static uint8_t *byte_at(uint32_t base, uint32_t offset) {
  // Only the offset is masked: offset 0x10005 reads the byte at base + 5.
  uint32_t address = base + (offset & 0xFFFF);
#ifdef X86_FUZZ_ADDRESS_CHECK
  x86_fuzz_address(address);
#endif
  // A failed access ends the process instead of returning, so callers never see a bad pointer.
  if (address >= uint32_t(CONVENTIONAL_MEMORY_SIZE)) abort();
  return conventional_memory + address;
}

uint8_t x86_read8(uint32_t base, uint32_t offset) { return *byte_at(base, offset); }
void x86_write8(uint32_t base, uint32_t offset, uint8_t value) { *byte_at(base, offset) = value; }

// Little-endian and one byte at a time: bytes 0x34, 0x12 at offset and offset + 1 give 0x1234, and
// a word at offset 0xFFFF takes its high byte from offset 0 of the same segment.
uint32_t x86_read(uint32_t base, uint32_t offset, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; i++) value |= uint32_t(x86_read8(base, offset + uint32_t(i))) << (8 * i);
  return value;
}

void x86_write(uint32_t base, uint32_t offset, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) x86_write8(base, offset + uint32_t(i), uint8_t(value >> (8 * i)));
}

// IP is 16 bits, so fetching past 0xFFFF continues at offset 0.
uint8_t x86_fetch8() { return x86_read8(x86_regs.seg_base[X86_CS], x86_regs.ip++); }

uint32_t x86_fetch(int bytes) {
  uint32_t value = x86_read(x86_regs.seg_base[X86_CS], x86_regs.ip, bytes);
  x86_regs.ip = uint16_t(x86_regs.ip + bytes);
  return value;
}

// For bytes 1, registers 0..3 are the low bytes and 4..7 the high bytes of registers 0..3: reg 4
// (AH) is bits 8..15 of EAX. Any width other than 1 or 2 returns all 32 bits.
uint32_t x86_get_reg(int reg, int bytes) {
  if (bytes == 1) return reg < 4 ? x86_regs.gpr[reg] & 0xFF : (x86_regs.gpr[reg - 4] >> 8) & 0xFF;
  return bytes == 2 ? x86_regs.gpr[reg] & 0xFFFF : x86_regs.gpr[reg];
}

// Narrow writes keep the other bits: writing AH keeps AL and the top half, and a 16-bit write
// keeps bits 16..31.
void x86_set_reg(int reg, uint32_t value, int bytes) {
  uint32_t &r = x86_regs.gpr[bytes == 1 ? reg & 3 : reg];
  if (bytes == 1 && reg < 4) r = (r & ~0xFFu) | (value & 0xFF);
  else if (bytes == 1) r = (r & ~0xFF00u) | ((value & 0xFF) << 8);
  else if (bytes == 2) r = (r & ~0xFFFFu) | (value & 0xFFFF);
  else r = value;
}

uint32_t x86_get(const X86Operand &op, int bytes) {
  return op.is_reg ? x86_get_reg(op.reg, bytes) : x86_read(op.base, op.offset, bytes);
}

void x86_set(const X86Operand &op, uint32_t value, int bytes) {
  if (op.is_reg) x86_set_reg(op.reg, value, bytes);
  else x86_write(op.base, op.offset, value, bytes);
}

// CS is stored without moving its base, so callers that really relocate code must set
// seg_base[X86_CS] themselves, as x86_prepare_call does.
void x86_set_seg(int seg, uint16_t value) {
  x86_regs.seg[seg] = value;
  if (seg != X86_CS) x86_regs.seg_base[seg] = uint32_t(value) * 16;  // code keeps running where it is
}

static uint16_t reg16(int reg) { return uint16_t(x86_regs.gpr[reg]); }

// rm 0..7 are BX+SI, BX+DI, BP+SI, BP+DI, SI, DI, BP, BX; the BP forms use the stack base. With
// mod 1, rm 2, BP 0x100, SI 0x20 and displacement 0xF0 (-16), the offset is 0x110 in bp_base.
static X86Operand memory_16(const X86Insn &insn, int mod, int rm) {
  static const int first[8] = {X86_BX, X86_BX, X86_BP, X86_BP, X86_SI, X86_DI, X86_BP, X86_BX};
  static const int second[8] = {X86_SI, X86_DI, X86_SI, X86_DI, -1, -1, -1, -1};
  uint32_t offset = 0;
  bool bp_form = first[rm] == X86_BP;
  if (mod == 0 && rm == 6) {
    offset = x86_fetch(2);  // a bare displacement, in the data segment
    bp_form = false;
  } else {
    offset = reg16(first[rm]) + (second[rm] >= 0 ? reg16(second[rm]) : 0);
  }
  if (mod == 1) offset += uint32_t(int32_t(int8_t(x86_fetch8())));
  else if (mod == 2) offset += x86_fetch(2);
  return {false, 0, bp_form ? insn.bp_base : insn.data_base, uint16_t(offset)};
}

// A SIB byte 0x88 means scale 2 (times 4), index ECX, base EAX: EAX + ECX*4. Index 4 adds nothing,
// and base 5 with mod 0 takes a 32-bit displacement instead of EBP; the 32-bit sum is cut to 16
// bits at the end.
static X86Operand memory_32(const X86Insn &insn, int mod, int rm) {
  uint32_t offset = 0;
  bool bp_form = false;
  if (rm == 4) {
    uint8_t sib = x86_fetch8();
    int scale = sib >> 6, index = (sib >> 3) & 7, base = sib & 7;
    if (index != X86_SP) offset += x86_regs.gpr[index] << scale;
    if (base == X86_BP && mod == 0) {
      offset += x86_fetch(4);
    } else {
      offset += x86_regs.gpr[base];
      bp_form = base == X86_BP || base == X86_SP;
    }
  } else if (rm == 5 && mod == 0) {
    offset = x86_fetch(4);
  } else {
    offset = x86_regs.gpr[rm];
    bp_form = rm == X86_BP;
  }
  if (mod == 1) offset += uint32_t(int32_t(int8_t(x86_fetch8())));
  else if (mod == 2) offset += x86_fetch(4);
  return {false, 0, bp_form ? insn.bp_base : insn.data_base, uint16_t(offset)};
}

// Must start with IP at the ModR/M byte; it consumes any SIB and displacement, so immediates are
// fetched after it returns. With mod 3, rm is a register number whose width the caller chooses.
X86Operand x86_modrm(const X86Insn &insn, int *reg_field) {
  uint8_t modrm = x86_fetch8();
  int mod = modrm >> 6, rm = modrm & 7;
  *reg_field = (modrm >> 3) & 7;
  if (mod == 3) return {true, rm, 0, 0};
  return insn.address_32 ? memory_32(insn, mod, rm) : memory_16(insn, mod, rm);
}
