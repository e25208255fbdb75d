// Expressions: precedence climbing, the type of every operation, literals, variables,
// array elements, user-type fields, builtin and user function calls.
#include "translator/parser_private.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

// Parses BASIC expressions into typed Expr trees by precedence climbing. parse_expr starts at
// level 0 of the levels table, and each level parses the next tighter one, down through NOT, unary
// signs, ^ and primaries. binary, convert_to and need_number give every node its Ty, wrapping
// operands in "(conv)" nodes where a numeric type changes. name_expr resolves a name, in a fixed
// order, to a builtin, user function, constant, variable, array element or field chain. Errors go
// through error_at and parsing goes on with a placeholder node; p->at is the shared token cursor
// and p->depth bounds the nesting.
static int rank(Ty t) { return int(t); }
// The wider type is the one declared later in Ty; the comparisons below, such as m <= Ty::I16 and
// m >= Ty::I32, rely on the same order.
static Ty max_ty(Ty a, Ty b) { return rank(a) > rank(b) ? a : b; }

// Every node comes from pool_new and is not deleted anywhere in this file, so callers can share
// and keep pointers to it.
static Expr *node(ExprKind kind, Ty ty, Pos pos, const std::string &text = "") {
  Expr *e = pool_new<Expr>();
  e->kind = kind;
  e->ty = ty;
  e->pos = pos;
  e->text = text;
  return e;
}

Expr *make_number(Ty ty, const std::string &text, Pos pos) { return node(EX_NUMBER, ty, pos, text); }

// A null or already matching expression comes back as is, and a numeric literal is rewritten in
// place when convert_literal manages it. A string, user type or None on either side is an error,
// not a conversion. Any other numeric change gets a "(conv)" unary node wrapped around the
// operand.
Expr *convert_to(Parser *p, Expr *e, Ty ty) {
  if (!e || e->ty == ty) return e;
  if (e->kind == EX_NUMBER && ty_is_num(e->ty) && convert_literal(e, ty)) return e;
  if (e->ty == Ty::Str || ty == Ty::Str || e->ty == Ty::Udt || ty == Ty::Udt || e->ty == Ty::None) {
    error_at(p, e->pos, std::string("type mismatch: ") + ty_name(e->ty) + " where " + ty_name(ty) + " is needed");
    e->ty = ty;  // one report per mistake
    return e;
  }
  Expr *c = node(EX_UNARY, ty, e->pos, "(conv)");
  c->args.push_back(e);
  return c;
}

static Expr *need_number(Parser *p, Expr *e) {
  // The operand is retyped to Sng after the report, so later checks treat it as a number and stay
  // silent.
  if (e && !ty_is_num(e->ty)) {
    error_at(p, e->pos, std::string("type mismatch: ") + ty_name(e->ty) + " where a number is needed");
    e->ty = Ty::Sng;
  }
  return e;
}

// Integer type of the logical operators, \ and MOD.
static Ty integer_ty(Ty a, Ty b) {
  // For example, I16 with I16 stays I16, and U32 as the wider side gives I64, which holds every
  // U32 value.
  Ty m = max_ty(a, b);
  if (m <= Ty::I16) return Ty::I16;
  if (m == Ty::I64 || m == Ty::U64 || m == Ty::U32) return Ty::I64;
  return Ty::I32;  // LONG, _UNSIGNED INTEGER and floating values
}

static Expr *binary(Parser *p, const std::string &op, Expr *a, Expr *b, Pos pos) {
  Expr *e = node(EX_BINARY, Ty::None, pos, op);
  // Every comparison yields I16, whatever the operand types are.
  bool comparison = op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=";
  // Strings allow only + and the comparisons, and both sides must be strings. After an error the
  // node is still built, so parsing goes on.
  if (a->ty == Ty::Str || b->ty == Ty::Str) {
    if (a->ty != b->ty || (!comparison && op != "+")) {
      error_at(p, pos, "type mismatch: " + op + " between " + ty_name(a->ty) + " and " + ty_name(b->ty));
    }
    e->ty = comparison ? Ty::I16 : Ty::Str;
    e->args = {a, b};
    return e;
  }
  need_number(p, a);
  need_number(p, b);
  Ty t;
  if (comparison) {
    Ty m = max_ty(a->ty, b->ty);
    a = convert_to(p, a, m);
    b = convert_to(p, b, m);
    t = Ty::I16;
  } else if (op == "AND" || op == "OR" || op == "XOR" || op == "EQV" || op == "IMP" || op == "\\" || op == "MOD") {
    t = integer_ty(a->ty, b->ty);
    a = convert_to(p, a, t);
    b = convert_to(p, b, t);
  } else if (op == "/" || op == "^") {
    Ty m = max_ty(a->ty, b->ty);
    // INTEGER / INTEGER gives Sng, LONG / INTEGER gives Dbl because the wider side is an integer
    // at or above I32, and an Ext operand keeps Ext.
    t = m == Ty::Ext ? Ty::Ext : (m == Ty::Dbl || (ty_is_int(m) && m >= Ty::I32)) ? Ty::Dbl : Ty::Sng;
    a = convert_to(p, a, t);
    b = convert_to(p, b, t);
  } else {
    // +, - and * use the wider operand type, but never anything narrower than I16.
    t = max_ty(max_ty(a->ty, b->ty), Ty::I16);
    a = convert_to(p, a, t);
    b = convert_to(p, b, t);
  }
  e->ty = t;
  e->args = {a, b};
  return e;
}

