// File statements: OPEN, CLOSE, GET and PUT of records, PRINT #, WRITE #, INPUT #,
// LINE INPUT #, FIELD, SEEK, LOCK and UNLOCK.
#include "translator/parser_private.h"

// [#]n as a 32-bit file number.
static Expr *file_number(Parser *p) {
  // The # is optional, so "#1" and "1" parse alike; any numeric type is accepted and then narrowed
  // to a 32-bit integer.
  accept_op(p, "#");
  Expr *n = parse_expr(p);
  // After reporting a non-number the expression is still converted and returned, so the rest of
  // the statement goes on being parsed.
  if (!ty_is_num(n->ty)) error_at(p, n->pos, "a file number must be a number");
  return convert_to(p, n, Ty::I32);
}

// Parses one expression, reports it when it is not numeric, and converts it to ty; SEEK, LEN,
// FIELD widths, record positions and lock ranges all go through it.
static Expr *number_of(Parser *p, Ty ty) {
  Expr *e = parse_expr(p);
  if (!ty_is_num(e->ty)) error_at(p, e->pos, "type mismatch: a number is needed");
  return convert_to(p, e, ty);
}

// The statement is appended to out before any operand is parsed, and callers then push its
// operands into exprs in place through the returned pointer.
static Stmt *file_stmt(Parser *p, Block *out, const Token &start, const char *name) {
  Stmt *s = new_stmt(p, ST_FILE, start);
  s->name = name;
  out->push_back(s);
  return s;
}

// OPEN name FOR mode [ACCESS a] [lock] AS [#]n [LEN = l]  and  OPEN mode$, [#]n, name$ [, l]
static bool parse_open(Parser *p, Block *out, const Token &start) {
  // The token after the first expression picks the form. A comma selects OPEN mode$, n, name$,
  // where first is the mode string; otherwise first is the file name of the long form. Both forms
  // require a string here.
  Expr *first = parse_expr(p);
  if (first->ty != Ty::Str) error_at(p, first->pos, "OPEN needs a file name");
  if (accept_op(p, ",")) {
    Expr *n = file_number(p);
    expect_op(p, ",");
    Expr *name = parse_expr(p);
    if (name->ty != Ty::Str) error_at(p, name->pos, "OPEN needs a file name");
    // The record length may be absent and stay null; the $g4 slot of the template carries whether
    // it was written.
    Expr *length = accept_op(p, ",") ? number_of(p, Ty::I64) : nullptr;
    call_template(p, out, start, "file_open_short($1, $2, $3, $4, $g4)", {first, n, name, length});
    return true;
  }
  // A mode code is the table index plus one, and 0 means no FOR clause. For example FOR OUTPUT
  // matches at m = 3, giving mode 4.
  static const char *const modes[] = {"RANDOM", "BINARY", "INPUT", "OUTPUT", "APPEND"};
  int mode = 0, access = 0, lock = 0;
  if (accept_name(p, "FOR")) {
    for (int m = 0; m < 5; m++)
      if (accept_name(p, modes[m])) mode = m + 1;
    if (!mode) return error_at(p, peek(p).pos, "expected RANDOM, BINARY, INPUT, OUTPUT or APPEND"), false;
  }
  if (accept_name(p, "ACCESS")) {
    // Access codes are 1 for READ WRITE, 2 for READ, 3 for WRITE and 0 for none. ACCESS READ WRITE
    // accepts READ, then WRITE, and gives 1.
    if (accept_name(p, "READ")) access = accept_name(p, "WRITE") ? 1 : 2;
    else if (accept_name(p, "WRITE")) access = 3;
    else return error_at(p, peek(p).pos, "expected READ or WRITE"), false;
  }
  if (accept_name(p, "SHARED")) {
    // Lock codes are 1 for SHARED, 2 for LOCK READ WRITE, 3 for LOCK READ, 4 for LOCK WRITE and 0
    // when no clause is written.
    lock = 1;
  } else if (accept_name(p, "LOCK")) {
    if (accept_name(p, "READ")) lock = accept_name(p, "WRITE") ? 2 : 3;
    else if (accept_name(p, "WRITE")) lock = 4;
    else return error_at(p, peek(p).pos, "expected READ or WRITE"), false;
  }
  // AS is required. The clauses before it are optional but are only recognised in the order FOR,
  // ACCESS, lock.
  if (!expect_name(p, "AS")) return false;
  Expr *n = file_number(p);
  Expr *length = nullptr;
  if (accept_name(p, "LEN")) {
    expect_op(p, "=");
    length = number_of(p, Ty::I64);
  }
  // The mode, access and lock codes are written into the C++ text as literals. Only the name, the
  // number and the length become operands $1 to $3.
  std::string cpp = "file_open($1, " + std::to_string(mode) + ", " + std::to_string(access) + ", " + std::to_string(lock) + ", $2, $3, $g3)";
  call_template(p, out, start, cpp, {first, n, length});
  return true;
}

