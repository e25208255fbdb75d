// Interpreter internals: the per-instruction state and the operand decoding.
#pragma once

#include "x86/x86.h"

// Per-instruction state, reset before every instruction.
struct X86Insn {
  bool operand_32, address_32;
  uint32_t data_base, bp_base;
};

// A ModR/M operand: a register, or a segment base and a 16-bit offset.
struct X86Operand {
  bool is_reg;
  int reg;
  uint32_t base;
  uint16_t offset;
};

// Every memory access of the interpreter goes through these; offsets wrap at 16 bits.
uint8_t x86_read8(uint32_t base, uint32_t offset);
void x86_write8(uint32_t base, uint32_t offset, uint8_t value);
uint32_t x86_read(uint32_t base, uint32_t offset, int bytes);
void x86_write(uint32_t base, uint32_t offset, uint32_t value, int bytes);

uint8_t x86_fetch8();
uint32_t x86_fetch(int bytes);
// Reads the ModR/M byte (and SIB and displacement); *reg_field gets bits 3..5.
X86Operand x86_modrm(const X86Insn &insn, int *reg_field);

uint32_t x86_get_reg(int reg, int bytes);  // bytes 1: AL..BH
void x86_set_reg(int reg, uint32_t value, int bytes);
uint32_t x86_get(const X86Operand &op, int bytes);
void x86_set(const X86Operand &op, uint32_t value, int bytes);
void x86_set_seg(int seg, uint16_t value);