// The arguments of a builtin, converted to the kinds its table entry asks for.
static Expr *builtin_call(Parser *p, const Builtin *b, Pos pos) {
  Expr *e = node(EX_BUILTIN, b->result, pos, b->name);
  std::vector<Expr *> args;
  std::vector<bool> given;
  size_t kinds = std::strlen(b->args);
  if (accept_op(p, "(")) {
    if (!is_op(p, ")")) {
      do {
        // An empty slot, as in f(a,,b), records nullptr; continue in a do-while still tests
        // accept_op, so a slot right before ")" ends the list.
        if (is_op(p, ",") || is_op(p, ")")) { args.push_back(nullptr); continue; }
        args.push_back(parse_expr(p));
      } while (accept_op(p, ","));
    }
    expect_op(p, ")");
  }
  std::string name = b->name;
  // INSTR written with two arguments gets an empty start slot in front, so its arguments line up
  // with the table. The required count below is lowered by one to match.
  if (name == "INSTR" && args.size() == 2) args.insert(args.begin(), nullptr);
  if (args.size() > kinds || int(args.size()) < b->required - (name == "INSTR" ? 1 : 0)) {
    error_at(p, pos, name + " takes " + (b->required == int(kinds) ? std::to_string(kinds) : std::to_string(b->required) + " to " + std::to_string(kinds)) +
                         " argument" + (kinds == 1 ? "" : "s") + ", not " + std::to_string(args.size()));
    // After a count error the arguments are dropped, and a None result becomes Sng so the caller
    // still sees a number.
    e->ty = b->result == Ty::None ? Ty::Sng : b->result;
    return e;
  }
  // The loop runs over every slot in the table, not only the written ones. Missing slots get
  // nullptr and a false given flag, which the template's $g and $m use.
  for (size_t i = 0; i < kinds; i++) {
    Expr *a = i < args.size() ? args[i] : nullptr;
    given.push_back(a != nullptr);
    if (!a) {
      if (int(i) < b->required && !(name == "INSTR" && i == 0)) error_at(p, pos, name + ": argument " + std::to_string(i + 1) + " is required");
      e->args.push_back(nullptr);
      continue;
    }
    // Kind letters: n I32, w I16, q I64, d Dbl; x and f accept any number, and f's type also
    // decides a None result; a is a number or string, s a string. For c, a string becomes its ASC
    // code with ASC's second argument missing, and a number is converted to I32.
    switch (b->args[i]) {
      case 'n': a = convert_to(p, need_number(p, a), Ty::I32); break;
      case 'w': a = convert_to(p, need_number(p, a), Ty::I16); break;
      case 'q': a = convert_to(p, need_number(p, a), Ty::I64); break;
      case 'd': a = convert_to(p, need_number(p, a), Ty::Dbl); break;
      case 'x': case 'f': need_number(p, a); break;
      case 'a': if (a->ty == Ty::Udt) error_at(p, a->pos, name + ": argument " + std::to_string(i + 1) + " must be a number or a string"); break;
      case 's': if (a->ty != Ty::Str) error_at(p, a->pos, name + ": argument " + std::to_string(i + 1) + " must be a string"); break;
      case 'c':
        if (a->ty == Ty::Str) {
          Expr *asc = node(EX_BUILTIN, Ty::I32, a->pos, "ASC");
          asc->args = {a, nullptr};
          asc->given = {true, false};
          a = asc;
        } else {
          a = convert_to(p, a, Ty::I32);
        }
        break;
    }
    e->args.push_back(a);
  }
  e->given = given;
  // With a None result the type comes from the first argument. For f, I32 gives Dbl and the
  // argument is converted to it, while I16 gives Sng.
  if (b->result == Ty::None) {
    Ty t = e->args[0]->ty;
    e->ty = b->args[0] == 'f' ? (t == Ty::Ext ? Ty::Ext : t == Ty::Dbl || t == Ty::I64 || t == Ty::U64 || t == Ty::I32 || t == Ty::U32 ? Ty::Dbl : Ty::Sng) : t;
    if (b->args[0] == 'f') e->args[0] = convert_to(p, e->args[0], e->ty);
  }
  return e;
}

