// Statements to C++: one RT_STMT per BASIC statement with its line, the temporaries
// released at its end, the loops and jumps as labels and gotos in the game's shapes.
#include "translator/generate_private.h"
#include "translator/parser_private.h"

void gen_line(Gen *g, const std::string &code, const std::string &comment) {
  // Each indent level is two spaces. The BASIC source, if given, follows as a trailing comment.
  std::string line(size_t(g->indent) * 2, ' ');
  line += code;
  if (!comment.empty()) line += "  // " + comment;
  g->out += line + "\n";
}

// The statement's tail: argument copies dropped, temporaries released.
static std::string finish(Gen *g, const std::string &body) {
  std::string code = body;
  // Held argument copies are dropped before the string temporaries are released. The flags are set
  // while the expressions are generated, so the body must already be built when this runs.
  if (g->stmt_held) code += "; basic_drop_held(held); rt_scratch_release(scratch)";
  if (g->stmt_strings) code += "; rtstr_release_temps(mark, 0)";
  return code;
}

static void begin(Gen *g) {
  // Without this reset, one statement's flags would add release code to the next.
  g->stmt_strings = false;
  g->stmt_held = false;
}

static void stmt(Gen *g, const Stmt *s, const std::string &body, bool comment = true) {
  gen_line(g, "RT_STMT(" + std::to_string(s->line) + ", " + finish(g, body) + ");", comment ? s->source : "");
}

void gen_begin(Gen *g) { begin(g); }
void gen_stmt(Gen *g, const Stmt *s, const std::string &body) { stmt(g, s, body); }

// A condition as a truth value, its temporaries gone before the branch.
static void condition(Gen *g, const Stmt *s, const Expr *e, const std::string &comment, int line = 0) {
  begin(g);
  std::string c = gen_expr(g, e);
  // rtstr_release_temps(mark, c) hands back the condition's value, so the truth is captured in the
  // same step that frees the string temporaries. A non-zero line lets LOOP WHILE and LOOP UNTIL
  // report the LOOP's own line.
  std::string body = g->stmt_strings ? "truth = rtstr_release_temps(mark, " + c + ")" : "truth = " + c;
  if (g->stmt_held) body += "; basic_drop_held(held); rt_scratch_release(scratch)";
  gen_line(g, "RT_STMT(" + std::to_string(line ? line : s->line) + ", " + body + ");", comment);
}

// Labels are written at column 0, outside the indentation.
static void emit_label(Gen *g, const std::string &name) { g->out += gen_label(name) + ":\n"; }

static int new_site(Gen *g) {
  // Sites start at 1, because RETURN treats a popped 0 as having no site. Each site is recorded in
  // sites for the return dispatch.
  int site = g->next_site++;
  g->sites.push_back(site);
  return site;
}

static void assign(Gen *g, const Stmt *s) {
  begin(g);
  const Expr *t = s->target, *v = s->exprs[0];
  // The target is generated before the value, so its temporaries are counted as well.
  std::string target = gen_expr(g, t);
  if (t->ty == Ty::Str) {
    // x$ = x$ + ...: the variable grows in place
    if (v->kind == EX_BINARY && v->text == "+" && v->args[0]->kind == EX_VAR && t->kind == EX_VAR && v->args[0]->var == t->var && t->var &&
        !t->var->type.fixed_length)
      stmt(g, s, "rtstr_append(" + target + ", " + gen_expr(g, v->args[1]) + ")");
    else
      stmt(g, s, "rtstr_assign(" + target + ", " + gen_expr(g, v) + ")");
    return;
  }
  // a failing expression leaves the variable as it was
  if (v->kind == EX_NUMBER || v->kind == EX_VAR || t->ty == Ty::Udt) stmt(g, s, target + " = " + gen_expr(g, v));
  else stmt(g, s, "basic_store(" + target + ", " + gen_expr(g, v) + ")");
}

