// Machine-code calls: the x86 interpreter that runs code a program POKEd into
// conventional memory (CALL ABSOLUTE), and the software interrupts of CALL INTERRUPT.
#pragma once

#include <cstdint>
#include <initializer_list>

// Register numbering of the instruction set: AX CX DX BX SP BP SI DI (AL CL DL BL AH
// CH DH BH for bytes), and ES CS SS DS FS GS.
enum X86Reg { X86_AX, X86_CX, X86_DX, X86_BX, X86_SP, X86_BP, X86_SI, X86_DI };
enum X86Seg { X86_ES, X86_CS, X86_SS, X86_DS, X86_FS, X86_GS };

struct X86Regs {
  uint32_t gpr[8];       // EAX ... EDI; the 16- and 8-bit registers are views of these
  uint16_t seg[6];
  uint32_t seg_base[6];  // segment x 16; a write to CS leaves its base where it was
  uint16_t ip;
};
extern X86Regs x86_regs;

// CALL ABSOLUTE [args,] offset: the code at the current DEF SEG segment and offset.
// Returns at the far return; an unknown opcode or a zero byte ends the process.
void x86_call_absolute(int32_t count, const int32_t *args, int32_t offset);
inline void x86_call_absolute(std::initializer_list<int32_t> args, int32_t offset) {
  x86_call_absolute(int32_t(args.size()), args.begin(), offset);
}

// CALL INTERRUPT / CALL INTERRUPTX with register blocks of 16-bit words AX BX CX DX BP
// SI DI FLAGS (DS ES). Blocks shorter than 16 (20) bytes are error 5.
void x86_interrupt(int32_t number, const void *in, int32_t in_size, void *out, int32_t out_size);
void x86_interrupt_x(int32_t number, const void *in, int32_t in_size, void *out, int32_t out_size);

// The runtime's interrupt service routine: only interrupt 0x33 (the mouse) does anything.
void x86_service(int32_t number);

// ---- The interpreter itself (tests and the fuzzer drive it directly) ----------------
enum class X86Stop { far_return, unknown_opcode, zero_opcode, step_limit };
struct X86Result {
  X86Stop stop;
  uint8_t opcode;  // the unknown opcode
  int64_t steps;   // instructions carried out
};
// Clears the registers and sets up the call frame as CALL ABSOLUTE does.
void x86_prepare_call(int32_t code_segment, int32_t offset, int32_t count, const int32_t *args);
// Interprets from CS:IP; max_steps < 0 means no limit.
X86Result x86_run(int64_t max_steps);