// LBOUND(a [, d]) and UBOUND(a [, d]).
static Expr *bound_call(Parser *p, const std::string &name, Pos pos) {
  // The array name is looked up without creating a variable, and an optional "()" after it is
  // skipped. A missing dimension leaves a nullptr second slot.
  Expr *e = node(EX_BUILTIN, Ty::I32, pos, name);
  expect_op(p, "(");
  const Token &t = peek(p);
  if (t.kind != TOK_NAME) {
    error_at(p, t.pos, name + " needs an array name");
    return e;
  }
  p->at++;
  Variable *v = find_variable(p, t.text, true, t.pos, false);
  if (!v) error_at(p, t.pos, "array not defined: " + t.text);
  if (accept_op(p, "(")) expect_op(p, ")");
  Expr *array = node(EX_VAR, Ty::None, t.pos, t.text);
  array->var = v;
  e->args.push_back(array);
  e->args.push_back(accept_op(p, ",") ? convert_to(p, need_number(p, parse_expr(p)), Ty::I32) : nullptr);
  expect_op(p, ")");
  return e;
}

// Arguments of a user SUB or FUNCTION, matched against its parameters.
void match_arguments(Parser *p, Procedure *proc, std::vector<Expr *> &args, Pos pos) {
  // A count mismatch stops all further checks, so per-argument errors appear only when the count
  // is right.
  if (args.size() != proc->params.size()) {
    error_at(p, pos, "argument-count mismatch: " + proc->name + " takes " + std::to_string(proc->params.size()) +
                         " argument" + (proc->params.size() == 1 ? "" : "s") + ", not " + std::to_string(args.size()));
    return;
  }
  for (size_t i = 0; i < args.size(); i++) {
    const Param &param = proc->params[i];
    Expr *a = args[i];
    if (param.is_array) {
      // An array parameter needs a whole array, as made by parse_argument, with the same element
      // type.
      if (a->kind != EX_VAR || !a->var || !a->var->is_array || a->var->type.ty != param.type.ty)
        error_at(p, a->pos, "parameter type mismatch: " + proc->name + " wants an array of " + ty_name(param.type.ty) + " as argument " + std::to_string(i + 1));
      continue;
    }
    if (param.type.ty == Ty::Udt) {
      // A user-type parameter needs a variable, element or field of the same user type, not a
      // computed value.
      if (a->ty != Ty::Udt || a->udt != param.type.udt || (a->kind != EX_VAR && a->kind != EX_ELEMENT && a->kind != EX_FIELD))
        error_at(p, a->pos, "parameter type mismatch: " + proc->name + " wants a variable of type " + p->program->types[param.type.udt].name);
      continue;
    }
    if ((param.type.ty == Ty::Str) != (a->ty == Ty::Str)) {
      error_at(p, a->pos, std::string("parameter type mismatch: ") + ty_name(a->ty) + " given where " + ty_name(param.type.ty) + " is needed");
      continue;
    }
    // Numeric arguments are replaced in args by their converted form; string arguments stay as
    // they are.
    if (ty_is_num(param.type.ty)) args[i] = convert_to(p, a, param.type.ty);
  }
}

// One argument of a user procedure: an expression, or name() for a whole array.
Expr *parse_argument(Parser *p) {
  const Token &t = peek(p);
  // Three tokens of lookahead: only name ( ) means a whole array, and anything else, a(1)
  // included, is an ordinary expression.
  if (t.kind != TOK_NAME || !is_op(p, "(", 1) || !is_op(p, ")", 2)) return parse_expr(p);
  // The node keeps Ty::None when the array is not found.
  p->at += 3;
  Expr *a = node(EX_VAR, Ty::None, t.pos, t.text);
  a->var = find_variable(p, t.text, true, t.pos, false);
  if (!a->var) error_at(p, t.pos, "array not defined: " + t.text);
  else a->ty = a->var->type.ty;
  return a;
}

