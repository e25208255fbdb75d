// Simple statements: assignment, PRINT, INPUT, DATA and READ, SWAP, CALL, the traps and
// the runtime statements of the builtin table.
#include "translator/parser_private.h"

#include <cstring>

// Arguments of a runtime statement: a comma list in which any entry may be left out.
static bool runtime_statement(Parser *p, Block *out, const Token &start, const Builtin *b) {
  // Each character of b->args stands for one argument. 'q' converts it to I64, 'd' to Dbl and any
  // other character to I32. The length of b->args is the most arguments the statement accepts.
  Stmt *s = new_stmt(p, ST_CALL_RUNTIME, start);
  s->name = b->cpp;
  size_t kinds = std::strlen(b->args);
  std::vector<Expr *> args;
  // A comma or the statement end where an argument would start records that argument as left out
  // (nullptr). So ", 5" gives {nullptr, 5} and "3," gives {3, nullptr}.
  if (!at_statement_end(p) && kinds > 0) {
    do {
      if (is_op(p, ",") || at_statement_end(p)) args.push_back(nullptr);
      else args.push_back(parse_expr(p));
    } while (accept_op(p, ","));
  }
  if (args.size() > kinds) {
    error_at(p, start.pos, std::string(b->name) + " takes at most " + std::to_string(kinds) + " arguments");
    return false;
  }
  // Every slot up to kinds gets an entry in given and in exprs, even past the arguments written.
  // The emitted call therefore always has kinds arguments, with nullptr marking each one left out.
  for (size_t i = 0; i < kinds; i++) {
    Expr *a = i < args.size() ? args[i] : nullptr;
    s->given.push_back(a != nullptr);
    // b->required counts the leading arguments that must be present. With required 2, ", 4" fails
    // on argument 1.
    if (!a && int(i) < b->required) {
      error_at(p, start.pos, std::string(b->name) + ": argument " + std::to_string(i + 1) + " is required");
      return false;
    }
    if (a) {
      if (!ty_is_num(a->ty)) {
        error_at(p, a->pos, std::string("type mismatch: ") + b->name + " needs numbers");
        return false;
      }
      a = convert_to(p, a, b->args[i] == 'q' ? Ty::I64 : b->args[i] == 'd' ? Ty::Dbl : Ty::I32);
    }
    s->exprs.push_back(a);
  }
  out->push_back(s);
  return true;
}

// given mirrors exprs one for one and is false for each nullptr argument, as runtime_statement
// records for arguments left out. The returned statement is already pushed onto out.
Stmt *call_template(Parser *p, Block *out, const Token &start, const std::string &cpp, std::vector<Expr *> args) {
  Stmt *s = new_stmt(p, ST_CALL_RUNTIME, start);
  s->name = cpp;
  s->exprs = std::move(args);
  for (Expr *e : s->exprs) s->given.push_back(e != nullptr);
  out->push_back(s);
  return s;
}

// Serves LET and also a statement with no keyword, after parse_simple steps back onto the target's
// name. String and user-type targets take no conversion, while numbers are converted to the
// target's type. A mismatch is reported, but the statement is still pushed and true is returned.
static bool parse_assignment(Parser *p, Block *out, const Token &start) {
  Stmt *s = new_stmt(p, ST_ASSIGN, start);
  s->target = parse_target(p);
  if (!s->target) return false;
  if (!expect_op(p, "=")) return false;
  Expr *value = parse_expr(p);
  Ty t = s->target->ty;
  if (t == Ty::Udt) {
    if (value->ty != Ty::Udt || value->udt != s->target->udt) error_at(p, value->pos, "type mismatch: a value of another type");
  } else if (t == Ty::Str) {
    if (value->ty != Ty::Str) error_at(p, value->pos, std::string("type mismatch: ") + ty_name(value->ty) + " assigned to a string");
  } else {
    value = convert_to(p, value, t);
  }
  s->exprs.push_back(value);
  out->push_back(s);
  return true;
}