static void print(Gen *g, const Stmt *s) {
  begin(g);
  std::string body;
  // Unlike the file version, pieces are joined without a leading separator.
  auto add = [&](const std::string &code) { body += (body.empty() ? "" : "; ") + code; };
  bool line_end = s->items.empty() || s->items.back().separator == 0;
  std::string to = s->name == "LPRINT" ? "basic_lprint" : "basic_print";  // the printer page or the screen
  if (s->using_format) {
    add("BasicUsing u; basic_using_begin(&u, " + gen_expr(g, s->using_format) + ")");
    for (const PrintItem &item : s->items)
      if (item.value) add("basic_using(&u, " + gen_expr(g, item.value) + ")");
    add(std::string(s->name == "LPRINT" ? "basic_lprint_using_end" : "basic_using_end") + "(&u, " + (line_end ? "true" : "false") + ")");
    stmt(g, s, "{ " + body + "; }");
    return;
  }
  for (const PrintItem &item : s->items) {
    if (item.value) {
      if (item.tab_kind) add(to + (item.tab_kind == 1 ? "_tab(" : "_spc(") + gen_expr(g, item.value) + ")");
      else if (item.value->ty == Ty::Str) add(to + "_item(" + gen_expr(g, item.value) + ")");
      else add(to + "_number(" + gen_expr(g, item.value) + ")");
    }
    // A comma moves to the next zone after its item. A semicolon adds nothing.
    if (item.separator == ',') add(to + "_zone()");
  }
  if (line_end) add(to + "_end()");
  stmt(g, s, body);
}

static uint32_t input_type(Ty t) {
  // the type words of kbd_input: kind bits and the size in bits
  if (t == Ty::Str) return 0x40000000u;
  if (ty_is_float(t)) return 0x20000000u | uint32_t(ty_bits(t));
  return (ty_is_unsigned(t) ? 0x10000000u : 0u) | uint32_t(ty_bits(t));
}

static void input(Gen *g, const Stmt *s) {
  begin(g);
  bool line = s->name == "LINE";
  // The prompt is exprs[0] or nullptr. Bit 2 of flag is passed as a bool and bit 1 as kbd_input's
  // second argument.
  std::string body = "basic_input_prompt(" + (s->exprs[0] ? gen_expr(g, s->exprs[0]) : std::string("nullptr")) + ", " +
                     ((s->flag & 2) ? "true" : "false") + ")";
  for (size_t i = 1; i < s->exprs.size(); i++) {
    const Expr *t = s->exprs[i];
    std::string target = gen_expr(g, t);
    uint32_t word = input_type(t->ty) | (line ? 0x200u : 0u);
    // Targets are numbered from 0 because exprs[0] is the prompt. Strings are passed as they are,
    // and numbers by address.
    body += "; input_targets[" + std::to_string(i - 1) + "] = " + (t->ty == Ty::Str ? target : "&" + target) + "; input_types[" +
            std::to_string(i - 1) + "] = " + std::to_string(word) + "u";
  }
  body += "; kbd_input(" + std::to_string(s->exprs.size() - 1) + ", " + std::to_string(s->flag & 1) + ")";
  // This is forced true so that string temporaries are always released, even when no string
  // expression set the flag.
  g->stmt_strings = true;
  stmt(g, s, body);
}

static void gen_if(Gen *g, const Stmt *s) {
  // Each ELSEIF is nested inside the previous else, and opened counts the braces to close at the
  // end. IF/ELSEIF/ELSE has 2 conditions and 3 blocks: opened reaches 2, and the ELSE block sits
  // in the innermost else.
  size_t opened = 0;
  for (size_t i = 0; i < s->conditions.size(); i++) {
    condition(g, s, s->conditions[i], i == 0 ? s->source : "ELSEIF");
    gen_line(g, "if (truth) {");
    g->indent++;
    gen_block(g, s->blocks[i]);
    g->indent--;
    if (i + 1 < s->blocks.size()) {
      gen_line(g, "} else {");
      g->indent++;
      opened++;
    } else {
      gen_line(g, "}");
    }
  }
  if (s->blocks.size() > s->conditions.size()) gen_block(g, s->blocks.back());
  for (; opened > 0; opened--) {
    g->indent--;
    gen_line(g, "}");
  }
}