// GET|PUT [#]n [, [position] [, variable]]
static bool parse_get_put(Parser *p, Block *out, const Token &start, bool put) {
  // GET and PUT always leave exactly three entries in exprs: the file number, the position and the
  // variable. An omitted entry is null, so later stages can index by slot.
  Stmt *s = file_stmt(p, out, start, put ? "PUT" : "GET");
  s->exprs.push_back(file_number(p));
  Expr *position = nullptr, *value = nullptr;
  if (accept_op(p, ",")) {
    // An empty position, as in PUT #1, , x, is found by looking at the next token without
    // consuming it, and position stays null.
    if (!is_op(p, ",") && !at_statement_end(p)) position = number_of(p, Ty::I64);
    if (accept_op(p, ",")) {
      // PUT writes the value of any expression, while GET needs an assignable target. A null
      // target ends the statement as failed.
      value = put ? parse_expr(p) : parse_target(p);
      if (!value) return false;
      if (value->ty == Ty::None) error_at(p, value->pos, "GET and PUT need a variable");
    }
  }
  s->exprs.push_back(position);
  s->exprs.push_back(value);
  return true;
}

// PRINT #n, [USING f;] items  and  WRITE #n, items
static bool parse_print_file(Parser *p, Block *out, const Token &start, bool write) {
  // exprs holds only the file number; everything printed goes into items.
  Stmt *s = file_stmt(p, out, start, write ? "WRITE" : "PRINT");
  s->exprs.push_back(file_number(p));
  // PRINT #1 or WRITE #1 with nothing after it is a complete statement with no items.
  if (at_statement_end(p)) return true;
  if (!expect_op(p, ",")) return false;
  if (!write && accept_name(p, "USING")) {
    s->using_format = parse_expr(p);
    if (s->using_format->ty != Ty::Str) error_at(p, s->using_format->pos, "PRINT USING needs a format string");
    // Either ; or , may follow the format. When neither does, expect_op reports the missing ;.
    if (!accept_op(p, ";") && !accept_op(p, ",")) expect_op(p, ";");
  }
  // The loop stops at the end of the statement, or as soon as an item has flagged the statement as
  // failed.
  while (!at_statement_end(p) && !p->failed_statement) {
    PrintItem item;
    // An item may be empty, as in PRINT #1, ; x. Its value then stays null and only its separator
    // is recorded.
    if (!(is_op(p, ";") || is_op(p, ","))) {
      // TAB( and SPC( are special only in PRINT without USING, and need the ( one token ahead.
      // tab_kind is 1 for TAB and 2 for SPC, and at += 2 skips the word and the (.
      if (!write && !s->using_format && (is_name(p, "TAB") || is_name(p, "SPC")) && is_op(p, "(", 1)) {
        item.tab_kind = is_name(p, "TAB") ? 1 : 2;
        p->at += 2;
        item.value = number_of(p, Ty::I32);
        expect_op(p, ")");
      } else {
        item.value = parse_expr(p);
        if (item.value->ty == Ty::Udt || item.value->ty == Ty::None) error_at(p, item.value->pos, "PRINT # needs a number or a string");
      }
    }
    // separator is the character ; or , and stays unset for the last item. PRINT #1, a; b gives a
    // with ; and then b with none.
    if (is_op(p, ";") || is_op(p, ",")) item.separator = peek(p).text[0], p->at++;
    s->items.push_back(item);
  }
  return true;
}

// INPUT #n, targets  and  LINE INPUT #n, target$
static bool parse_input_file(Parser *p, Block *out, const Token &start, bool line) {
  Stmt *s = file_stmt(p, out, start, line ? "LINE INPUT" : "INPUT");
  s->exprs.push_back(file_number(p));
  if (!expect_op(p, ",")) return false;
  do {
    Expr *t = parse_target(p);
    if (!t) return false;
    // LINE INPUT # takes exactly one target, and it must be a string. INPUT # takes a comma list
    // of any targets that are not records.
    if (t->ty == Ty::Udt || (line && t->ty != Ty::Str)) error_at(p, t->pos, line ? "LINE INPUT # needs a string variable" : "INPUT # needs variables");
    s->exprs.push_back(t);
  } while (!line && accept_op(p, ","));
  return true;
}