// Each PrintItem holds an optional value, a tab kind and the separator after it. A bare ';' or ','
// becomes an item with no value, so "PRINT ,,X" gives two separator items and then X.
static bool parse_print(Parser *p, Block *out, const Token &start) {
  Stmt *s = new_stmt(p, ST_PRINT, start);
  if (accept_name(p, "USING")) {
    s->using_format = parse_expr(p);
    if (s->using_format->ty != Ty::Str) error_at(p, s->using_format->pos, "PRINT USING needs a format string");
    // After the format a ';' or ',' is taken. If neither is there, expect_op reports the missing
    // ';'.
    if (!accept_op(p, ";") && !accept_op(p, ",")) expect_op(p, ";");
  }
  // Also stops on failed_statement, so parsing of items ends once one of them has failed.
  while (!at_statement_end(p) && !p->failed_statement) {
    PrintItem item;
    if (is_op(p, ";") || is_op(p, ",")) {
      item.separator = peek(p).text[0];
      p->at++;
      s->items.push_back(item);
      continue;
    }
    // TAB( and SPC( are print items only when there is no USING. The name and the parenthesis are
    // skipped together, tab_kind is 1 for TAB and 2 for SPC, and the argument is converted to I32.
    if ((is_name(p, "TAB") || is_name(p, "SPC")) && is_op(p, "(", 1) && !s->using_format) {
      item.tab_kind = is_name(p, "TAB") ? 1 : 2;
      p->at += 2;
      item.value = convert_to(p, parse_expr(p), Ty::I32);
      expect_op(p, ")");
    } else {
      item.value = parse_expr(p);
      if (item.value->ty == Ty::Udt || item.value->ty == Ty::None)
        error_at(p, item.value->pos, "PRINT needs a number or a string");
    }
    // A separator right after a value is stored on that same item rather than as an item of its
    // own.
    if (is_op(p, ";") || is_op(p, ",")) {
      item.separator = peek(p).text[0];
      p->at++;
    }
    s->items.push_back(item);
  }
  out->push_back(s);
  return true;
}

// INPUT [;] ["prompt" {;|,}] targets  and  LINE INPUT [;] ["prompt";] target$
static bool parse_input(Parser *p, Block *out, const Token &start, bool line) {
  Stmt *s = new_stmt(p, ST_INPUT, start);
  s->name = line ? "LINE" : "";
  // Bit 0 of flag is set unless INPUT is directly followed by ';'. Bit 1 (question) is set for
  // INPUT unless its prompt is followed by a comma, and never for LINE INPUT.
  s->flag = accept_op(p, ";") ? 0 : 1;  // bit 0: new line after Enter
  Expr *prompt = nullptr;
  bool question = !line;
  // Only a literal string token is taken as a prompt. exprs[0] is that prompt or nullptr, and the
  // targets follow it.
  if (peek(p).kind == TOK_STRING) {
    prompt = parse_expr(p);
    if (accept_op(p, ",")) question = false;
    else if (!expect_op(p, ";")) return false;
  }
  if (question) s->flag |= 2;
  s->exprs.push_back(prompt);
  do {
    Expr *target = parse_target(p);
    if (!target) return false;
    if (target->ty == Ty::Udt) error_at(p, target->pos, "INPUT cannot read a user-type variable");
    if (line && target->ty != Ty::Str) error_at(p, target->pos, "LINE INPUT needs a string variable");
    s->exprs.push_back(target);
  } while (!line && accept_op(p, ","));
  if (s->exprs.size() > 264) error_at(p, start.pos, "INPUT reads at most 264 variables");
  out->push_back(s);
  return true;
}