static void gen_for(Gen *g, const Stmt *s) {
  begin(g);
  std::string id = std::to_string(s->id), T = ty_cpp(s->target->ty);
  // The end and step go in the function's declarations, static when in the main program, with one
  // pair per FOR id.
  g->decls += "  [[maybe_unused]] " + std::string(g->in_main ? "static " : "") + T + " for_end_" + id + " = 0, for_step_" + id + " = 1;\n";
  std::string v = gen_expr(g, s->target);
  std::string step = s->exprs[2] ? gen_expr(g, s->exprs[2]) : "1";
  // End and step are evaluated before the loop variable takes its start value.
  std::string start = "for_end_" + id + " = " + gen_expr(g, s->exprs[1]) + "; for_step_" + id + " = " + step + "; " + v + " = " + gen_expr(g, s->exprs[0]);
  // The runtime keeps the record under this id. If the loop must not run, control jumps to
  // for_skip_<id>, which gen_next places around the matching NEXT.
  if (s->blocks.empty()) {  // a line-numbered program: the loop is a record that NEXT finds
    g->for_ids.push_back(s->id);
    stmt(g, s, start + "; truth = basic_for_begin<" + T + ">(" + v + ", for_end_" + id + ", for_step_" + id + ", " + id + ")");
    gen_line(g, "if (!truth) goto for_skip_" + id + ";");
    g->out += "for_" + id + ":;\n";
    return;
  }
  stmt(g, s, start);
  g->out += "for_" + id + ":\n";
  // The test comes first, so a loop whose start already passes its end runs zero times.
  gen_line(g, "if (!basic_for_continue(" + v + ", for_end_" + id + ", for_step_" + id + ")) goto for_exit_" + id + ";");
  gen_block(g, s->blocks[0]);
  std::string add = ty_is_int(s->target->ty) ? "basic_add<" + T + ">(" + v + ", for_step_" + id + ")"
                                               : "basic_real<" + T + ">(" + T + "(" + v + " + for_step_" + id + "))";
  // s->name supplies the NEXT's line to RT_STMT. Integer steps go through basic_add, floating
  // steps through basic_real.
  gen_line(g, "RT_STMT(" + s->name + ", " + v + " = " + add + ");", "NEXT");
  gen_line(g, "goto for_" + id + ";");
  g->out += "for_exit_" + id + ":;\n";
}

static void gen_next(Gen *g, const Stmt *s) {
  // skip_before and skip_after hold the FOR ids whose skip label belongs before or after this
  // NEXT.
  for (int id : s->skip_before) g->out += "for_skip_" + std::to_string(id) + ":;\n";
  begin(g);
  std::string var = s->target ? "&" + gen_expr(g, s->target) : std::string("nullptr");
  // basic_for_next returns the id of the loop to run again, or 0 to fall through past the NEXT.
  stmt(g, s, "for_id = basic_for_next(" + var + ")");
  gen_line(g, "if (for_id) goto for_again;");
  for (int id : s->skip_after) g->out += "for_skip_" + std::to_string(id) + ":;\n";
}

// NEXT goes back to the body of the FOR its record names; EXIT FOR past its NEXT.
std::string for_dispatch(const Gen *g) {
  std::string text;
  const char *const kinds[][2] = {{"for_again", "for_"}, {"for_leave", "for_skip_"}};
  for (const auto &kind : kinds) {
    // A dispatch block is written only if the function's code jumps to it. Each FOR id maps to
    // for_<id> for NEXT or to for_skip_<id> for EXIT FOR.
    if (g->out.find(std::string("goto ") + kind[0] + ";") == std::string::npos) continue;
    text += std::string(kind[0]) + ":\n  switch (for_id) {\n";
    for (int id : g->for_ids) text += "    case " + std::to_string(id) + ": goto " + kind[1] + std::to_string(id) + ";\n";
    text += "    default: break;  // none: NEXT and EXIT FOR found no loop\n  }\n";
  }
  return text;
}

