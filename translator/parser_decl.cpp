// Declarations: DIM, REDIM, STATIC, SHARED, ERASE, CONST, TYPE, DEFtype, OPTION BASE,
// DECLARE, and the SUB, FUNCTION and DEF FN definitions with their own scopes.
#include "translator/parser_private.h"

static bool name_token(Parser *p, Token *out, const char *what) {
  const Token &t = peek(p);
  if (t.kind != TOK_NAME || is_reserved(t.text)) {
    error_at(p, t.pos, std::string("expected ") + what);
    return false;
  }
  *out = t;
  p->at++;
  return true;
}

static void parse_deftype(Parser *p, const std::string &word) {
  Ty t = word == "DEFINT" ? Ty::I16 : word == "DEFLNG" ? Ty::I32 : word == "DEFDBL" ? Ty::Dbl : word == "DEFSTR" ? Ty::Str : Ty::Sng;
  do {
    const Token &a = peek(p);
    if (a.kind != TOK_NAME || a.text.size() != 1) {
      error_at(p, a.pos, "expected a letter");
      return;
    }
    p->at++;
    char last = a.text[0];
    if (accept_op(p, "-")) {
      const Token &b = peek(p);
      if (b.kind != TOK_NAME || b.text.size() != 1 || b.text[0] < a.text[0]) {
        error_at(p, b.pos, "expected a letter after " + a.text + "-");
        return;
      }
      last = b.text[0];
      p->at++;
    }
    for (char c = a.text[0]; c <= last; c++) p->def_types[c - 'A'] = t;
  } while (accept_op(p, ","));
}

// TYPE name / field AS type ... / END TYPE
static void parse_type_block(Parser *p, Pos pos) {
  Token name;
  if (!name_token(p, &name, "a type name")) return;
  TypeInfo type;
  type.name = name.text;
  type.cname = "Type_" + c_name("", name.text);
  while (true) {
    const Token &t = peek(p);
    if (t.kind == TOK_END) {
      error_at(p, pos, "TYPE without END TYPE");
      return;
    }
    if (t.kind == TOK_NEWLINE || t.kind == TOK_REMARK || is_op(p, ":")) { p->at++; continue; }
    if (is_name(p, "END") && is_name(p, "TYPE", 1)) {
      p->at += 2;
      break;
    }
    Token field;
    if (!name_token(p, &field, "an element name")) { p->at++; continue; }
    UdtField f;
    f.name = field.text;
    if (!expect_name(p, "AS") || !parse_as_type(p, &f.type)) continue;
    if (f.type.ty == Ty::Str && f.type.fixed_length == 0) {
      error_at(p, field.pos, "an element of a TYPE must be a fixed-length STRING * n");
      f.type.fixed_length = 1;
    }
    type.fields.push_back(f);
  }
  if (type.fields.empty()) error_at(p, pos, "TYPE " + type.name + " has no elements");
  for (const TypeInfo &other : p->program->types)
    if (other.name == type.name) error_at(p, pos, "duplicate definition of TYPE " + type.name);
  p->program->types.push_back(type);
}