// DATA items: up to a colon outside quotes or the line's end, taken from the text.
static bool parse_data(Parser *p, const Token &start) {
  // DATA emits no statement. Its items go into program->data, and inside a procedure it is
  // rejected.
  if (p->body->proc) {
    error_at(p, start.pos, "DATA is allowed only at module level");
    return false;
  }
  // Items are cut from the raw source line, not from the tokens, so unquoted text keeps its
  // spelling. The column is 1-based, and +4 steps past the word DATA.
  std::string line = diag_source_line(*p->file, start.pos.line);
  size_t i = size_t(start.pos.column - 1) + 4;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
    DataItem item;
    // A quoted item runs to the next quote, or to the line end if there is none. Text after the
    // closing quote, up to a comma or colon, is dropped. So DATA "a,b" x, 3 gives a,b (quoted) and
    // 3.
    if (i < line.size() && line[i] == '"') {
      size_t end = line.find('"', i + 1);
      item.text = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      item.quoted = true;
      i = end == std::string::npos ? line.size() : end + 1;
      while (i < line.size() && line[i] != ',' && line[i] != ':') i++;
    } else {
      // Leading blanks were skipped above, and trailing whitespace is trimmed here. So "DATA  1 ,
      // 2" gives "1" and "2", and an empty field gives an empty item.
      size_t end = i;
      while (end < line.size() && line[end] != ',' && line[end] != ':') end++;
      item.text = line.substr(i, end - i);
      while (!item.text.empty() && std::isspace(static_cast<unsigned char>(item.text.back()))) item.text.pop_back();
      i = end;
    }
    p->program->data.push_back(item);
    // Only a comma continues the list; a colon or the line end finishes it.
    if (i < line.size() && line[i] == ',') { i++; continue; }
    break;
  }
  // Skips the tokens the lexer made from that text, namely those on this line before index i, so
  // that parsing resumes at the colon or line end.
  while (peek(p).kind != TOK_NEWLINE && peek(p).kind != TOK_END &&
         (peek(p).pos.line != start.pos.line || size_t(peek(p).pos.column - 1) < i))
    p->at++;
  return true;
}

// Only CALL (with_call) takes an outer pair of parentheses, and "()" gives no arguments.
// match_arguments then checks the list against proc.
static bool parse_call(Parser *p, Block *out, const Token &start, Procedure *proc, bool with_call) {
  Stmt *s = new_stmt(p, ST_CALL, start);
  s->proc = proc;
  bool parens = with_call ? accept_op(p, "(") : false;
  if (!at_statement_end(p) && !(parens && is_op(p, ")"))) {
    do s->exprs.push_back(parse_argument(p));
    while (accept_op(p, ","));
  }
  if (parens) expect_op(p, ")");
  match_arguments(p, proc, s->exprs, start.pos);
  out->push_back(s);
  return true;
}

// A comma list of one or more targets, failing at the first that does not parse. Targets parsed
// before it stay in s->exprs.
static bool parse_targets(Parser *p, Stmt *s) {
  do {
    Expr *t = parse_target(p);
    if (!t) return false;
    s->exprs.push_back(t);
  } while (accept_op(p, ","));
  return true;
}

// KEY ON/OFF/LIST, KEY n, text$, KEY(n) ON/OFF/STOP; TIMER ON/OFF/STOP.
static bool parse_key_or_timer(Parser *p, Block *out, const Token &start, bool key) {
  // KEY ON, OFF and LIST become plain runtime calls and are tried before the KEY(n) and KEY n,
  // text$ forms.
  if (key && accept_name(p, "ON")) return call_template(p, out, start, "scr_key_on()", {}), true;
  if (key && accept_name(p, "OFF")) return call_template(p, out, start, "scr_key_off()", {}), true;
  if (key && accept_name(p, "LIST")) return call_template(p, out, start, "scr_key_list()", {}), true;
  Stmt *s = new_stmt(p, ST_TRAP_SWITCH, start);
  s->name = key ? "KEY" : "TIMER";
  if (key) {
    bool paren = accept_op(p, "(");
    s->exprs.push_back(convert_to(p, parse_expr(p), Ty::I32));
    // Without a parenthesis the number is the key being defined. The switch statement s is never
    // pushed; only scr_key_define is emitted, with s->exprs[0] as $1.
    if (!paren) {  // KEY n, text$
      expect_op(p, ",");
      Expr *text = parse_expr(p);
      if (text->ty != Ty::Str) error_at(p, text->pos, "KEY n needs a string");
      call_template(p, out, start, "scr_key_define($1, $2)", {s->exprs[0], text});
      return true;
    }
    expect_op(p, ")");
  } else if (accept_op(p, "(")) {
    s->exprs.push_back(convert_to(p, parse_expr(p), Ty::I32));
    expect_op(p, ")");
  } else {
    // TIMER with no number keeps nullptr in exprs[0].
    s->exprs.push_back(nullptr);
  }
  if (accept_name(p, "ON")) s->flag = 1;
  else if (accept_name(p, "OFF")) s->flag = 0;
  else if (accept_name(p, "STOP")) s->flag = 2;
  else {
    error_at(p, peek(p).pos, "expected ON, OFF or STOP");
    return false;
  }
  // uses_traps is set only for a KEY(n) or TIMER switch, not for KEY ON/OFF/LIST or a key
  // definition.
  p->program->uses_traps = true;
  out->push_back(s);
  return true;
}