static void gen_loop(Gen *g, const Stmt *s) {
  std::string id = std::to_string(s->id);
  // s->name holds the closing line's number, used for the post-test condition.
  int end_line = std::stoi(s->name);
  g->out += "loop_" + id + ":\n";
  // Flag 1 leaves when the condition is false and flag 2 when it is true, both tested before the
  // body. Flags 3 and 4 test after the body, and any other flag loops without a test.
  if (s->flag == 1 || s->flag == 2) {
    condition(g, s, s->conditions[0], s->source);
    gen_line(g, std::string("if (") + (s->flag == 1 ? "!truth" : "truth") + ") goto loop_exit_" + id + ";");
  }
  gen_block(g, s->blocks[0]);
  if (s->flag == 3 || s->flag == 4) {
    condition(g, s, s->conditions[0], s->flag == 3 ? "LOOP WHILE" : "LOOP UNTIL", end_line);
    gen_line(g, std::string("if (") + (s->flag == 3 ? "truth" : "!truth") + ") goto loop_" + id + ";");
  } else {
    gen_line(g, "RT_LABEL(" + s->name + ");", s->kind == ST_WHILE ? "WEND" : "LOOP");
    gen_line(g, "goto loop_" + id + ";");
  }
  g->out += "loop_exit_" + id + ":;\n";
}

static void gen_select(Gen *g, const Stmt *s) {
  begin(g);
  bool str = s->target->ty == Ty::Str;
  // The selector is evaluated once into select_<flag> before any CASE, so later CASEs never
  // evaluate it again.
  std::string sel = "select_" + std::to_string(s->flag);
  if (str) g->decls += std::string("  ") + (g->in_main ? "static " : "") + "RtString *" + sel + " = rtstr_new(0, false);\n";
  else g->decls += std::string("  [[maybe_unused]] ") + (g->in_main ? "static " : "") + ty_cpp(s->target->ty) + " " + sel + " = 0;\n";
  if (str) stmt(g, s, "rtstr_assign(" + sel + ", " + gen_expr(g, s->target) + ")");
  else stmt(g, s, sel + " = " + gen_expr(g, s->target));
  size_t opened = 0;
  for (size_t i = 0; i < s->cases.size(); i++) {
    // CASE ELSE has no tests. Its block sits in the innermost else, and nothing after it is
    // generated.
    if (s->cases[i].empty()) {  // CASE ELSE
      gen_block(g, s->blocks[i]);
      break;
    }
    std::string test;
    // Each CASE is its own statement for temporaries, and its tests are joined with ||. CASE 1, 3
    // TO 5 gives (select_n == 1) || ((select_n >= 3 && select_n <= 5)).
    begin(g);
    for (const CaseTest &c : s->cases[i]) {
      std::string a = gen_expr(g, c.a), one;
      if (str) {
        // Kind 0 is equality and kind 1 is an inclusive range from a to b. Any other kind is an IS
        // test with the given operator.
        if (c.kind == 0) one = "rtstr_equal(" + sel + ", " + a + ")";
        else if (c.kind == 1) one = "(rtstr_greater_equal(" + sel + ", " + a + ") && rtstr_less_equal(" + sel + ", " + gen_expr(g, c.b) + "))";
        else {
          const char *f = c.op == "=" ? "rtstr_equal" : c.op == "<>" ? "rtstr_not_equal" : c.op == "<" ? "rtstr_less" : c.op == ">" ? "rtstr_greater"
                          : c.op == "<=" ? "rtstr_less_equal" : "rtstr_greater_equal";
          one = std::string(f) + "(" + sel + ", " + a + ")";
        }
      } else {
        if (c.kind == 0) one = sel + " == " + a;
        else if (c.kind == 1) one = "(" + sel + " >= " + a + " && " + sel + " <= " + gen_expr(g, c.b) + ")";
        else one = sel + " " + (c.op == "=" ? "==" : c.op == "<>" ? "!=" : c.op) + " " + a;
      }
      test += (test.empty() ? "" : " || ") + std::string("(") + one + ")";
    }
    std::string body = g->stmt_strings ? "truth = rtstr_release_temps(mark, " + test + ")" : "truth = " + test;
    if (g->stmt_held) body += "; basic_drop_held(held); rt_scratch_release(scratch)";
    gen_line(g, "RT_STMT(" + std::to_string(s->line) + ", " + body + ");", "CASE");
    gen_line(g, "if (truth) {");
    g->indent++;
    gen_block(g, s->blocks[i]);
    g->indent--;
    if (i + 1 < s->cases.size()) {
      gen_line(g, "} else {");
      g->indent++;
      opened++;
    } else {
      gen_line(g, "}");
    }
  }
  for (; opened > 0; opened--) {
    g->indent--;
    gen_line(g, "}");
  }
}