static Expr *user_call(Parser *p, Procedure *proc, Pos pos) {
  // Without parentheses the call has no arguments, and match_arguments checks that count.
  Expr *e = node(EX_CALL, proc->result, pos, proc->name);
  e->proc = proc;
  if (accept_op(p, "(")) {
    if (!is_op(p, ")")) {
      do e->args.push_back(parse_argument(p));
      while (accept_op(p, ","));
    }
    expect_op(p, ")");
  }
  match_arguments(p, proc, e->args, pos);
  return e;
}

static Expr *field_access(Parser *p, Expr *base, const std::string &field, Pos pos) {
  // On any error the base comes back unchanged, so a field chain keeps going and gives one report
  // for each bad part.
  if (base->ty != Ty::Udt) {
    error_at(p, pos, "not a user-type value: ." + field);
    return base;
  }
  const TypeInfo &type = p->program->types[base->udt];
  for (const UdtField &f : type.fields) {
    if (f.name != field) continue;
    Expr *e = node(EX_FIELD, f.type.ty, pos, f.member.empty() ? field : f.member);
    // The parenthesised flag here marks read-only fields; parse_target checks it before any
    // assignment.
    e->parenthesised = type.predefined;  // a runtime record's fields are read-only
    e->udt = f.type.udt;
    e->fixed_length = f.type.fixed_length;
    e->args.push_back(base);
    return e;
  }
  error_at(p, pos, "type " + type.name + " has no element " + field);
  return base;
}

// A name: function, array element, variable, constant or user-type field chain.
static Expr *name_expr(Parser *p) {
  // The checks below run in order, so a builtin or a user FUNCTION always wins over a variable of
  // the same name. Procedures are looked up by the name with its type suffix stripped.
  const Token t = peek(p);
  p->at++;
  std::string name = t.text, base;
  suffix_type(name, &base);
  if (name == "LBOUND" || name == "UBOUND") return bound_call(p, name, t.pos);
  if (name == "INPUT$") return parse_input_chars(p, t.pos);
  if (const Builtin *b = find_builtin(name)) return builtin_call(p, b, t.pos);
  if (is_mem_word(name)) return mem_function(p, t);
  if (is_later_statement(name) && is_op(p, "(")) {
    error_at(p, t.pos, name + ": not supported yet");
    while (!at_statement_end(p)) p->at++;
    return make_number(Ty::I16, "0", t.pos);
  }
  auto proc = p->program->procedures.find(base);
  if (proc != p->program->procedures.end() && proc->second->is_function) {
    // inside its own FUNCTION, the name without arguments is the result variable
    bool own = p->body->proc == proc->second && !is_op(p, "(");
    if (!own) return user_call(p, proc->second, t.pos);
    // The "=result" text marks the FUNCTION's result variable; parse_target builds the same node.
    return node(EX_VAR, proc->second->result, t.pos, "=result");
  }
  if (is_reserved(name)) {
    error_at(p, t.pos, "expected an expression, found " + name);
    return make_number(Ty::I16, "0", t.pos);
  }
  // a.b.c: a field chain when the first part is a user-type variable
  std::string first = name.substr(0, name.find('.'));
  // A dotted name arrives as one token. Only when its first part is a user-type variable is it
  // split into fields; otherwise the whole dotted name is an ordinary variable name.
  Expr *e = nullptr;
  if (name.find('.') != std::string::npos) {
    Variable *v = find_variable(p, first, is_op(p, "("), t.pos, false);
    if (v && v->type.ty == Ty::Udt) {
      e = node(EX_VAR, Ty::Udt, t.pos, first);
      e->var = v;
      e->udt = v->type.udt;
      size_t dot = name.find('.');
      // For "pt.x.y" the first dot is at 2 and the next at 4, which reads field "x". The dot at 4
      // has no next one, which reads "y".
      while (dot != std::string::npos) {
        size_t next = name.find('.', dot + 1);
        e = field_access(p, e, name.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1), t.pos);
        dot = next;
      }
      return e;
    }
  }
  if (is_op(p, "(")) {
    p->at++;
    std::vector<Expr *> subs;
    if (!is_op(p, ")")) {
      do subs.push_back(convert_to(p, need_number(p, parse_expr(p)), Ty::I32));
      while (accept_op(p, ","));
    }
    expect_op(p, ")");
    Variable *v = find_variable(p, name, true, t.pos);
    // A zero dims count means first use without DIM. The array gets as many dimensions as there
    // are subscripts here, with the current OPTION BASE as lower bound, and only a positive count
    // is checked against later uses.
    if (v->dims == 0) {
      v->dims = int(subs.size());
      v->implicit_array = true;
      v->implicit_lower = p->option_base;
    } else if (v->dims > 0 && size_t(v->dims) != subs.size()) {
      error_at(p, t.pos, "wrong number of dimensions: " + name + " has " + std::to_string(v->dims));
    }
    if (v->implicit_array && subs.size() > 8) error_at(p, t.pos, "an array has at most 8 dimensions");
    e = node(EX_ELEMENT, v->type.ty, t.pos, name);
    e->var = v;
    e->args = subs;
  } else {
    Variable *v = find_variable(p, name, false, t.pos);
    // A constant returns its stored value node itself, so every use shares that one node.
    if (v->is_const) return v->const_value;
    e = node(EX_VAR, v->type.ty, t.pos, name);
    e->var = v;
  }
  e->udt = e->var->type.udt;
  e->fixed_length = e->var->type.fixed_length;
  // This handles a(1).f, or v .f with the dot as its own token. The field token may carry dots of
  // its own: "a.b" splits at 1 into "a", then "b".
  while (e->ty == Ty::Udt && is_op(p, ".") && peek(p, 1).kind == TOK_NAME) {
    p->at++;
    const Token &f = peek(p);
    p->at++;
    std::string field = f.text;
    size_t dot = 0;
    while (true) {
      size_t next = field.find('.', dot);
      e = field_access(p, e, field.substr(dot, next == std::string::npos ? std::string::npos : next - dot), f.pos);
      if (next == std::string::npos) break;
      dot = next + 1;
    }
  }
  return e;
}