// FIELD [#]n, width AS s$ [, width AS s$] ...
static bool parse_field(Parser *p, Block *out, const Token &start) {
  // exprs holds the file number followed by width, variable pairs. FIELD #1, 10 AS a$, 20 AS b$
  // gives [n, 10, a$, 20, b$].
  Stmt *s = file_stmt(p, out, start, "FIELD");
  s->exprs.push_back(file_number(p));
  while (accept_op(p, ",")) {
    s->exprs.push_back(number_of(p, Ty::I64));
    if (!expect_name(p, "AS")) return false;
    Expr *t = parse_target(p);
    if (!t) return false;
    // Only a plain variable-length string variable qualifies. Elements, fields and STRING * n
    // variables are rejected.
    if (t->ty != Ty::Str || t->kind != EX_VAR || t->var->type.fixed_length) error_at(p, t->pos, "FIELD needs a string variable");
    s->exprs.push_back(t);
  }
  return true;
}

// LOCK|UNLOCK [#]n [, [start] [TO end]]
static bool parse_lock(Parser *p, Block *out, const Token &start, bool lock) {
  // Either end of the range may be left out. LOCK #1, 5 sets only first, and LOCK #1, TO 9 sets
  // only last.
  Expr *n = file_number(p), *first = nullptr, *last = nullptr;
  if (accept_op(p, ",")) {
    if (!is_name(p, "TO")) first = number_of(p, Ty::I64);
    if (accept_name(p, "TO")) last = number_of(p, Ty::I64);
  }
  // The last argument is a mask with bit 0 for a given start and bit 1 for a given end. LOCK #1, 5
  // TO 9 yields 3.
  std::string cpp = std::string(lock ? "file_lock" : "file_unlock") + "($1, $2, $3, ($g2 ? 1 : 0) | ($g3 ? 2 : 0))";
  call_template(p, out, start, cpp, {n, first, last});
  return true;
}

// Returns 1 when word was handled, -1 when its parse failed, and 0 when it is not a file statement
// here. hash is read before anything is consumed, so PRINT, WRITE and INPUT take the file route
// only when # follows at once.
int parse_file_statement(Parser *p, Block *out, const Token &start, const std::string &word) {
  bool hash = is_op(p, "#");
  if (word == "OPEN") return parse_open(p, out, start) ? 1 : -1;
  if (word == "CLOSE") {
    Stmt *s = file_stmt(p, out, start, "CLOSE");
    // A bare CLOSE leaves exprs empty; otherwise each comma-separated number adds one entry.
    if (!at_statement_end(p)) do s->exprs.push_back(file_number(p));
      while (accept_op(p, ","));
    return 1;
  }
  // GET (x1, y1)-(x2, y2) and its PUT are the graphics statements.
  if ((word == "GET" || word == "PUT") && !is_op(p, "(") && !is_name(p, "STEP"))
    return parse_get_put(p, out, start, word == "PUT") ? 1 : -1;
  if (word == "PRINT" && hash) return parse_print_file(p, out, start, false) ? 1 : -1;
  if (word == "WRITE" && hash) return parse_print_file(p, out, start, true) ? 1 : -1;
  if (word == "INPUT" && hash) return parse_input_file(p, out, start, false) ? 1 : -1;
  // LINE INPUT # needs INPUT at the current token and # one token after it. The at++ consumes
  // INPUT so parse_input_file starts at the #.
  if (word == "LINE" && is_name(p, "INPUT") && is_op(p, "#", 1)) {
    p->at++;
    return parse_input_file(p, out, start, true) ? 1 : -1;
  }
  if (word == "FIELD") return parse_field(p, out, start) ? 1 : -1;
  if (word == "SEEK") {
    Expr *n = file_number(p);
    if (!expect_op(p, ",")) return -1;
    // The offset is parsed inside the initializer list, after the file number and the comma have
    // been read.
    call_template(p, out, start, "file_seek($1, $2)", {n, number_of(p, Ty::I64)});
    return 1;
  }
  if (word == "LOCK" || word == "UNLOCK") return parse_lock(p, out, start, word == "LOCK") ? 1 : -1;
  return 0;
}
