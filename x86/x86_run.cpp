// The interpreter loop: prefixes in their fixed order, then one instruction of the
// data-moving subset (moves, pushes and pops, INT n, the far return).
#include "strings/strings.h"
#include "x86/x86_private.h"

#include <cstring>

static int word_bytes(const X86Insn &insn) { return insn.operand_32 ? 4 : 2; }

// Only SP's low 16 bits move: SP 0 with a 2-byte push becomes 0xFFFE, and the upper half of ESP
// stays as it was.
static void push(const X86Insn &insn, uint32_t value) {
  int bytes = word_bytes(insn);
  uint16_t sp = uint16_t(x86_regs.gpr[X86_SP] - uint32_t(bytes));
  x86_set_reg(X86_SP, sp, 2);
  x86_write(x86_regs.seg_base[X86_SS], sp, value, bytes);
}

// Reads at the current SP first, then raises SP by the operand width, wrapping at 16 bits.
static uint32_t pop(const X86Insn &insn) {
  int bytes = word_bytes(insn);
  uint16_t sp = uint16_t(x86_regs.gpr[X86_SP]);
  uint32_t value = x86_read(x86_regs.seg_base[X86_SS], sp, bytes);
  x86_set_reg(X86_SP, uint16_t(sp + bytes), 2);
  return value;
}

// Prefixes count only in this order, each at most once: 66, one or more segment
// overrides (the last wins), 67. Returns the opcode that follows them.
static uint8_t read_prefixes(X86Insn *insn) {
  // The table's order matches the X86Seg numbering (26 ES, 2E CS, 36 SS, 3E DS, 64 FS, 65 GS), so
  // a match's position is its segment index.
  static const uint8_t overrides[] = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65};
  uint8_t op = x86_fetch8();
  // A 66 that comes after an override or after 67 is not a prefix here; it is returned as the
  // opcode and ends the run as unknown.
  if (op == 0x66) {
    insn->operand_32 = true;
    op = x86_fetch8();
  }
  for (;;) {
    const void *hit = memchr(overrides, op, sizeof overrides);
    if (!hit) break;
    int seg = int(static_cast<const uint8_t *>(hit) - overrides);
    // An override replaces both bases, so BP-based forms also leave the stack segment.
    insn->data_base = insn->bp_base = x86_regs.seg_base[seg];
    op = x86_fetch8();
  }
  if (op == 0x67) {
    insn->address_32 = true;
    op = x86_fetch8();
  }
  return op;
}

// Two-byte opcodes after 0F: only the FS and GS pushes and pops. False when unknown,
// with the second byte in *op.
static bool two_byte(const X86Insn &insn, uint8_t *op) {
  *op = x86_fetch8();
  switch (*op) {
    case 0xA0: push(insn, x86_regs.seg[X86_FS]); return true;
    case 0xA8: push(insn, x86_regs.seg[X86_GS]); return true;
    case 0xA1: x86_set_seg(X86_FS, uint16_t(pop(insn))); return true;
    case 0xA9: x86_set_seg(X86_GS, uint16_t(pop(insn))); return true;
    default: return false;
  }
}

enum class Step { next, far_return, unknown, zero };