// SUB name [(params)] [STATIC]  /  FUNCTION name[suffix] [(params)] [STATIC]
static Procedure *parse_header(Parser *p, bool is_function, bool defining) {
  Token name;
  if (!name_token(p, &name, is_function ? "a FUNCTION name" : "a SUB name")) return nullptr;
  std::string base;
  Ty suffix = suffix_type(name.text, &base);
  Procedure proc;
  proc.name = base;
  proc.cname = (is_function ? "fn_" : "sub_") + c_name("", base);
  proc.is_function = is_function;
  proc.pos = name.pos;
  proc.result = is_function ? (suffix != Ty::None ? suffix : default_type(p, base)) : Ty::None;
  if (!is_function && suffix != Ty::None) error_at(p, name.pos, "a SUB name has no type suffix");
  if (accept_op(p, "(")) {
    if (!is_op(p, ")")) {
      do {
        Param param;
        param.by_value = accept_name(p, "BYVAL");
        Token pname;
        if (!name_token(p, &pname, "a parameter name")) return nullptr;
        param.name = pname.text;
        if (accept_op(p, "(")) {
          param.is_array = true;
          expect_op(p, ")");
        }
        std::string pbase;
        Ty pt = suffix_type(pname.text, &pbase);
        param.type.ty = pt != Ty::None ? pt : default_type(p, pbase);
        if (accept_name(p, "AS")) {
          if (pt != Ty::None) error_at(p, pname.pos, "a name with a type suffix cannot have an AS clause");
          parse_as_type(p, &param.type);
          if (param.type.fixed_length) error_at(p, pname.pos, "a parameter cannot be a fixed-length string");
        }
        if (param.by_value && (param.is_array || param.type.ty == Ty::Udt)) error_at(p, pname.pos, "BYVAL needs a simple variable");
        for (const Param &other : proc.params)
          if (other.name == param.name) error_at(p, pname.pos, "duplicate parameter " + param.name);
        proc.params.push_back(param);
      } while (accept_op(p, ","));
    }
    expect_op(p, ")");
  }
  proc.is_static = accept_name(p, "STATIC");
  auto found = p->program->procedures.find(base);
  if (found != p->program->procedures.end()) {
    Procedure *old = found->second;
    if (old->is_function != is_function || old->params.size() != proc.params.size() || old->result != proc.result) {
      error_at(p, name.pos, "the definition of " + base + " does not match its declaration");
      return old;
    }
    if (defining && old->defined) {
      error_at(p, name.pos, "duplicate definition of " + base);
      return old;
    }
    return old;
  }
  if (find_builtin(name.text) || is_reserved(base)) {
    error_at(p, name.pos, base + " is a reserved word");
    return nullptr;
  }
  Procedure *made = pool_new<Procedure>(proc);
  p->program->procedures[base] = made;
  return made;
}

static bool at_start_of_statement(Parser *p, size_t i) {
  if (i == 0) return true;
  const Token &before = p->tokens[i - 1];
  return before.kind == TOK_NEWLINE || (before.kind == TOK_OP && before.text == ":") || (before.kind == TOK_NUMBER && before.line_start);
}

// Before the body is read: TYPE blocks, DEFtype ranges and the headers of SUBs and
// FUNCTIONs, so that calls may come before the definitions.
void prescan_procedures(Parser *p) {
  Ty saved[26];
  std::copy(p->def_types, p->def_types + 26, saved);
  size_t errors = p->diag->messages.size();
  for (p->at = 0; p->at < p->tokens.size() && peek(p).kind != TOK_END;) {
    size_t i = p->at;
    const Token &t = peek(p);
    if (t.kind != TOK_NAME || !at_start_of_statement(p, i)) { p->at++; continue; }
    p->at++;
    if (t.text == "TYPE") parse_type_block(p, t.pos);
    else if (t.text == "DEFINT" || t.text == "DEFLNG" || t.text == "DEFSNG" || t.text == "DEFDBL" || t.text == "DEFSTR") parse_deftype(p, t.text);
    else if (t.text == "DECLARE" && (is_name(p, "SUB") || is_name(p, "FUNCTION"))) {
      bool f = is_name(p, "FUNCTION");
      p->at++;
      parse_header(p, f, false);
    } else if (t.text == "SUB" || t.text == "FUNCTION") {
      parse_header(p, t.text == "FUNCTION", false);
    }
  }
  // headers are read again in order; keep only the messages that reading adds
  p->diag->messages.resize(std::max(errors, std::min(p->diag->messages.size(), errors)));
  std::copy(saved, saved + 26, p->def_types);
  p->at = 0;
}

