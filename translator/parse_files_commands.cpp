// File-system commands and memory images (KILL, NAME ... AS, CHDIR, MKDIR, RMDIR,
// FILES, BSAVE, BLOAD) and INPUT$(n [, #f]): parsed into runtime calls.
#include "translator/parser_private.h"

#include <cstring>

namespace {

struct CommandForm {
  const char *name;
  const char *args;       // per argument: s string, n 32-bit integer
  int required;
  const char *separator;  // between the first two arguments: "," or the word AS
  const char *cpp;        // template as in the builtin table
};

const CommandForm commands[] = {
    {"KILL", "s", 1, ",", "file_kill($1)"},
    {"NAME", "ss", 2, "AS", "file_name_as($1, $2)"},
    {"CHDIR", "s", 1, ",", "file_chdir($1)"},
    {"MKDIR", "s", 1, ",", "file_mkdir($1)"},
    {"RMDIR", "s", 1, ",", "file_rmdir($1)"},
    {"FILES", "s", 0, ",", "file_files($1, $g1)"},
    {"BSAVE", "snn", 3, ",", "file_bsave($1, $2, $3)"},
    {"BLOAD", "sn", 1, ",", "file_bload($1, $2, $g2)"},
};

const CommandForm *find_command(const std::string &word) {
  for (const CommandForm &c : commands)
    if (word == c.name) return &c;
  return nullptr;
}

Expr *argument_of_kind(Parser *p, char kind, const std::string &statement) {
  Expr *a = parse_expr(p);
  if (kind == 'n') return convert_to(p, a, Ty::I32);
  if (a->ty != Ty::Str) error_at(p, a->pos, "type mismatch: " + statement + " needs a string");
  return a;
}

}  // namespace

bool is_files_command(const std::string &word) { return find_command(word) != nullptr; }

bool parse_files_command(Parser *p, Block *out, const Token &start, const std::string &word) {
  const CommandForm *c = find_command(word);
  Stmt *s = new_stmt(p, ST_CALL_RUNTIME, start);
  s->name = c->cpp;
  size_t kinds = std::strlen(c->args);
  for (size_t i = 0; i < kinds; i++) {
    if (int(i) >= c->required && at_statement_end(p)) {
      s->exprs.push_back(nullptr);
      s->given.push_back(false);
      continue;
    }
    if (i > 0) {
      bool as = i == 1 && std::strcmp(c->separator, "AS") == 0;
      if (as ? !expect_name(p, "AS") : !expect_op(p, ",")) return false;
    }
    s->exprs.push_back(argument_of_kind(p, c->args[i], word));
    s->given.push_back(true);
  }
  out->push_back(s);
  return !p->failed_statement;
}

// INPUT$(n) reads the keyboard, INPUT$(n, [#]f) an open file.
Expr *parse_input_chars(Parser *p, Pos pos) {
  Expr *e = pool_new<Expr>();
  e->kind = EX_BUILTIN;
  e->ty = Ty::Str;
  e->pos = pos;
  e->text = "INPUT$";
  expect_op(p, "(");
  e->args.push_back(argument_of_kind(p, 'n', "INPUT$"));
  if (accept_op(p, ",")) {
    accept_op(p, "#");
    e->args.push_back(argument_of_kind(p, 'n', "INPUT$"));
    e->text = "INPUT$ #";
  }
  expect_op(p, ")");
  e->given.assign(e->args.size(), true);
  return e;
}