static void gen_gosub(Gen *g, const Stmt *s) {
  int site = new_site(g);
  std::string line = std::to_string(s->line);
  gen_line(g, "RT_STMT(" + line + ", basic_gosub_push(" + std::to_string(site) + "); GOTO_AFTER(" + line + ", " + gen_label(s->labels[0]) + "));",
           s->source);
  // The return label follows the jump, so the return dispatch for this site resumes at the next
  // statement.
  g->out += "return_" + std::to_string(site) + ":;\n";
}

static void gen_return(Gen *g, const Stmt *s) {
  std::string line = std::to_string(s->line);
  // A popped 0 means no site was pending.
  gen_line(g, "RT_STMT(" + line + ", site = basic_gosub_pop());", s->source);
  if (!s->labels.empty()) {
    // RETURN with a label jumps there instead of back to the caller.
    gen_line(g, "if (site != 0) GOTO_AFTER(" + line + ", " + gen_label(s->labels[0]) + ");");
    return;
  }
  gen_line(g, "if (site != 0) goto return_dispatch;");  // 0: error 3, the next statement follows
}

static void gen_on_goto(Gen *g, const Stmt *s) {
  begin(g);
  std::string line = std::to_string(s->line);
  // The value becomes a 1-based case. A value with no case falls through the switch to the next
  // statement.
  stmt(g, s, "on_value = basic_on_index(" + gen_expr(g, s->exprs[0]) + ")");
  // For ON ... GOSUB, all cases share one site, so each returns to the same label after the
  // switch.
  int site = s->flag ? new_site(g) : 0;
  gen_line(g, "switch (on_value) {");
  for (size_t i = 0; i < s->labels.size(); i++) {
    std::string jump = "GOTO_AFTER(" + line + ", " + gen_label(s->labels[i]) + ");";
    if (s->flag) jump = "basic_gosub_push(" + std::to_string(site) + "); " + jump;
    gen_line(g, "  case " + std::to_string(i + 1) + ": " + jump);
  }
  gen_line(g, "}");
  if (s->flag) g->out += "return_" + std::to_string(site) + ":;\n";
}

static void gen_runtime(Gen *g, const Stmt *s) {
  begin(g);
  // The statement's name is itself the runtime template.
  stmt(g, s, gen_template(g, s->name, s->exprs));
}

static std::string element_size(Gen *g, const Variable *v) {
  if (v->type.ty == Ty::Udt) return "sizeof(" + g->program->types[v->type.udt].cname + ")";
  return std::string("sizeof(") + ty_cpp(v->type.ty) + ")";
}

