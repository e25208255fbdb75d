// The translated program: user types, globals, DATA, each procedure with its own scope
// (temporaries mark, scratch position, low top), the main routine and the entry.
#include "translator/generate_private.h"
#include "translator/parser_private.h"

// Gathers into g->used_labels every label named by any statement of the block or its nested
// blocks. RESTORE's labels are left out, since they point into the DATA list through
// Program::data_labels, not at a place to jump to.
static void collect_labels(Gen *g, const Block &block) {
  for (const Stmt *s : block) {
    if (s->kind != ST_RESTORE)
      for (const std::string &label : s->labels) g->used_labels.insert(label);
    for (const Block &b : s->blocks) collect_labels(g, b);
  }
}

static std::string type_of(const Gen *g, const VarType &t) {
  if (t.ty == Ty::Udt) return g->program->types[t.udt].cname;
  return ty_cpp(t.ty);
}

// Writes one struct per user type in Program::types order, so a type used as a field's type must
// come earlier in that list. Predefined runtime records get none. A string field is stored inline
// as its fixed bytes: NAME AS STRING * 8 becomes a char array of 8.
static void gen_types(Gen *g, std::string *out) {
  for (const TypeInfo &type : g->program->types) {
    if (type.predefined) continue;
    *out += "struct " + type.cname + " {  // TYPE " + type.name + "\n";
    for (const UdtField &f : type.fields) {
      if (f.type.ty == Ty::Str) *out += "  char " + c_name("", f.name) + "[" + std::to_string(f.type.fixed_length) + "];\n";
      else *out += "  " + type_of(g, f.type) + " " + c_name("", f.name) + ";\n";
    }
    *out += "};\n";
  }
}

// Builds the C++ head used both for the prototypes and for each definition, so the two match.
// Arrays, strings and user types are passed as pointers, and other values are too unless by_value.
// A parameter name without a suffix gets its declared type appended before c_name: X AS LONG gets
// LONG's suffix, and a user-type parameter gets '@' and the type index.
static std::string signature(Gen *g, const Procedure *proc) {
  std::string out = "static ";
  out += proc->is_function ? std::string(ty_cpp(proc->result)) + " " : "void ";
  out += proc->cname + "(";
  for (size_t i = 0; i < proc->params.size(); i++) {
    const Param &p = proc->params[i];
    if (i) out += ", ";
    std::string name = c_name(p.is_array ? "a_" : "v_", p.name);
    if (suffix_type(p.name, nullptr) == Ty::None) {  // the key carries the type
      std::string base = p.name;
      name = c_name(p.is_array ? "a_" : "v_", p.type.ty == Ty::Udt ? base + "@" + std::to_string(p.type.udt) : base + ty_suffix(p.type.ty));
    }
    if (p.is_array) out += "BasicArray *" + name;
    else if (p.type.ty == Ty::Str) out += "RtString *" + name;
    else if (p.type.ty == Ty::Udt) out += type_of(g, p.type) + " *" + name;
    else out += type_of(g, p.type) + (p.by_value ? " " : " *") + name;
  }
  return out + ")";
}

