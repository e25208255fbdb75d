// The parser: lines, labels and blocks, the control statements, and the checks of the
// whole program (labels, open blocks) once every line is read.
#include "translator/parser_private.h"

#include <algorithm>

const Token &peek(Parser *p, size_t ahead) {
  size_t i = std::min(p->at + ahead, p->tokens.size() - 1);
  return p->tokens[i];
}
bool is_name(Parser *p, const char *word, size_t ahead) {
  const Token &t = peek(p, ahead);
  return t.kind == TOK_NAME && t.text == word;
}
bool is_op(Parser *p, const char *op, size_t ahead) {
  const Token &t = peek(p, ahead);
  return t.kind == TOK_OP && t.text == op;
}
bool accept_name(Parser *p, const char *word) {
  if (!is_name(p, word)) return false;
  p->at++;
  return true;
}
bool accept_op(Parser *p, const char *op) {
  if (!is_op(p, op)) return false;
  p->at++;
  return true;
}
void error_at(Parser *p, Pos pos, const std::string &message) {
  p->failed_statement = true;
  diag_error(p->diag, pos, message);
}
static std::string found_text(const Token &t) {
  if (t.kind == TOK_NEWLINE || t.kind == TOK_END || t.kind == TOK_REMARK) return "the end of the line";
  if (t.kind == TOK_STRING) return "\"" + t.text + "\"";
  return "'" + t.text + "'";
}
bool expect_name(Parser *p, const char *word) {
  if (accept_name(p, word)) return true;
  error_at(p, peek(p).pos, std::string("expected ") + word + ", found " + found_text(peek(p)));
  return false;
}
bool expect_op(Parser *p, const char *op) {
  if (accept_op(p, op)) return true;
  error_at(p, peek(p).pos, std::string("expected '") + op + "', found " + found_text(peek(p)));
  return false;
}
bool at_statement_end(Parser *p) {
  const Token &t = peek(p);
  return t.kind == TOK_NEWLINE || t.kind == TOK_END || t.kind == TOK_REMARK || is_op(p, ":") || is_name(p, "ELSE");
}

// The word that starts the statement, with END's second word ("END IF").
static std::string statement_word(Parser *p) {
  if (p->next_continues) return "NEXT";
  const Token &t = peek(p);
  if (t.kind != TOK_NAME) return "";
  if (t.text == "END" && peek(p, 1).kind == TOK_NAME &&
      (is_name(p, "IF", 1) || is_name(p, "SELECT", 1) || is_name(p, "SUB", 1) || is_name(p, "FUNCTION", 1) ||
       is_name(p, "DEF", 1) || is_name(p, "TYPE", 1)))
    return "END " + peek(p, 1).text;
  if (t.text == "ELSE" && is_name(p, "IF", 1)) return "ELSEIF";
  return t.text;
}

static void skip_line(Parser *p) {
  while (peek(p).kind != TOK_NEWLINE && peek(p).kind != TOK_END) p->at++;
}

static void define_label(Parser *p, const std::string &label, Pos pos, Block *out) {
  if (p->labels.count(label)) {
    error_at(p, pos, "duplicate label " + label);
    return;
  }
  p->labels.insert(label);
  p->label_body[label] = p->body->index;
  p->program->data_labels[label] = int(p->program->data.size());
  Stmt *s = pool_new<Stmt>();
  s->kind = ST_LABEL;
  s->pos = pos;
  s->name = label;
  s->line = p->current_line ? p->current_line : pos.line;
  out->push_back(s);
}

static void metacommand(Parser *p, const Token &t) {
  std::string text = t.text;
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos || text[start] != '$') return;
  std::string word;
  for (size_t i = start; i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])); i++)
    word += char(std::toupper(static_cast<unsigned char>(text[i])));
  if (word == "$CONSOLE" || word == "$CONSOLE:ONLY") p->program->console = true;
  else if (word.compare(0, 8, "$INCLUDE") == 0) error_at(p, t.pos, "$INCLUDE: not supported yet");
  else if (word != "$DYNAMIC" && word != "$STATIC") error_at(p, t.pos, "unknown metacommand " + word);
}