static Expr *parse_unary(Parser *p);

static Expr *parse_primary(Parser *p) {
  const Token &t = peek(p);
  switch (t.kind) {
    // Numeric tokens are typed by number_literal.
    case TOK_NUMBER: p->at++; return number_literal(p, t);
    case TOK_STRING: p->at++; return node(EX_STRING, Ty::Str, t.pos, t.text);
    case TOK_NAME: return name_expr(p);
    default: break;
  }
  if (accept_op(p, "(")) {
    // Each parenthesised level counts against PARSE_DEPTH_LIMIT, which keeps deeply nested input
    // from exhausting the stack.
    if (++p->depth > PARSE_DEPTH_LIMIT) {
      error_at(p, t.pos, "expression nested too deeply");
      p->depth--;
      return make_number(Ty::I16, "0", t.pos);
    }
    Expr *e = parse_expr(p);
    p->depth--;
    expect_op(p, ")");
    // Marking the node parenthesised records that it was written in parentheses.
    e->parenthesised = true;
    return e;
  }
  error_at(p, t.pos, t.kind == TOK_NEWLINE || t.kind == TOK_END ? "expected an expression at the end of the line"
                                                                 : "expected an expression, found '" + t.text + "'");
  Pos pos = t.pos;
  if (!at_statement_end(p)) p->at++;  // every error moves on, so no loop can stay here
  return make_number(Ty::I16, "0", pos);
}

static Expr *parse_power(Parser *p) {
  Expr *e = parse_primary(p);
  while (is_op(p, "^")) {
    Pos pos = peek(p).pos;
    p->at++;
    // ^ groups to the left, so 2^3^2 is (2^3)^2. A sign after ^ goes through parse_unary, so 2^-1
    // parses, and since signs sit above power, -2^2 is -(2^2).
    Expr *right = is_op(p, "-") || is_op(p, "+") ? parse_unary(p) : parse_primary(p);
    e = binary(p, "^", e, right, pos);
  }
  return e;
}

static Expr *parse_unary(Parser *p) {
  // This depth check stops runs of signs such as - - - x, which do not pass through parentheses.
  if (p->depth > PARSE_DEPTH_LIMIT) {
    error_at(p, peek(p).pos, "expression nested too deeply");
    while (!at_statement_end(p)) p->at++;
    return make_number(Ty::I16, "0", peek(p).pos);
  }
  if (is_op(p, "-") || is_op(p, "+")) {
    Pos pos = peek(p).pos;
    bool minus = is_op(p, "-");
    p->at++;
    p->depth++;
    Expr *operand = parse_unary(p);
    p->depth--;
    need_number(p, operand);
    if (!minus) return operand;
    // A minus before a float literal is folded into the literal's text. Integer literals still get
    // a "-" node, which is at least I16.
    if (operand->kind == EX_NUMBER && ty_is_float(operand->ty) && operand->text[0] != '-') {
      operand->text = "-" + operand->text;
      return operand;
    }
    Expr *e = node(EX_UNARY, max_ty(operand->ty, Ty::I16), pos, "-");
    e->args.push_back(convert_to(p, operand, e->ty));
    return e;
  }
  return parse_power(p);
}