// Storage of one variable: globals as statics, procedure locals in the scratch arena.
static void declare(Gen *g, const Variable *v, bool global, std::string *decl, std::string *init, std::string *cleanup) {
  if (v->is_const || v->is_param) return;
  bool keep = global || v->is_static;
  std::string st = keep ? "static " : "";
  const std::string &n = v->cname;
  if (v->is_array) {
    if (keep) *decl += "static BasicArray " + n + ";\n";
    else {
      *decl += "  BasicArray &" + n + " = *static_cast<BasicArray *>(rt_scratch_alloc(sizeof(BasicArray)));\n";
      *decl += "  " + n + " = BasicArray{};\n";
      *cleanup += "  basic_array_free(&" + n + ");\n";
    }
    // An array used without DIM runs from implicit_lower to 10 in every dimension, so two
    // dimensions under OPTION BASE 1 give the bounds {1, 10, 1, 10}.
    if (v->implicit_array) {
      std::string bounds;
      for (int d = 0; d < v->dims; d++) bounds += (d ? ", " : "") + std::to_string(v->implicit_lower) + ", 10";
      *init += "  {\n    const int32_t bounds[] = {" + bounds + "};  // " + v->key + "() used without DIM\n";
      *init += "    basic_dim(&" + n + ", sizeof(" + type_of(g, v->type) + "), " + (v->type.ty == Ty::Str ? "true" : "false") +
               ", true, " + std::to_string(v->dims) + ", bounds, false);\n  }\n";
    }
    return;
  }
  std::string ind = global ? "" : "  ";
  // A fixed-length string is a byte buffer plus an RtString that wraps it. Kept strings are
  // wrapped once, guarded by the null test: globals in allocate_globals, STATIC locals at their
  // first call. Other locals clear the buffer and wrap it again on every call.
  if (v->type.ty == Ty::Str && v->type.fixed_length) {
    std::string len = std::to_string(v->type.fixed_length);
    if (keep) *decl += ind + "static char " + n + "_bytes[" + len + "];\n" + ind + "static RtString *" + n + ";\n";
    else *decl += ind + "char *" + n + "_bytes = static_cast<char *>(rt_scratch_alloc(" + len + "));\n" + ind + "RtString *" + n + " = nullptr;\n";
    std::string make = "  if (!" + n + ") " + n + " = rtstr_wrap_fixed(" + n + "_bytes, " + len + ", false);\n";
    if (!keep) make = "  memset(" + n + "_bytes, 0, " + len + ");\n  " + n + " = rtstr_wrap_fixed(" + n + "_bytes, " + len + ", false);\n";
    if (global) *init += make;
    else *decl += make;
    if (!keep) *cleanup += "  rtstr_free(" + n + ");\n";
    return;
  }
  // Global strings are created in allocate_globals. A STATIC local is created once, by the C++
  // static's first initialisation, and a plain local is created anew on each call and freed in
  // cleanup.
  if (v->type.ty == Ty::Str) {
    if (global) {
      *decl += "static RtString *" + n + ";  // " + v->key + "\n";
      *init += "  " + n + " = rtstr_new(0, false);\n";
    } else {
      *decl += "  " + st + "RtString *" + n + " = rtstr_new(0, false);\n";
      if (!keep) *cleanup += "  rtstr_free(" + n + ");\n";
    }
    return;
  }
  std::string T = type_of(g, v->type);
  if (keep) *decl += ind + "static " + T + " " + n + ";  // " + v->key + "\n";
  else *decl += "  " + T + " &" + n + " = *static_cast<" + T + " *>(rt_scratch_alloc(sizeof(" + T + ")));\n  " + n + " = " +
                 (v->type.ty == Ty::Udt ? T + "{}" : "0") + ";\n";
}

// One dispatcher per function takes every RETURN back to its GOSUB site.
static std::string return_dispatch(const Gen *g) {
  // The dispatcher is emitted only when the generated body contains a jump to it, and each GOSUB
  // site of this body becomes a case. In main with traps, site -1, which is pushed when a trap
  // starts its subroutine, returns from program_main. Any other site raises error 3.
  if (g->out.find("goto return_dispatch;") == std::string::npos) return "";
  std::string cases = "return_dispatch:\n  switch (site) {\n";
  for (int site : g->sites) cases += "    case " + std::to_string(site) + ": goto return_" + std::to_string(site) + ";\n";
  if (g->in_main && g->program->uses_traps) cases += "    case -1: return;  // the end of a trap subroutine\n";
  cases += "    default: err_raise(3); break;  // a site of another procedure\n  }\n";
  return cases;
}

// Declared afresh at every entry of a body, so each call or re-entry has its own copies of these
// working values.
static const char *const HELPERS =
    "  [[maybe_unused]] int32_t truth = 0, site = 0, on_value = 0, for_id = 0;\n";