Block parse_block(Parser *p, const std::set<std::string> &stop) {
  Block out;
  while (true) {
    const Token &t = peek(p);
    if (t.kind == TOK_END) break;
    if (t.kind == TOK_NEWLINE) { p->at++; continue; }
    if (t.kind == TOK_REMARK) { metacommand(p, t); p->at++; continue; }
    if (is_op(p, ":")) { p->at++; continue; }
    if (t.line_start && t.kind == TOK_NUMBER) {
      if (t.text.find_first_not_of("0123456789") != std::string::npos || t.text.size() > 9) {
        error_at(p, t.pos, "bad line number " + t.text);
      } else {
        p->current_line = std::stoi(t.text);
        p->program->line_numbered = true;
        define_label(p, std::to_string(p->current_line), t.pos, &out);
      }
      p->at++;
      continue;
    }
    if (t.line_start && t.kind == TOK_NAME && is_op(p, ":", 1) && !is_reserved(t.text) &&
        !p->program->procedures.count(t.text)) {
      define_label(p, t.text, t.pos, &out);
      p->at += 2;
      continue;
    }
    if (stop.count(statement_word(p))) break;
    if (!p->program->line_numbered) p->current_line = 0;
    p->failed_statement = false;
    size_t before = p->at;
    bool ok = parse_statement(p, &out);
    if (p->at == before && !p->failed_statement) error_at(p, peek(p).pos, "expected a statement");
    if (ok && !p->next_continues && !at_statement_end(p) && !p->failed_statement) {
      error_at(p, peek(p).pos, "expected the end of the statement, found " + found_text(peek(p)));
    }
    if (p->failed_statement) skip_line(p);
  }
  return out;
}

Stmt *new_stmt(Parser *p, StmtKind kind, const Token &start) {
  Stmt *s = pool_new<Stmt>();
  s->kind = kind;
  s->pos = start.pos;
  s->line = p->current_line ? p->current_line : start.pos.line;
  s->id = p->program->next_id++;
  std::string line = diag_source_line(*p->file, start.pos.line);
  std::string text = line.substr(std::min(line.size(), size_t(start.pos.column - 1)));
  while (!text.empty() && (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == '\\')) text.pop_back();
  s->source = text;
  return s;
}

std::string parse_label_ref(Parser *p) {
  const Token &t = peek(p);
  if (t.kind == TOK_NUMBER && t.text.find_first_not_of("0123456789") == std::string::npos) {
    p->at++;
    std::string label = std::to_string(std::stoll(t.text.substr(0, 9)));
    p->label_uses.push_back({label, t.pos, p->body->index, false});
    return label;
  }
  if (t.kind == TOK_NAME && !is_reserved(t.text)) {
    p->at++;
    p->label_uses.push_back({t.text, t.pos, p->body->index, false});
    return t.text;
  }
  error_at(p, t.pos, "expected a line number or label, found " + found_text(t));
  return "";
}

static Expr *condition(Parser *p) {
  Expr *e = parse_expr(p);
  if (e->ty == Ty::Str || e->ty == Ty::Udt) error_at(p, e->pos, "type mismatch: a condition must be a number");
  return e;
}

// THEN or ELSE part of a single-line IF: statements up to ELSE or the line's end;
// a bare line number is a GOTO.
static Block single_line_part(Parser *p, const Token &start) {
  Block out;
  if (peek(p).kind == TOK_NUMBER) {
    Stmt *s = new_stmt(p, ST_GOTO, start);
    s->labels.push_back(parse_label_ref(p));
    out.push_back(s);
    return out;
  }
  while (true) {
    if (peek(p).kind == TOK_NEWLINE || peek(p).kind == TOK_END || peek(p).kind == TOK_REMARK || is_name(p, "ELSE")) break;
    if (accept_op(p, ":")) continue;
    p->failed_statement = false;
    parse_statement(p, &out);
    if (p->failed_statement) { skip_line(p); break; }
    if (!p->next_continues && !at_statement_end(p)) {
      error_at(p, peek(p).pos, "expected the end of the statement, found " + found_text(peek(p)));
      skip_line(p);
      break;
    }
  }
  return out;
}

static bool parse_control(Parser *p, Block *out, const Token &start, const std::string &word);