static bool parse_simple(Parser *p, Block *out, const Token &start, const std::string &word) {
  // The file and OS helpers return 0 when the word is not theirs, a positive value on success and
  // a negative one on failure. Words no helper claims end up as a SUB call or an assignment.
  if (int file = parse_file_statement(p, out, start, word)) return file > 0;
  if (word == "PRINT") return parse_print(p, out, start);
  // LPRINT parses as PRINT, then its word is stored in the name of the statement just pushed.
  if (word == "LPRINT") return parse_print(p, out, start) && (out->back()->name = word, true);  // printing
  // Only WIDTH LPRINT is handled here; accept_name leaves other WIDTH forms for the handlers
  // below.
  if (word == "WIDTH" && accept_name(p, "LPRINT"))
    return call_template(p, out, start, "scr_width(2, $1, 0, 1)", {convert_to(p, parse_expr(p), Ty::I32)}), true;
  if (word == "INPUT") return parse_input(p, out, start, false);
  if (word == "LINE" && accept_name(p, "INPUT")) return parse_input(p, out, start, true);
  if (word == "LET") return parse_assignment(p, out, start);
  if (word == "DATA") return parse_data(p, start);
  // The statement is pushed before its targets are read, so it stays in out even if a target
  // fails.
  if (word == "READ") {
    Stmt *s = new_stmt(p, ST_READ, start);
    out->push_back(s);
    return parse_targets(p, s);
  }
  if (word == "RESTORE") {
    Stmt *s = new_stmt(p, ST_RESTORE, start);
    if (!at_statement_end(p)) {
      s->labels.push_back(parse_label_ref(p));
      // An empty label from parse_label_ref means it failed. Otherwise the use it just recorded
      // gets body -1.
      if (s->labels.back().empty()) return false;
      p->label_uses.back().body = -1;
    }
    out->push_back(s);
    return true;
  }
  if (word == "SWAP") {
    Stmt *s = new_stmt(p, ST_SWAP, start);
    out->push_back(s);
    if (!parse_targets(p, s)) return false;
    // Requires exactly two targets of the same type, and for user types the same udt.
    if (s->exprs.size() != 2 || s->exprs[0]->ty != s->exprs[1]->ty || s->exprs[0]->udt != s->exprs[1]->udt) {
      error_at(p, start.pos, "SWAP needs two variables of the same type");
      return false;
    }
    return true;
  }
  // ABSOLUTE, INTERRUPT and INTERRUPTX are recognised by the raw token text before the lookup
  // result is used. Any other name, without its type suffix, must be a SUB, not a FUNCTION.
  if (word == "CALL") {
    const Token &t = peek(p);
    std::string base;
    suffix_type(t.text, &base);
    auto proc = p->program->procedures.find(base);
    if (t.kind == TOK_NAME && (t.text == "ABSOLUTE" || t.text == "INTERRUPT" || t.text == "INTERRUPTX"))
      return parse_machine_call(p, out, start);
    if (t.kind != TOK_NAME || proc == p->program->procedures.end() || proc->second->is_function) {
      error_at(p, t.pos, "subprogram not defined: " + t.text);
      return false;
    }
    // Consumes the SUB name so that parse_call starts at its arguments.
    p->at++;
    return parse_call(p, out, start, proc->second, true);
  }
  // MID$(s$, start[, length]) = v builds args {s$, start, length or nullptr}. For LSET and RSET,
  // args is {s$, v}.
  if (word == "MID$" || word == "LSET" || word == "RSET") {
    bool mid = word == "MID$";
    if (mid) expect_op(p, "(");
    Expr *target = parse_target(p);
    if (!target) return false;
    if (target->ty != Ty::Str) error_at(p, target->pos, word + " needs a string variable");
    std::vector<Expr *> args{target};
    if (mid) {
      expect_op(p, ",");
      args.push_back(convert_to(p, parse_expr(p), Ty::I32));
      args.push_back(accept_op(p, ",") ? convert_to(p, parse_expr(p), Ty::I32) : nullptr);
      expect_op(p, ")");
    }
    expect_op(p, "=");
    Expr *value = parse_expr(p);
    if (value->ty != Ty::Str) error_at(p, value->pos, "type mismatch: " + word + " needs a string");
    if (mid) {
      // Inserting at index 3 places the value after the optional length, so it becomes $4.
      args.insert(args.begin() + 3, value);
      call_template(p, out, start, "rtstr_mid_assign($1, $2, $3, $4, $g3)", args);
    } else {
      args.push_back(value);
      call_template(p, out, start, word == "LSET" ? "rtstr_lset($1, $2)" : "rtstr_rset($1, $2)", args);
    }
    return true;
  }
  if (word == "DATE$" || word == "TIME$") {
    expect_op(p, "=");
    Expr *value = parse_expr(p);
    if (value->ty != Ty::Str) error_at(p, value->pos, "type mismatch: " + word + " needs a string");
    call_template(p, out, start, word == "DATE$" ? "rt_date_set($1)" : "rt_time_set($1)", {value});
    return true;
  }
  if (word == "ERROR") {
    call_template(p, out, start, "err_raise($1)", {convert_to(p, parse_expr(p), Ty::I32)});
    return true;
  }
  // With no argument the call is num_randomize(0, 0). RANDOMIZE n passes 1 as the second argument
  // and RANDOMIZE USING n passes 3, with the value converted to Dbl.
  if (word == "RANDOMIZE") {
    if (at_statement_end(p)) return call_template(p, out, start, "num_randomize(0, 0)", {}), true;
    bool use = accept_name(p, "USING");
    call_template(p, out, start, use ? "num_randomize($1, 3)" : "num_randomize($1, 1)", {convert_to(p, parse_expr(p), Ty::Dbl)});
    return true;
  }
  if (word == "KEY" || word == "TIMER") return parse_key_or_timer(p, out, start, word == "KEY");
  if (word == "VIEW" && accept_name(p, "PRINT")) {
    // Without rows the third argument is false. With "top TO bottom" it is true.
    if (at_statement_end(p)) return call_template(p, out, start, "scr_view_print(0, 0, false)", {}), true;
    Expr *top = convert_to(p, parse_expr(p), Ty::I32);
    expect_name(p, "TO");
    call_template(p, out, start, "scr_view_print($1, $2, true)", {top, convert_to(p, parse_expr(p), Ty::I32)});
    return true;
  }
  if (word == "DEF" && accept_name(p, "SEG")) {
    // DEF SEG without '=' passes false as the second argument. With a value it passes true.
    if (!accept_op(p, "=")) return call_template(p, out, start, "rt_def_seg(0, false)", {}), true;
    call_template(p, out, start, "rt_def_seg($1, true)", {convert_to(p, parse_expr(p), Ty::I32)});
    return true;
  }
  if (word == "STOP") {
    out->push_back(new_stmt(p, ST_STOP, start));
    return true;
  }
  // The remaining statement families are asked in this order, and the first that claims the word
  // parses it. Words flagged by is_later_statement are rejected.
  if (is_graphics_statement(p, word)) return parse_graphics_statement(p, out, start, word);
  if (is_files_command(word)) return parse_files_command(p, out, start, word);
  if (int os = parse_os_statement(p, out, start, word)) return os > 0;
  if (const Builtin *b = find_runtime_statement(word)) return runtime_statement(p, out, start, b);
  if (is_mem_word(word)) return mem_statement(p, out, start, word);
  if (is_later_statement(word)) {
    error_at(p, start.pos, word + ": not supported yet");
    return false;
  }
  // The word is a SUB call when, without its suffix, it names a SUB and no '=' follows. So "Foo =
  // 1" is an assignment even if Foo is a SUB.
  std::string base;
  suffix_type(word, &base);
  auto proc = p->program->procedures.find(base);
  if (proc != p->program->procedures.end() && !proc->second->is_function && !is_op(p, "=")) return parse_call(p, out, start, proc->second, false);
  // Steps back onto the word so that parse_assignment reads it as the target.
  p->at--;
  return parse_assignment(p, out, start);
}