// The one Gen serves every body, so its per-body output, declarations, sites and FOR ids are
// cleared first. The body is generated before the text is put together, because gen_block fills
// g->decls along the way. The temporaries mark, scratch position and low top are taken on entry
// and put back at procedure_exit.
static std::string gen_procedure(Gen *g, const ProcBody *body) {
  const Procedure *proc = body->proc;
  g->body = body;
  g->in_main = false;
  g->out.clear();
  g->decls.clear();
  g->sites.clear();
  g->for_ids.clear();
  std::string decl, init, cleanup;
  decl += "  const uint32_t mark = temp_count;  // the procedure's own scope\n";
  decl += "  void *const scratch_entry = rt_scratch_position();\n";
  decl += "  const int32_t low_top = rtstr_low_top();\n";
  decl += "  MemLock *const scope_lock = basic_scope_enter();  // blocks of the locals end with the call\n";
  for (const Variable *v : body->locals) declare(g, v, false, &decl, &init, &cleanup);
  if (proc->is_function) {
    if (proc->result == Ty::Str) {
      decl += "  RtString *result = rtstr_new(0, false);\n";
    } else {
      decl += std::string("  ") + ty_cpp(proc->result) + " result = 0;\n";
    }
  }
  decl += "  [[maybe_unused]] void *const scratch = rt_scratch_position();\n";
  decl += "  [[maybe_unused]] const int32_t held = basic_held_depth();\n";
  decl += HELPERS;
  // In line-numbered programs FOR and NEXT meet at run time. The level taken on entry keeps the
  // caller's open loops apart from this call's, and basic_for_leave restores it at exit.
  if (g->program->line_numbered) decl += "  const BasicForLevel for_level = basic_for_enter();  // the caller's loops stay its own\n";
  g->indent = 1;
  gen_block(g, body->body);
  std::string text = signature(g, proc) + " {  // " + (proc->is_def_fn ? "DEF " : proc->is_function ? "FUNCTION " : "SUB ") + proc->name + "\n";
  text += decl + g->decls + init + g->out;
  std::string dispatch = return_dispatch(g) + for_dispatch(g);
  // The dispatchers sit after the body, so falling off the body's end must jump over them to the
  // exit.
  if (!dispatch.empty()) text += "  goto procedure_exit;\n" + dispatch;
  text += "procedure_exit:\n" + cleanup;
  if (g->program->line_numbered) text += "  basic_for_leave(for_level);\n";
  text += "  mem_lock_release(scope_lock);\n  rt_scratch_release(scratch_entry);\n  rtstr_restore_low_top(low_top);\n";
  if (proc->is_function) text += proc->result == Ty::Str ? "  return rtstr_make_temporary(result);\n" : "  return result;\n";
  text += "}\n\n";
  return text;
}

// Globals are declared into the shared globals text, and their set-up goes into allocate_globals.
// program_main is entered again by traps and by error-handler jumps, so the static started flag
// runs allocate_globals and takes basic_main_lock only on the first entry.
static std::string gen_main(Gen *g, std::string *globals) {
  const ProcBody *body = g->program->bodies[0];
  g->body = body;
  g->in_main = true;
  g->out.clear();
  g->decls.clear();
  g->sites.clear();
  g->for_ids.clear();
  std::string init, cleanup;
  for (const Variable *v : g->program->globals) declare(g, v, true, globals, &init, &cleanup);
  if (!g->program->data.empty()) init += "  basic_data_table(data_items, " + std::to_string(g->program->data.size()) + ");\n";
  g->indent = 1;
  gen_block(g, body->body);
  std::string text = "static void allocate_globals() {\n" + init + "}\n\n";
  text += "static void program_main() {\n";
  text += "  [[maybe_unused]] const uint32_t mark = temp_count;\n";
  text += "  [[maybe_unused]] void *const scratch = rt_scratch_position();\n";
  text += "  [[maybe_unused]] const int32_t held = basic_held_depth();\n";
  // per entry: a trap or error handler that re-enters here must not change the
  // condition or return site of the statement it interrupted
  text += HELPERS;
  text += g->decls;
  text += "  static bool started = false;\n";
  text += "  rt_prologue();\n";
  // For an error handed to ON ERROR, the id in basic_error_target picks the handler label. With no
  // matching case, control reaches err_exit_without_handler.
  text += "  if (err_take_handler_jump()) {  // the error dialog hands an error to ON ERROR\n";
  if (!g->handler_ids.empty()) {
    text += "    in_handler = 1;\n    switch (basic_error_target) {\n";
    for (const auto &[label, id] : g->handler_ids) text += "      case " + std::to_string(id) + ": goto " + gen_label(label) + ";\n";
    text += "    }\n";
  }
  text += "    err_exit_without_handler();\n  }\n";
  text += "  if (!started) {\n    started = true;\n    basic_main_lock = basic_scope_enter();\n    allocate_globals();\n  }\n";
  text += "  rt_chain_receive();\n";
  // A trap entry takes the trap's id and clears basic_trap_target, so that a later entry runs
  // normally. It then pushes site -1, so RETURN leaves program_main, and jumps to the subroutine's
  // label.
  if (g->program->uses_traps && !g->trap_ids.empty()) {
    text += "  if (basic_trap_target) {  // a key or timer trap runs its subroutine\n";
    text += "    const int64_t trap = basic_trap_target;\n    basic_trap_target = 0;\n    basic_gosub_push(-1);\n    switch (trap) {\n";
    for (const auto &[label, id] : g->trap_ids) text += "      case " + std::to_string(id) + ": goto " + gen_label(label) + ";\n";
    text += "    }\n  }\n";
  }
  text += g->out;
  const std::string last_line = std::to_string(body->body.empty() ? 1 : body->body.back()->line);
  text += "  RT_STMT(" + last_line + ", rt_end(" + last_line + "));  // the end of the program\n";
  std::string dispatch = return_dispatch(g);
  if (!dispatch.empty()) dispatch += "  RT_LABEL(0);  // the error of a RETURN that had nowhere to go\n  rt_end();\n";
  dispatch += for_dispatch(g);
  text += dispatch + "}\n";
  return text;
}