static bool parse_if(Parser *p, Block *out, const Token &start) {
  Stmt *s = new_stmt(p, ST_IF, start);
  s->conditions.push_back(condition(p));
  if (accept_name(p, "GOTO")) {  // IF c GOTO n
    Stmt *g = new_stmt(p, ST_GOTO, start);
    g->labels.push_back(parse_label_ref(p));
    s->blocks.push_back({g});
    if (accept_name(p, "ELSE")) s->blocks.push_back(single_line_part(p, start));
    out->push_back(s);
    return true;
  }
  if (!expect_name(p, "THEN")) return false;
  if (peek(p).kind != TOK_NEWLINE && peek(p).kind != TOK_REMARK && peek(p).kind != TOK_END) {
    s->blocks.push_back(single_line_part(p, start));
    if (accept_name(p, "ELSE")) s->blocks.push_back(single_line_part(p, start));
    out->push_back(s);
    return true;
  }
  out->push_back(s);  // block IF
  s->blocks.push_back(parse_block(p, {"ELSEIF", "ELSE", "END IF"}));
  while (true) {
    std::string word = statement_word(p);
    if (word == "ELSEIF") {
      p->at += is_name(p, "ELSEIF") ? 1 : 2;
      s->conditions.push_back(condition(p));
      expect_name(p, "THEN");
      s->blocks.push_back(parse_block(p, {"ELSEIF", "ELSE", "END IF"}));
    } else if (word == "ELSE") {
      p->at++;
      s->blocks.push_back(parse_block(p, {"END IF"}));
      if (statement_word(p) != "END IF") break;
    } else {
      break;
    }
  }
  if (statement_word(p) != "END IF") {
    error_at(p, start.pos, "IF without END IF");
    return false;
  }
  p->at += 2;
  return true;
}

static bool parse_for(Parser *p, Block *out, const Token &start) {
  Stmt *s = new_stmt(p, ST_FOR, start);
  s->target = parse_target(p);
  if (!s->target) return false;
  if (!ty_is_num(s->target->ty) || s->target->kind != EX_VAR) {
    error_at(p, s->target->pos, "FOR needs a numeric variable");
    return false;
  }
  expect_op(p, "=");
  Ty t = s->target->ty;
  s->exprs.push_back(convert_to(p, parse_expr(p), t));
  expect_name(p, "TO");
  s->exprs.push_back(convert_to(p, parse_expr(p), t));
  s->exprs.push_back(accept_name(p, "STEP") ? convert_to(p, parse_expr(p), t) : nullptr);
  if (p->program->line_numbered) {
    out->push_back(s);  // the body is the text that follows, up to whichever NEXT runs
    return true;
  }
  p->loops.push_back(s);
  s->blocks.push_back(parse_block(p, {"NEXT"}));
  p->loops.pop_back();
  out->push_back(s);
  if (statement_word(p) != "NEXT") {
    error_at(p, start.pos, "FOR without NEXT");
    return false;
  }
  const Token &next = peek(p);
  if (p->next_continues) {
    p->next_continues = false;
    p->at++;  // the comma
  } else {
    p->at++;
  }
  s->name = std::to_string(p->current_line ? p->current_line : next.pos.line);  // the NEXT's own line
  if (peek(p).kind == TOK_NAME && !is_name(p, "ELSE")) {
    Expr *v = parse_target(p);
    if (v && v->var != s->target->var) error_at(p, v->pos, "NEXT " + v->text + " does not match FOR " + s->target->text);
    if (is_op(p, ",")) p->next_continues = true;
  }
  return true;
}

static bool parse_loop(Parser *p, Block *out, const Token &start, bool is_do) {
  Stmt *s = new_stmt(p, is_do ? ST_DO : ST_WHILE, start);
  if (!is_do) {
    s->conditions.push_back(condition(p));
    s->flag = 1;
  } else if (accept_name(p, "WHILE")) {
    s->conditions.push_back(condition(p));
    s->flag = 1;
  } else if (accept_name(p, "UNTIL")) {
    s->conditions.push_back(condition(p));
    s->flag = 2;
  }
  p->loops.push_back(s);
  s->blocks.push_back(parse_block(p, {is_do ? "LOOP" : "WEND"}));
  p->loops.pop_back();
  out->push_back(s);
  if (statement_word(p) != (is_do ? "LOOP" : "WEND")) {
    error_at(p, start.pos, is_do ? "DO without LOOP" : "WHILE without WEND");
    return false;
  }
  s->name = std::to_string(p->current_line ? p->current_line : peek(p).pos.line);
  p->at++;
  if (is_do && s->flag == 0) {
    if (accept_name(p, "WHILE")) {
      s->conditions.push_back(condition(p));
      s->flag = 3;
    } else if (accept_name(p, "UNTIL")) {
      s->conditions.push_back(condition(p));
      s->flag = 4;
    }
  } else if (is_do && (is_name(p, "WHILE") || is_name(p, "UNTIL"))) {
    error_at(p, peek(p).pos, "a DO loop has its condition at one end only");
    return false;
  }
  return true;
}