static Step step(uint8_t *opcode) {
  // Plain data addresses default to DS and BP-based ones to SS until a prefix replaces them.
  X86Insn insn = {false, false, x86_regs.seg_base[X86_DS], x86_regs.seg_base[X86_SS]};
  uint8_t op = read_prefixes(&insn);
  *opcode = op;
  int w = word_bytes(insn);
  int reg;
  switch (op) {
    case 0x00: return Step::zero;
    // Bit 0 selects byte or word and bit 1 the direction: 8B with ModR/M 0xC3 (mod 3, reg AX, rm
    // BX) copies BX into AX.
    case 0x88: case 0x89: case 0x8A: case 0x8B: {
      int bytes = op & 1 ? w : 1;
      X86Operand rm = x86_modrm(insn, &reg);
      if (op & 2) x86_set_reg(reg, x86_get(rm, bytes), bytes);
      else x86_set(rm, x86_get_reg(reg, bytes), bytes);
      return Step::next;
    }
    case 0x8C: {
      X86Operand rm = x86_modrm(insn, &reg);
      // Reg fields 6 and 7 name no segment register.
      if (reg > X86_GS) return Step::unknown;
      x86_set(rm, x86_regs.seg[reg], 2);
      return Step::next;
    }
    case 0x8E: {
      X86Operand rm = x86_modrm(insn, &reg);
      if (reg > X86_GS) return Step::unknown;
      x86_set_seg(reg, uint16_t(x86_get(rm, 2)));
      return Step::next;
    }
    // The address is always a two-byte offset here, whatever the 67 prefix says.
    case 0xA0: case 0xA1: {
      int bytes = op & 1 ? w : 1;
      x86_set_reg(X86_AX, x86_read(insn.data_base, x86_fetch(2), bytes), bytes);
      return Step::next;
    }
    case 0xA2: case 0xA3: {
      int bytes = op & 1 ? w : 1;
      x86_write(insn.data_base, x86_fetch(2), x86_get_reg(X86_AX, bytes), bytes);
      return Step::next;
    }
    case 0xC6: case 0xC7: {
      int bytes = op & 1 ? w : 1;
      X86Operand rm = x86_modrm(insn, &reg);
      x86_set(rm, x86_fetch(bytes), bytes);  // the immediate follows the displacement
      return Step::next;
    }
    case 0x68: push(insn, x86_fetch(w)); return Step::next;
    // The byte is sign-extended: 0xFF pushes 0xFFFF, or 0xFFFFFFFF after 66.
    case 0x6A: push(insn, uint32_t(int32_t(int8_t(x86_fetch8())))); return Step::next;
    case 0xFF: push(insn, x86_get(x86_modrm(insn, &reg), w)); return Step::next;
    case 0x8F: {
      // The value is taken before the operand is decoded: an SP-based address sees the new SP.
      uint32_t value = pop(insn);
      x86_set(x86_modrm(insn, &reg), value, w);
      return Step::next;
    }
    // Segment pushes and pops use the operand width; with 66 the segment value is zero-extended to
    // four bytes.
    case 0x06: push(insn, x86_regs.seg[X86_ES]); return Step::next;
    case 0x0E: push(insn, x86_regs.seg[X86_CS]); return Step::next;
    case 0x16: push(insn, x86_regs.seg[X86_SS]); return Step::next;
    case 0x1E: push(insn, x86_regs.seg[X86_DS]); return Step::next;
    case 0x07: x86_set_seg(X86_ES, uint16_t(pop(insn))); return Step::next;
    case 0x17: x86_set_seg(X86_SS, uint16_t(pop(insn))); return Step::next;
    case 0x1F: x86_set_seg(X86_DS, uint16_t(pop(insn))); return Step::next;
    // two_byte writes the second byte into *opcode, so an unknown 0F form is reported by that
    // byte.
    case 0x0F: return two_byte(insn, opcode) ? Step::next : Step::unknown;
    // The service works on the same register file, so its results are visible to the next
    // instruction.
    case 0xCD: x86_service(x86_fetch8()); return Step::next;
    // Both far returns end the run at once; nothing is popped and the immediate of CA is not read.
    case 0xCA: case 0xCB: return Step::far_return;
    default: break;
  }
  // Byte registers follow AL CL DL BL AH CH DH BH, so B4 loads AH.
  if (op >= 0xB0 && op <= 0xB7) {
    x86_set_reg(op - 0xB0, x86_fetch8(), 1);
  } else if (op >= 0xB8 && op <= 0xBF) {
    x86_set_reg(op - 0xB8, x86_fetch(w), w);
  } else if (op >= 0x50 && op <= 0x57) {
    push(insn, x86_get_reg(op - 0x50, w));  // PUSH SP stores SP as it was before
  } else if (op >= 0x58 && op <= 0x5F) {
    // POP SP ends with SP holding the popped value, because the write comes after pop has raised
    // SP.
    x86_set_reg(op - 0x58, pop(insn), w);
  } else {
    return Step::unknown;
  }
  return Step::next;
}

// SS is 0xFFFF and SP starts at 0, so the first push lands at 0xFFFE. With two arguments, arg0 is
// at 0xFFFE, arg1 at 0xFFFC, and the return address at 0xFFF8, which is where SP ends.
void x86_prepare_call(int32_t code_segment, int32_t offset, int32_t count, const int32_t *args) {
  memset(&x86_regs, 0, sizeof x86_regs);
  x86_set_seg(X86_CS, uint16_t(code_segment));
  // Needed because x86_set_seg leaves the CS base untouched.
  x86_regs.seg_base[X86_CS] = uint32_t(uint16_t(code_segment)) * 16;
  x86_set_seg(X86_SS, 0xFFFF);
  x86_set_seg(X86_DS, uint16_t(DATA_SEGMENT));
  x86_regs.ip = uint16_t(offset);
  for (int32_t i = 0; i < count; i++) {
    x86_regs.gpr[X86_SP] = uint16_t(x86_regs.gpr[X86_SP] - 2);
    x86_write(x86_regs.seg_base[X86_SS], x86_regs.gpr[X86_SP], uint32_t(args[i]), 2);
  }
  // A far return address that is never used: the far return ends the call.
  x86_regs.gpr[X86_SP] = uint16_t(x86_regs.gpr[X86_SP] - 4);
  x86_write(x86_regs.seg_base[X86_SS], x86_regs.gpr[X86_SP], 0xFFFFFFFF, 4);
}

// The stopping instruction is counted too: a program of just CB returns steps 1. max_steps 0 runs
// nothing and reports step_limit.
X86Result x86_run(int64_t max_steps) {
  X86Result result = {X86Stop::step_limit, 0, 0};
  while (max_steps < 0 || result.steps < max_steps) {
    uint8_t opcode = 0;
    Step s = step(&opcode);
    result.steps++;
    if (s == Step::next) continue;
    result.opcode = opcode;
    result.stop = s == Step::far_return ? X86Stop::far_return : s == Step::zero ? X86Stop::zero_opcode : X86Stop::unknown_opcode;
    break;
  }
  return result;
}