static void gen_dim(Gen *g, const Stmt *s) {
  for (const DimItem &item : s->dims) {
    begin(g);
    std::string bounds;
    bool constant = true;
    for (size_t d = 0; d < item.upper.size(); d++) {
      // The bounds are written as lower,upper pairs, one per dimension, into one flat array.
      bounds += (d ? ", " : "") + gen_expr(g, item.lower[d]) + ", " + gen_expr(g, item.upper[d]);
      // The constant flag survives only if every bound is a number literal, and only DIM passes it
      // on.
      constant = constant && item.lower[d]->kind == EX_NUMBER && item.upper[d]->kind == EX_NUMBER;
    }
    const Variable *v = item.var;
    if (s->flag) {  // REDIM PRESERVE
      stmt(g, s, "const int32_t bounds[] = {" + bounds + "}; basic_redim_preserve(" + gen_var(g, v) + ", " + element_size(g, v) + ", " +
                     (v->type.ty == Ty::Str ? "true" : "false") + ", " + std::to_string(item.upper.size()) + ", bounds)");
      continue;
    }
    std::string code = "const int32_t bounds[] = {" + bounds + "}; basic_dim(" + gen_var(g, v) + ", " + element_size(g, v) + ", " +
                       (v->type.ty == Ty::Str ? "true" : "false") + ", " + (constant && s->kind == ST_DIM ? "true" : "false") + ", " +
                       std::to_string(item.upper.size()) + ", bounds, " + (s->kind == ST_REDIM ? "true" : "false") + ")";
    stmt(g, s, code);
  }
}

static void gen_read(Gen *g, const Stmt *s) {
  for (const Expr *t : s->exprs) {
    begin(g);
    std::string target = gen_expr(g, t);
    // Each READ target is its own statement. A number is read as an Ext value and converted to the
    // target's type.
    if (t->ty == Ty::Str) stmt(g, s, "basic_read_string(" + target + ")");
    else stmt(g, s, target + " = " + gen_convert("basic_read_number()", Ty::Ext, t->ty));
  }
}

static void gen_resume(Gen *g, const Stmt *s) {
  std::string line = std::to_string(s->line);
  if (!s->labels.empty()) {
    // RESUME with a label clears the error state with false and then jumps.
    gen_line(g, "basic_resume(false);", s->source);
    gen_line(g, "GOTO_AFTER(" + line + ", " + gen_label(s->labels[0]) + ");");
    return;
  }
  gen_line(g, std::string("basic_resume(") + (s->flag ? "false" : "true") + ");", s->source);
  // The flag chooses the argument, and control then leaves the generated function.
  gen_line(g, "return;");
}

static void gen_trap(Gen *g, const Stmt *s) {
  begin(g);
  if (s->kind == ST_ON_KEY || s->kind == ST_ON_TIMER) {
    // std::map::at throws std::out_of_range if the label has no trap id.
    int id = g->trap_ids.at(s->labels[0]);
    std::string arg = gen_expr(g, s->exprs[0]);
    stmt(g, s, std::string(s->kind == ST_ON_KEY ? "basic_on_key(" : "basic_on_timer(") + arg + ", " + std::to_string(id) + ", program_trap)");
    return;
  }
  // KEY or the other switch receives the number, or 0 when none was given, together with the flag.
  std::string n = s->exprs[0] ? gen_expr(g, s->exprs[0]) : "0";
  stmt(g, s, std::string("basic_trap_switch(") + (s->name == "KEY" ? "true" : "false") + ", " + n + ", " + std::to_string(s->flag) + ")");
}