// Handler and trap labels get ids from 1 in first-seen order, and a repeated label keeps its first
// id: handlers A, B, A give A 1 and B 2. The output puts the prototypes before every procedure
// body and before main, so a procedure or program_trap may be called from anywhere.
std::string generate_program(const Program &program, const SourceFile &file) {
  Gen gen;
  Gen *g = &gen;
  g->program = &program;
  g->file = &file;
  for (const ProcBody *b : program.bodies) collect_labels(g, b->body);
  for (const std::string &label : program.error_handlers)
    if (!g->handler_ids.count(label)) g->handler_ids[label] = int(g->handler_ids.size()) + 1;
  for (const std::string &label : program.trap_labels)
    if (!g->trap_ids.count(label)) g->trap_ids[label] = int(g->trap_ids.size()) + 1;
  std::string out = "// Translated from " + file.name + " by basic: the BASIC text stands beside its C++.\n";
  out += "#include \"display/display.h\"\n#include \"translator/support/translate.h\"\n\n#include <cstring>\n#include <utility>\n\n";
  gen_types(g, &out);
  std::string globals;
  if (!program.data.empty()) {
    globals += "static const BasicData data_items[] = {\n";
    for (const DataItem &item : program.data) {
      std::string lit = gen_string_literal(item.text);
      globals += "    {" + lit.substr(4, lit.size() - 5) + ", " + std::to_string(item.text.size()) + ", " + (item.quoted ? "1" : "0") + "},\n";
    }
    globals += "};\n";
  }
  std::string prototypes;
  for (const ProcBody *b : program.bodies)
    if (b->proc) prototypes += signature(g, b->proc) + ";\n";
  if (program.uses_traps) prototypes += "static void program_trap(int64_t id);\n";
  std::string procedures;
  for (const ProcBody *b : program.bodies)
    if (b->proc) procedures += gen_procedure(g, b);
  // gen_main appends the global variables to globals, so it must run before globals is joined into
  // out.
  std::string main_text = gen_main(g, &globals);
  out += globals + "\n" + prototypes + "\n" + procedures + main_text;
  // program_trap stores the trap's id and re-enters program_main, whose trap switch picks it up.
  if (program.uses_traps) out += "\nstatic void program_trap(int64_t id) {\n  basic_trap_target = id;\n  program_main();\n}\n";
  out += "\nint main(int argc, char **argv) { return rt_entry(argc, argv, program_main";
  out += program.console ? ", RT_CONSOLE_PROGRAM); }\n" : "); }\n";
  return out;
}