static bool parse_select(Parser *p, Block *out, const Token &start) {
  Stmt *s = new_stmt(p, ST_SELECT, start);
  expect_name(p, "CASE");
  s->target = parse_expr(p);
  if (s->target->ty == Ty::Udt) error_at(p, s->target->pos, "SELECT CASE needs a number or a string");
  s->flag = p->body->select_count++;
  out->push_back(s);
  Ty t = s->target->ty == Ty::Str ? Ty::Str : s->target->ty;
  auto value = [&](Expr *e) { return t == Ty::Str ? (e->ty != Ty::Str ? (error_at(p, e->pos, "type mismatch: CASE needs a string"), e) : e) : convert_to(p, e, t); };
  parse_block(p, {"CASE", "END SELECT"});  // only remarks may stand before the first CASE
  while (statement_word(p) == "CASE") {
    p->at++;
    std::vector<CaseTest> tests;
    if (!accept_name(p, "ELSE")) {
      do {
        CaseTest test;
        if (accept_name(p, "IS")) {
          test.kind = 2;
          const Token &op = peek(p);
          if (op.kind != TOK_OP || (op.text != "=" && op.text != "<>" && op.text != "<" && op.text != ">" && op.text != "<=" && op.text != ">=")) {
            error_at(p, op.pos, "expected a comparison after IS");
            return false;
          }
          test.op = op.text;
          p->at++;
          test.a = value(parse_expr(p));
        } else {
          test.a = value(parse_expr(p));
          if (accept_name(p, "TO")) {
            test.kind = 1;
            test.b = value(parse_expr(p));
          }
        }
        tests.push_back(test);
      } while (accept_op(p, ","));
    } else if (!s->cases.empty() && s->cases.back().empty()) {
      error_at(p, start.pos, "a second CASE ELSE");
    }
    s->cases.push_back(tests);
    s->blocks.push_back(parse_block(p, {"CASE", "END SELECT"}));
  }
  if (statement_word(p) != "END SELECT") {
    error_at(p, start.pos, "SELECT CASE without END SELECT");
    return false;
  }
  p->at += 2;
  return true;
}

static bool parse_exit(Parser *p, Block *out, const Token &start) {
  Stmt *s = new_stmt(p, ST_EXIT, start);
  const Token &t = peek(p);
  if (t.kind != TOK_NAME) {
    error_at(p, t.pos, "expected FOR, DO, SUB, FUNCTION or DEF after EXIT");
    return false;
  }
  s->name = t.text;
  p->at++;
  if (s->name == "FOR" && p->program->line_numbered) {
    s->flag = 1;  // leaves the innermost loop running at the time
  } else if (s->name == "FOR" || s->name == "DO") {
    for (auto it = p->loops.rbegin(); it != p->loops.rend(); ++it) {
      if (((*it)->kind == ST_FOR) == (s->name == "FOR") && (*it)->kind != ST_WHILE) {
        s->loop = *it;
        break;
      }
    }
    if (!s->loop) {
      error_at(p, start.pos, "EXIT " + s->name + " outside a " + s->name + " loop");
      return false;
    }
  } else if (s->name == "SUB" || s->name == "FUNCTION" || s->name == "DEF") {
    Procedure *proc = p->body->proc;
    bool fits = proc && (s->name == "DEF" ? proc->is_def_fn : !proc->is_def_fn && proc->is_function == (s->name == "FUNCTION"));
    if (!fits) {
      error_at(p, start.pos, "EXIT " + s->name + " outside a " + s->name);
      return false;
    }
  } else {
    error_at(p, t.pos, "expected FOR, DO, SUB, FUNCTION or DEF after EXIT");
    return false;
  }
  out->push_back(s);
  return true;
}