// The first token must be a name. It is consumed before dispatch, which the step back in
// parse_simple relies on.
bool parse_statement(Parser *p, Block *out) {
  const Token start = peek(p);
  if (start.kind != TOK_NAME) {
    error_at(p, start.pos, "expected a statement, found " + (start.kind == TOK_STRING ? "\"" + start.text + "\"" : "'" + start.text + "'"));
    return false;
  }
  std::string word = start.text;
  p->at++;
  // END followed by IF, SELECT, SUB, FUNCTION, DEF or TYPE is reported here as a closer without
  // its opener. A plain END becomes ST_END.
  if (word == "END") {
    if (peek(p).kind == TOK_NAME && (is_name(p, "IF") || is_name(p, "SELECT") || is_name(p, "SUB") || is_name(p, "FUNCTION") ||
                                     is_name(p, "DEF") || is_name(p, "TYPE"))) {
      error_at(p, start.pos, "END " + peek(p).text + " without " + (is_name(p, "IF") ? "IF" : is_name(p, "SELECT") ? "SELECT CASE" : is_name(p, "DEF") ? "DEF FN" : peek(p).text));
      return false;
    }
    out->push_back(new_stmt(p, ST_END, start));
    return true;
  }
  static const char *const control[] = {"IF", "FOR", "WHILE", "DO", "SELECT", "EXIT", "GOTO", "GOSUB", "RETURN", "RESUME", "ON"};
  for (const char *c : control)
    if (word == c) return parse_control_statement(p, out, start, word);
  // In line-numbered programs NEXT is a statement of its own. Elsewhere it falls to the closers
  // below and is an error, like WEND, LOOP, ELSE, ELSEIF and CASE.
  if (word == "NEXT" && p->program->line_numbered) return parse_next(p, out, start);
  static const char *const closers[][2] = {{"NEXT", "NEXT without FOR"}, {"WEND", "WEND without WHILE"}, {"LOOP", "LOOP without DO"},
                                           {"ELSE", "ELSE without IF"}, {"ELSEIF", "ELSEIF without IF"}, {"CASE", "CASE without SELECT CASE"}};
  for (const auto &c : closers) {
    if (word == c[0]) {
      error_at(p, start.pos, c[1]);
      return false;
    }
  }
  static const char *const declarations[] = {"DIM", "REDIM", "STATIC", "SHARED", "ERASE", "CONST", "TYPE", "DEFINT", "DEFLNG", "DEFSNG",
                                             "DEFDBL", "DEFSTR", "OPTION", "DECLARE", "SUB", "FUNCTION"};
  for (const char *d : declarations) {
    if (word == d) {
      // A declaration starts as ST_NOP and is emitted only if parse_declaration_statement changes
      // its kind. Success is read from failed_statement.
      Stmt *s = new_stmt(p, ST_NOP, start);
      parse_declaration_statement(p, s, word);
      if (s->kind != ST_NOP) out->push_back(s);
      return !p->failed_statement;
    }
  }
  // DEF FN is told apart from DEF SEG by the next name starting with FN.
  if (word == "DEF" && peek(p).kind == TOK_NAME && peek(p).text.compare(0, 2, "FN") == 0) {
    parse_def_fn(p, out);
    return !p->failed_statement;
  }
  return parse_simple(p, out, start, word);
}