static Expr *parse_level(Parser *p, int level);

// Lowest precedence first: index 0 IMP up to 10 for * and /, and index 11, LEVEL_COUNT, means
// unary. In a + b * c, the * is taken at level 10 inside the right side of +.
static const char *const levels[][4] = {
    {"IMP"}, {"EQV"}, {"XOR"}, {"OR"}, {"AND"}, {},  // NOT sits here
    {"=", "<>", "<", ">"}, {"+", "-"}, {"MOD"}, {"\\"}, {"*", "/"},
};
constexpr int LEVEL_NOT = 5, LEVEL_COUNT = 11;

static bool at_level_op(Parser *p, int level, std::string *op) {
  const Token &t = peek(p);
  // Word operators such as AND and MOD come as name tokens, so both kinds are tried.
  if (t.kind != TOK_OP && t.kind != TOK_NAME) return false;
  // The four slots per level leave no room for <= and >=, so level 6 matches them here.
  if (level == 6 && t.kind == TOK_OP && (t.text == "<=" || t.text == ">=")) {
    *op = t.text;
    return true;
  }
  for (const char *candidate : levels[level]) {
    // Unused slots of a row are null and are skipped.
    if (candidate && t.text == candidate) {
      *op = t.text;
      return true;
    }
  }
  return false;
}

static Expr *parse_level(Parser *p, int level) {
  if (level == LEVEL_COUNT) return parse_unary(p);
  // NOT takes its operand at its own level, so NOT NOT x nests, and relations, being tighter, make
  // NOT a = b mean NOT (a = b).
  if (level == LEVEL_NOT) {
    if (is_name(p, "NOT")) {
      Pos pos = peek(p).pos;
      p->at++;
      p->depth++;
      Expr *operand = need_number(p, parse_level(p, LEVEL_NOT));
      p->depth--;
      // NOT gives at least I16, with the type integer_ty picks, and its operand is converted to
      // that type.
      Expr *e = node(EX_UNARY, integer_ty(operand->ty, Ty::I16), pos, "NOT");
      e->args.push_back(convert_to(p, operand, e->ty));
      return e;
    }
    return parse_level(p, level + 1);
  }
  Expr *e = parse_level(p, level + 1);
  std::string op;
  // Each binary level loops, so operators of equal precedence group to the left: a - b - c is (a -
  // b) - c.
  while (at_level_op(p, level, &op)) {
    Pos pos = peek(p).pos;
    p->at++;
    e = binary(p, op, e, parse_level(p, level + 1), pos);
  }
  return e;
}

Expr *parse_expr(Parser *p) { return parse_level(p, 0); }

Expr *parse_target(Parser *p) {
  const Token &t = peek(p);
  // A bad start token is skipped unless it ends the line, so the statement parser keeps moving.
  // Every error here returns nullptr.
  if (t.kind != TOK_NAME || is_reserved(t.text)) {
    error_at(p, t.pos, "expected a variable");
    if (t.kind != TOK_NEWLINE && t.kind != TOK_END) p->at++;
    return nullptr;
  }
  std::string base;
  suffix_type(t.text, &base);
  auto proc = p->program->procedures.find(base);
  // Inside its own FUNCTION the name is always the result, even when "(" follows.
  if (proc != p->program->procedures.end() && proc->second->is_function && p->body->proc == proc->second) {
    p->at++;  // the FUNCTION's result
    Expr *e = node(EX_VAR, proc->second->result, t.pos, "=result");
    return e;
  }
  Expr *e = name_expr(p);
  // Calls, literals and computed values cannot receive a value.
  if (e->kind != EX_VAR && e->kind != EX_ELEMENT && e->kind != EX_FIELD) {
    error_at(p, t.pos, "expected a variable, found " + t.text);
    return nullptr;
  }
  if (e->kind == EX_FIELD && e->parenthesised) {
    error_at(p, t.pos, "cannot assign to " + t.text + ": the fields of _MEM are read-only");
    return nullptr;
  }
  if (e->kind == EX_VAR && e->var && e->var->is_const) {
    error_at(p, t.pos, "cannot assign to the constant " + t.text);
    return nullptr;
  }
  return e;
}