// GOTO, GOSUB, RETURN, ON ... GOTO/GOSUB, ON ERROR, RESUME and the traps.
static bool parse_jump(Parser *p, Block *out, const Token &start, const std::string &word) {
  if (word == "GOTO" || word == "GOSUB") {
    Stmt *s = new_stmt(p, word == "GOTO" ? ST_GOTO : ST_GOSUB, start);
    s->labels.push_back(parse_label_ref(p));
    out->push_back(s);
    return true;
  }
  if (word == "RETURN") {
    Stmt *s = new_stmt(p, ST_RETURN, start);
    if (!at_statement_end(p)) s->labels.push_back(parse_label_ref(p));
    out->push_back(s);
    return true;
  }
  if (word == "RESUME") {
    Stmt *s = new_stmt(p, ST_RESUME, start);
    if (p->body->proc) {
      error_at(p, start.pos, "RESUME is allowed only in module-level code, where the error handler is");
      return false;
    }
    if (accept_name(p, "NEXT")) s->flag = 1;
    else if (!at_statement_end(p) && !(peek(p).kind == TOK_NUMBER && peek(p).text == "0")) s->labels.push_back(parse_label_ref(p));
    else if (!at_statement_end(p)) p->at++;
    out->push_back(s);
    return true;
  }
  // ON ...
  if (accept_name(p, "ERROR")) {
    Stmt *s = new_stmt(p, ST_ON_ERROR, start);
    expect_name(p, "GOTO");
    if (peek(p).kind == TOK_NUMBER && peek(p).text == "0") {
      p->at++;
    } else {
      s->labels.push_back(parse_label_ref(p));
      if (s->labels.back().empty()) return false;
      p->label_uses.back().module = true;
      p->program->error_handlers.push_back(s->labels.back());
    }
    out->push_back(s);
    return true;
  }
  if (is_name(p, "KEY") || is_name(p, "TIMER")) {
    bool key = is_name(p, "KEY");
    p->at++;
    Stmt *s = new_stmt(p, key ? ST_ON_KEY : ST_ON_TIMER, start);
    expect_op(p, "(");
    s->exprs.push_back(convert_to(p, parse_expr(p), key ? Ty::I32 : Ty::Dbl));
    expect_op(p, ")");
    expect_name(p, "GOSUB");
    s->labels.push_back(parse_label_ref(p));
    if (s->labels.back().empty()) return false;
    p->label_uses.back().module = true;
    p->program->trap_labels.push_back(s->labels.back());
    p->program->uses_traps = true;
    out->push_back(s);
    return true;
  }
  Stmt *s = new_stmt(p, ST_ON_GOTO, start);
  s->exprs.push_back(convert_to(p, parse_expr(p), Ty::I32));
  if (accept_name(p, "GOSUB")) s->flag = 1;
  else if (!expect_name(p, "GOTO")) return false;
  do s->labels.push_back(parse_label_ref(p));
  while (accept_op(p, ","));
  out->push_back(s);
  return true;
}

bool parse_control_statement(Parser *p, Block *out, const Token &start, const std::string &word) {
  if (p->depth > PARSE_DEPTH_LIMIT) {
    error_at(p, start.pos, "blocks nested too deeply");
    return false;
  }
  p->depth++;
  bool ok = parse_control(p, out, start, word);
  p->depth--;
  return ok;
}

static bool parse_control(Parser *p, Block *out, const Token &start, const std::string &word) {
  if (word == "IF") return parse_if(p, out, start);
  if (word == "FOR") return parse_for(p, out, start);
  if (word == "WHILE") return parse_loop(p, out, start, false);
  if (word == "DO") return parse_loop(p, out, start, true);
  if (word == "SELECT") return parse_select(p, out, start);
  if (word == "EXIT") return parse_exit(p, out, start);
  return parse_jump(p, out, start, word);
}

static void check_labels(Parser *p) {
  for (const Parser::LabelUse &use : p->label_uses) {
    if (!p->labels.count(use.label)) diag_error(p->diag, use.pos, "label not defined: " + use.label);
    else if (use.module && p->label_body[use.label] != 0) diag_error(p->diag, use.pos, "label " + use.label + " must be at module level");
    else if (!use.module && use.body >= 0 && p->label_body[use.label] != use.body)
      diag_error(p->diag, use.pos, "label " + use.label + " is not in this " + (use.body == 0 ? "module-level code" : "procedure"));
  }
  p->program->label_owner = p->label_body;
}

bool parse_program(const SourceFile &file, Program *program, Diagnostics *d) {
  Parser parser;
  Parser *p = &parser;
  p->file = &file;
  p->diag = d;
  p->program = program;
  for (Ty &t : p->def_types) t = Ty::Sng;
  p->tokens = lex_source(file, d);
  ProcBody *main_body = pool_new<ProcBody>();
  program->bodies.push_back(main_body);
  p->body = main_body;
  prescan_procedures(p);
  // a program with line numbers is an old one, whose NEXT finds its FOR at run time
  for (const Token &t : p->tokens)
    if (t.line_start && t.kind == TOK_NUMBER) program->line_numbered = true;
  main_body->body = parse_block(p, {});
  if (program->line_numbered) match_for_loops(p, main_body);
  for (const auto &[name, proc] : program->procedures) {
    if (!proc->defined) diag_error(d, proc->pos, std::string(proc->is_function ? "FUNCTION " : "SUB ") + name + " is declared but not defined");
  }
  check_labels(p);
  return d->messages.empty();
}