static void skip_type_block(Parser *p) {
  while (peek(p).kind != TOK_END && !(is_name(p, "END") && is_name(p, "TYPE", 1))) p->at++;
  if (peek(p).kind != TOK_END) p->at += 2;
}

struct SavedScope {
  ProcBody *body;
  std::map<std::string, Variable *> locals, local_arrays;
  std::map<std::string, std::string> declared_as;
  std::set<std::string> shared;
  std::vector<Stmt *> loops;
};

static SavedScope enter_scope(Parser *p, Procedure *proc) {
  SavedScope saved{p->body, p->locals, p->local_arrays, p->local_declared_as, p->shared, p->loops};
  ProcBody *body = pool_new<ProcBody>();
  body->proc = proc;
  body->index = int(p->program->bodies.size());
  p->program->bodies.push_back(body);
  p->body = body;
  p->locals.clear();
  p->local_arrays.clear();
  p->local_declared_as.clear();
  p->loops.clear();
  if (!proc->is_def_fn) {
    std::set<std::string> module_shared;
    for (const std::string &key : p->shared)
      if (p->globals.count(key) || p->global_arrays.count(key.compare(0, 2, "()") == 0 ? key.substr(2) : key)) module_shared.insert(key);
    p->shared = module_shared;
  }
  for (const Param &param : proc->params) {
    std::string base;
    suffix_type(param.name, &base);
    bool typed_by_as = suffix_type(param.name, nullptr) == Ty::None && (param.type.ty != default_type(p, base) || param.type.udt >= 0);
    Variable *v = declare_variable(p, param.name, param.type, param.is_array, false, typed_by_as, proc->pos);
    v->is_param = true;
    v->by_value = param.by_value;
    v->type = param.type;
    if (param.is_array) v->dims = -1;  // any number of dimensions
  }
  return saved;
}

static void leave_scope(Parser *p, const SavedScope &saved) {
  if (p->program->line_numbered) match_for_loops(p, p->body);
  p->body = saved.body;
  p->locals = saved.locals;
  p->local_arrays = saved.local_arrays;
  p->local_declared_as = saved.declared_as;
  p->shared = saved.shared;
  p->loops = saved.loops;
}

void parse_procedure(Parser *p, Block *out, bool is_function) {
  (void)out;
  Pos pos = peek(p).pos;
  if (p->body->proc) {
    error_at(p, pos, std::string(is_function ? "FUNCTION" : "SUB") + " inside a procedure");
    return;
  }
  Procedure *proc = parse_header(p, is_function, true);
  if (!proc) return;
  proc->defined = true;
  SavedScope saved = enter_scope(p, proc);
  int saved_line = p->current_line;
  std::string end = is_function ? "END FUNCTION" : "END SUB";
  p->body->body = parse_block(p, {end});
  if (peek(p).kind == TOK_END) error_at(p, pos, std::string(is_function ? "FUNCTION" : "SUB") + " without " + end);
  else p->at += 2;
  p->current_line = saved_line;
  leave_scope(p, saved);
}

