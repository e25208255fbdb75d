// Statements of the operating-system services: ENVIRON, SHELL and its forms, RUN and
// CHAIN of another program, the clipboard, console and window statements, the
// synthetic click and typing.
#include "translator/parser_private.h"

static Expr *string_argument(Parser *p, const std::string &word) {
  Expr *e = parse_expr(p);
  if (e->ty != Ty::Str) error_at(p, e->pos, "type mismatch: " + word + " needs a string");
  return e;
}

static void call(Parser *p, Block *out, const Token &start, const std::string &cpp, std::vector<Expr *> args) {
  Stmt *s = new_stmt(p, ST_CALL_RUNTIME, start);
  s->name = cpp;
  s->exprs = std::move(args);
  for (Expr *e : s->exprs) s->given.push_back(e != nullptr);
  out->push_back(s);
}

// SHELL [_HIDE] [_DONTWAIT] [command$]
static void shell_statement(Parser *p, Block *out, const Token &start) {
  bool hide = accept_name(p, "_HIDE");
  bool dont_wait = accept_name(p, "_DONTWAIT");
  if (!hide && dont_wait) hide = accept_name(p, "_HIDE");
  if (at_statement_end(p)) {
    if (hide) error_at(p, start.pos, "SHELL _HIDE needs a command");
    else if (dont_wait) call(p, out, start, "os_shell_nowait(rtstr_from_cstr(\"\"), 0)", {});
    else call(p, out, start, "os_shell(nullptr, false)", {});
    return;
  }
  Expr *command = string_argument(p, "SHELL");
  const char *cpp = hide ? (dont_wait ? "os_shell_hidden_nowait($1, 0)" : "os_shell_hidden($1, 0)")
                         : (dont_wait ? "os_shell_nowait($1, 0)" : "os_shell($1, true)");
  call(p, out, start, cpp, {command});
}

int parse_os_statement(Parser *p, Block *out, const Token &start, const std::string &word) {
  if (word == "SHELL") {
    shell_statement(p, out, start);
    return 1;
  }
  static const struct {
    const char *word, *cpp;
  } one_string[] = {
      {"ENVIRON", "os_environ_set($1)"}, {"CHAIN", "os_chain($1)"},
      {"_CONSOLETITLE", "os_console_title($1)"}, {"_SCREENPRINT", "os_type_keys($1)"},
  };
  for (const auto &form : one_string)
    if (word == form.word) {
      call(p, out, start, form.cpp, {string_argument(p, word)});
      return 1;
    }
  if (word == "RUN") {
    if (at_statement_end(p) || peek(p).kind == TOK_NUMBER) {
      error_at(p, start.pos, "RUN: only RUN of another program (RUN file$) is supported");
      return -1;
    }
    call(p, out, start, "os_run_program($1)", {string_argument(p, word)});
    return 1;
  }
  if (word == "_CLIPBOARD$") {
    expect_op(p, "=");
    call(p, out, start, "os_clipboard_set($1)", {string_argument(p, word)});
    return 1;
  }
  if (word == "_CONSOLE") {
    if (accept_name(p, "ON")) call(p, out, start, "os_console_visible(1)", {});
    else if (accept_name(p, "OFF")) call(p, out, start, "os_console_visible(0)", {});
    else {
      error_at(p, peek(p).pos, "expected ON or OFF");
      return -1;
    }
    return 1;
  }
  if (word == "_SCREENHIDE" || word == "_SCREENSHOW") {
    call(p, out, start, word == "_SCREENHIDE" ? "os_window_hide()" : "os_window_show()", {});
    return 1;
  }
  if (word == "_SCREENCLICK") {
    Expr *x = convert_to(p, parse_expr(p), Ty::I32);
    expect_op(p, ",");
    call(p, out, start, "os_click($1, $2)", {x, convert_to(p, parse_expr(p), Ty::I32)});
    return 1;
  }
  return 0;
}