static void gen_stmt(Gen *g, const Stmt *s) {
  std::string line = std::to_string(s->line);
  switch (s->kind) {
    case ST_NOP: break;
    case ST_LABEL:
      // A label is written only if some jump uses it, or if a line-numbered program has error
      // handlers. In that case each numeric label also records last_line_label for the handlers.
      if (!g->used_labels.count(s->name) && !(g->program->line_numbered && !g->program->error_handlers.empty())) break;
      if (g->used_labels.count(s->name)) emit_label(g, s->name);
      if (g->program->line_numbered && !g->program->error_handlers.empty() && std::isdigit(static_cast<unsigned char>(s->name[0])))
        gen_line(g, "last_line_label = " + s->name + ";");
      gen_line(g, "RT_LABEL(" + line + ");");
      break;
    case ST_ASSIGN: assign(g, s); break;
    case ST_PRINT: print(g, s); break;
    case ST_INPUT: input(g, s); break;
    case ST_IF: gen_if(g, s); break;
    case ST_FOR: gen_for(g, s); break;
    case ST_NEXT: gen_next(g, s); break;
    case ST_WHILE:
    case ST_DO: gen_loop(g, s); break;
    case ST_SELECT: gen_select(g, s); break;
    case ST_GOTO: gen_line(g, "GOTO_AFTER(" + line + ", " + gen_label(s->labels[0]) + ");", s->source); break;
    case ST_GOSUB: gen_gosub(g, s); break;
    case ST_RETURN: gen_return(g, s); break;
    case ST_ON_GOTO: gen_on_goto(g, s); break;
    case ST_END:
    case ST_STOP: gen_line(g, "RT_STMT(" + line + ", rt_end(" + line + "));", s->source); break;
    case ST_CALL:
      begin(g);
      stmt(g, s, s->proc->cname + "(" + gen_args(g, s->proc, s->exprs) + ")");
      break;
    case ST_CALL_RUNTIME: gen_runtime(g, s); break;
    case ST_FILE: gen_file_statement(g, s); break;
    case ST_DIM:
    case ST_REDIM: gen_dim(g, s); break;
    case ST_ERASE:
      for (const Expr *e : s->exprs) {
        begin(g);
        stmt(g, s, "basic_erase(" + gen_var(g, e->var) + ")");
      }
      break;
    case ST_EXIT: {
      // In a line-numbered program, basic_for_exit returns the loop's id, or 0 to go on without
      // leaving.
      if (s->flag) {  // EXIT FOR of a line-numbered program: the innermost running loop
        gen_line(g, "RT_STMT(" + line + ", for_id = basic_for_exit());", s->source);
        gen_line(g, "if (for_id) goto for_leave;");
        break;
      }
      // A structured EXIT leaves its loop. With no loop, it goes to procedure_exit.
      std::string target = s->loop ? (s->loop->kind == ST_FOR ? "for_exit_" : "loop_exit_") + std::to_string(s->loop->id) : "procedure_exit";
      gen_line(g, "GOTO_AFTER(" + line + ", " + target + ");", s->source);
      break;
    }
    case ST_ON_ERROR:
      begin(g);
      // Without a label, handler id 0 is passed.
      stmt(g, s, "basic_on_error(" + std::to_string(s->labels.empty() ? 0 : g->handler_ids.at(s->labels[0])) + ")");
      break;
    case ST_RESUME: gen_resume(g, s); break;
    case ST_READ: gen_read(g, s); break;
    case ST_RESTORE: {
      // Without a label, RESTORE goes back to data index 0.
      int index = s->labels.empty() ? 0 : g->program->data_labels.at(s->labels[0]);
      begin(g);
      stmt(g, s, "basic_restore(" + std::to_string(index) + ")");
      break;
    }
    case ST_SWAP: {
      begin(g);
      std::string a = gen_expr(g, s->exprs[0]), b = gen_expr(g, s->exprs[1]);
      // Strings swap through the runtime, and every other type uses std::swap.
      stmt(g, s, s->exprs[0]->ty == Ty::Str ? "basic_swap_strings(" + a + ", " + b + ")" : "std::swap(" + a + ", " + b + ")");
      break;
    }
    case ST_ON_KEY:
    case ST_ON_TIMER:
    case ST_TRAP_SWITCH: gen_trap(g, s); break;
    default: break;
  }
}

void gen_block(Gen *g, const Block &block) {
  // Statements are generated in order, each writing into g->out.
  for (const Stmt *s : block) gen_stmt(g, s);
}
