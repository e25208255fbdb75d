// CALL ABSOLUTE and CALL INTERRUPT / INTERRUPTX: machine code POKEd into conventional
// memory, and software interrupts with their register blocks.
#include "translator/parser_private.h"

// A register block: a variable (or element or field) of a TYPE, passed with its size.
static Expr *register_block(Parser *p, const std::string &statement) {
  Expr *e = parse_target(p);
  if (e && e->ty != Ty::Udt) {
    error_at(p, e->pos, "CALL " + statement + " needs a register block: a variable of a TYPE");
    return nullptr;
  }
  return e;
}

// After CALL, at ABSOLUTE, INTERRUPT or INTERRUPTX.
bool parse_machine_call(Parser *p, Block *out, const Token &start) {
  const Token word = peek(p);
  p->at++;
  if (!expect_op(p, "(")) return false;
  std::vector<Expr *> args;
  std::string cpp;
  if (word.text == "ABSOLUTE") {
    do {
      accept_name(p, "BYVAL");  // arguments go by value either way
      Expr *e = parse_expr(p);
      if (!ty_is_num(e->ty)) {
        error_at(p, e->pos, "type mismatch: CALL ABSOLUTE passes numbers");
        return false;
      }
      args.push_back(convert_to(p, e, Ty::I32));
    } while (accept_op(p, ","));
    if (args.size() > 9) {
      error_at(p, word.pos, "CALL ABSOLUTE takes at most 8 arguments and the offset");
      return false;
    }
    cpp = "x86_call_absolute({";
    for (size_t i = 1; i < args.size(); i++) cpp += (i > 1 ? ", $" : "$") + std::to_string(i);
    cpp += "}, $" + std::to_string(args.size()) + ")";
  } else {
    args.push_back(convert_to(p, parse_expr(p), Ty::I32));
    for (int i = 0; i < 2; i++) {
      if (!expect_op(p, ",")) return false;
      Expr *block = register_block(p, word.text);
      if (!block) return false;
      args.push_back(block);
    }
    cpp = word.text == "INTERRUPT" ? "x86_interrupt" : "x86_interrupt_x";
    cpp += "($1, &$2, int32_t(sizeof $2), &$3, int32_t(sizeof $3))";
  }
  if (!expect_op(p, ")")) return false;
  Stmt *s = new_stmt(p, ST_CALL_RUNTIME, start);
  s->name = cpp;
  s->exprs = args;
  s->given.assign(args.size(), true);
  out->push_back(s);
  return true;
}