// DEF FNname[(params)] = expression, or a block up to END DEF.
void parse_def_fn(Parser *p, Block *out) {
  (void)out;
  Token name = peek(p);
  p->at++;
  std::string base;
  Ty suffix = suffix_type(name.text, &base);
  if (p->body->proc) {
    error_at(p, name.pos, "DEF FN inside a procedure");
    return;
  }
  if (p->program->procedures.count(base)) {
    error_at(p, name.pos, "duplicate definition of " + base);
    return;
  }
  Procedure *proc = pool_new<Procedure>();
  proc->name = base;
  proc->cname = "fn_" + c_name("", base);
  proc->is_function = proc->is_def_fn = proc->defined = true;
  proc->pos = name.pos;
  proc->result = suffix != Ty::None ? suffix : default_type(p, base);
  if (accept_op(p, "(")) {
    do {
      Token pname;
      if (!name_token(p, &pname, "a parameter name")) return;
      Param param;
      param.name = pname.text;
      param.by_value = true;
      std::string pbase;
      Ty pt = suffix_type(pname.text, &pbase);
      param.type.ty = pt != Ty::None ? pt : default_type(p, pbase);
      if (accept_name(p, "AS")) parse_as_type(p, &param.type);
      proc->params.push_back(param);
    } while (accept_op(p, ","));
    expect_op(p, ")");
  }
  p->program->procedures[base] = proc;
  SavedScope saved = enter_scope(p, proc);
  if (accept_op(p, "=")) {
    Stmt *s = new_stmt(p, ST_ASSIGN, name);
    Expr *target = pool_new<Expr>();
    target->kind = EX_VAR;
    target->ty = proc->result;
    target->text = "=result";
    s->target = target;
    Expr *value = parse_expr(p);
    if ((value->ty == Ty::Str) != (proc->result == Ty::Str)) error_at(p, value->pos, "type mismatch in DEF " + base);
    else if (proc->result != Ty::Str) value = convert_to(p, value, proc->result);
    s->exprs.push_back(value);
    p->body->body.push_back(s);
  } else {
    p->body->body = parse_block(p, {"END DEF"});
    if (peek(p).kind == TOK_END) error_at(p, name.pos, "DEF FN without END DEF");
    else p->at += 2;
  }
  leave_scope(p, saved);
}

// One DIM, REDIM or STATIC item: name[(bounds)] [AS type].
static bool dim_item(Parser *p, Stmt *s, bool shared, bool is_static) {
  Token name;
  if (!name_token(p, &name, "a variable name")) return false;
  bool array = false;
  DimItem item;
  if (accept_op(p, "(")) {
    array = true;
    if (!is_op(p, ")")) {
      do {
        Expr *a = convert_to(p, parse_expr(p), Ty::I32);
        if (accept_name(p, "TO")) {
          item.lower.push_back(a);
          item.upper.push_back(convert_to(p, parse_expr(p), Ty::I32));
        } else {
          item.lower.push_back(make_number(Ty::I32, std::to_string(p->option_base), a->pos));
          item.upper.push_back(a);
        }
      } while (accept_op(p, ","));
    }
    expect_op(p, ")");
    if (item.upper.size() > 8) error_at(p, name.pos, "an array has at most 8 dimensions");
  }
  VarType type;
  bool explicit_type = accept_name(p, "AS");
  if (explicit_type && !parse_as_type(p, &type)) return false;
  if (array && type.ty == Ty::Str && type.fixed_length) {
    error_at(p, name.pos, "arrays of STRING * n: not supported yet (a TYPE with a STRING * n element works)");
    return false;
  }
  Variable *v = declare_variable(p, name.text, type, array, shared, explicit_type, name.pos);
  if (is_static) v->is_static = true;
  if (array) {
    if (item.upper.empty() && s->kind != ST_NOP) {
      error_at(p, name.pos, "expected the bounds of " + name.text);
      return false;
    }
    if (v->dims > 0 && size_t(v->dims) != item.upper.size() && !item.upper.empty())
      error_at(p, name.pos, "wrong number of dimensions: " + name.text + " has " + std::to_string(v->dims));
    if (!item.upper.empty()) v->dims = int(item.upper.size());
    v->implicit_array = false;
    item.var = v;
    if (!item.upper.empty()) s->dims.push_back(item);
  }
  return true;
}

void parse_declaration_statement(Parser *p, Stmt *s, const std::string &word) {
  Pos pos = s->pos;
  if (word == "DIM" || word == "REDIM" || word == "STATIC") {
    bool is_static = word == "STATIC";
    if (is_static && !p->body->proc) {
      error_at(p, pos, "STATIC is allowed only inside a SUB or FUNCTION");
      return;
    }
    s->kind = word == "REDIM" ? ST_REDIM : ST_DIM;
    if (word == "REDIM" && accept_name(p, "PRESERVE")) s->flag = 1;
    bool shared = accept_name(p, "SHARED");
    if (shared && p->body->proc) {
      error_at(p, pos, "DIM SHARED is allowed only at module level");
      return;
    }
    do {
      if (!dim_item(p, s, shared, is_static)) return;
    } while (accept_op(p, ","));
    if (s->dims.empty()) s->kind = ST_NOP;
    return;
  }
  if (word == "SHARED") {
    if (!p->body->proc) {
      error_at(p, pos, "SHARED is allowed only inside a SUB or FUNCTION");
      return;
    }
    do {
      Token name;
      if (!name_token(p, &name, "a variable name")) return;
      bool array = accept_op(p, "(") && expect_op(p, ")");
      VarType type;
      bool explicit_type = accept_name(p, "AS");
      if (explicit_type) parse_as_type(p, &type);
      std::string base;
      Ty t = suffix_type(name.text, &base);
      std::string key = explicit_type ? base + ty_suffix(type.ty) : t != Ty::None ? name.text
                        : p->declared_as.count(base) ? p->declared_as[base] : base + ty_suffix(default_type(p, base));
      auto &globals = array ? p->global_arrays : p->globals;
      auto found = globals.find(key);
      if (found == globals.end()) {
        error_at(p, name.pos, "SHARED " + name.text + ": no such variable at module level");
        return;
      }
      (array ? p->local_arrays : p->locals)[key] = found->second;
      if (explicit_type) p->local_declared_as[base] = key;
    } while (accept_op(p, ","));
    return;
  }
  if (word == "ERASE") {
    s->kind = ST_ERASE;
    do {
      Token name;
      if (!name_token(p, &name, "an array name")) return;
      Variable *v = find_variable(p, name.text, true, name.pos, false);
      if (!v) {
        error_at(p, name.pos, "array not defined: " + name.text);
        return;
      }
      Expr *e = pool_new<Expr>();
      e->kind = EX_VAR;
      e->var = v;
      e->pos = name.pos;
      s->exprs.push_back(e);
    } while (accept_op(p, ","));
    return;
  }
  if (word == "CONST") {
    do {
      Token name;
      if (!name_token(p, &name, "a constant name")) return;
      expect_op(p, "=");
      Expr *value = parse_expr(p);
      std::string base;
      Ty t = suffix_type(name.text, &base);
      if (t != Ty::None) {
        if ((t == Ty::Str) != (value->ty == Ty::Str)) error_at(p, value->pos, "type mismatch in CONST " + name.text);
        else if (t != Ty::Str) value = convert_to(p, value, t);
      } else {
        t = value->ty;
      }
      VarType type;
      type.ty = t;
      Variable *v = declare_variable(p, base, type, false, false, true, name.pos);
      v->is_const = true;
      v->const_value = value;
    } while (accept_op(p, ","));
    return;
  }
  if (word == "TYPE") {
    if (p->body->proc) error_at(p, pos, "TYPE is allowed only at module level");
    skip_type_block(p);
    return;
  }
  if (word.compare(0, 3, "DEF") == 0) {
    parse_deftype(p, word);
    return;
  }
  if (word == "OPTION") {
    if (!expect_name(p, "BASE")) return;
    const Token &t = peek(p);
    if (t.kind != TOK_NUMBER || (t.text != "0" && t.text != "1")) {
      error_at(p, t.pos, "OPTION BASE takes 0 or 1");
      return;
    }
    p->option_base = t.text[0] - '0';
    p->at++;
    return;
  }
  if (word == "DECLARE") {
    bool f = is_name(p, "FUNCTION");
    if (!f && !is_name(p, "SUB")) {
      error_at(p, peek(p).pos, "expected SUB or FUNCTION after DECLARE");
      return;
    }
    p->at++;
    parse_header(p, f, false);
    return;
  }
  parse_procedure(p, nullptr, word == "FUNCTION");
}
