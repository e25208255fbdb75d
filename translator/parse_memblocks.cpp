// Memory blocks in the language: the _MEM and _OFFSET types, the functions that make,
// test and read through blocks, and the statements that free, read, write, fill and copy.
#include "translator/parser_private.h"

// The words this file parses; is_mem_word only tests membership in this list.
static const char *const mem_words[] = {"_MEM", "_MEMNEW", "_MEMIMAGE", "_MEMEXISTS", "_MEMGET",
                                        "_MEMPUT", "_MEMFILL", "_MEMCOPY", "_MEMFREE", "_OFFSET"};

bool is_mem_word(const std::string &word) {
  for (const char *w : mem_words)
    if (word == w) return true;
  return false;
}

// The _MEM record, made on its first mention; its fields read the runtime's MemBlock.
static int mem_udt(Parser *p) {
  // Any type already marked predefined is taken to be the _MEM record. The record is therefore
  // appended only once, and later calls return the same index.
  std::vector<TypeInfo> &types = p->program->types;
  for (size_t i = 0; i < types.size(); i++)
    if (types[i].predefined) return int(i);
  TypeInfo t;
  t.name = "_MEM";
  t.cname = "MemBlock";
  t.predefined = true;
  t.fields = {{"OFFSET", {Ty::U64}, ""},
              {"SIZE", {Ty::I64}, ""},
              {"TYPE", {Ty::I32}, "MEM_TYPE"},
              {"ELEMENTSIZE", {Ty::I32}, "ELEMENT_SIZE"},
              {"IMAGE", {Ty::I32}, "IMAGE_HANDLE"}};
  types.push_back(t);
  return int(types.size() - 1);
}

bool mem_type_word(Parser *p, const std::string &word, VarType *type) {
  // Only _OFFSET and _MEM are type words here; for any other word type is left untouched and false
  // is returned.
  if (word == "_OFFSET") type->ty = Ty::U64;  // addresses are 64 bits wide here
  else if (word == "_MEM") type->ty = Ty::Udt, type->udt = mem_udt(p);
  else return false;
  return true;
}

// A block's bytes must never become a block: writing them could forge a lock.
static bool holds_mem(Parser *p, const VarType &t) {
  // A record counts if it is _MEM itself or if any of its fields holds one at any depth, found by
  // recursion.
  if (t.ty != Ty::Udt) return false;
  const TypeInfo &type = p->program->types[t.udt];
  if (type.predefined) return true;
  for (const UdtField &f : type.fields)
    if (holds_mem(p, f.type)) return true;
  return false;
}
// Builds a VarType from the expression; a null expression yields false.
static bool holds_mem(Parser *p, const Expr *e) { return e && holds_mem(p, VarType{e->ty, 0, e->udt}); }

static Expr *mem_node(Ty ty, Pos pos, const std::string &name) {
  Expr *e = pool_new<Expr>();
  e->kind = EX_BUILTIN;
  e->ty = ty;
  e->pos = pos;
  e->text = name;
  return e;
}

// Reports a value that is not a _MEM block but still returns it, so parsing continues.
static Expr *block_arg(Parser *p) {
  Expr *e = parse_expr(p);
  if (e->ty != Ty::Udt || !p->program->types[e->udt].predefined) error_at(p, e->pos, "type mismatch: a _MEM block is needed");
  return e;
}
// For a non-number, it returns a literal 0 of the requested type, so callers always receive a
// numeric operand.
static Expr *number_arg(Parser *p, Ty ty) {
  Expr *e = parse_expr(p);
  if (!ty_is_num(e->ty)) {
    error_at(p, e->pos, std::string("type mismatch: ") + ty_name(e->ty) + " where a number is needed");
    return make_number(ty, "0", e->pos);
  }
  return convert_to(p, e, ty);
}

// _MEM(x): a variable, an element, a field, or a whole array written a().
static Expr *variable_arg(Parser *p) {
  Expr *e = parse_argument(p);
  // whole is true for a bare array name, as in _MEM(a()).
  bool whole = e->kind == EX_VAR && e->var && e->var->is_array;
  if (e->kind != EX_VAR && e->kind != EX_ELEMENT && e->kind != EX_FIELD) error_at(p, e->pos, "_MEM needs a variable");
  else if (e->kind == EX_VAR && (!e->var || e->var->is_const || e->text == "=result")) error_at(p, e->pos, "_MEM needs a variable");
  else if (e->ty == Ty::Str && (whole || e->kind == EX_ELEMENT || !e->fixed_length))
    error_at(p, e->pos, "_MEM needs a fixed-length string: the bytes of other strings move");
  else if (holds_mem(p, e) || e->parenthesised) error_at(p, e->pos, "_MEM cannot reach the bytes of a _MEM block");
  return e;
}

Expr *mem_function(Parser *p, const Token &name) {
  const std::string &word = name.text;
  // The result is I32 unless a branch below changes its type.
  Expr *e = mem_node(Ty::I32, name.pos, word);
  // _MEMIMAGE is the only word whose parentheses are optional. It returns before the shared
  // closing ) is expected.
  if (word == "_MEMIMAGE") {
    e->ty = Ty::Udt, e->udt = mem_udt(p);
    if (accept_op(p, "(")) {
      e->args.push_back(number_arg(p, Ty::I32));
      expect_op(p, ")");
    }
    return e;
  }
  // Without ( the result is an INTEGER-typed zero.
  if (!expect_op(p, "(")) return make_number(Ty::I16, "0", name.pos);
  if (word == "_MEMNEW") {
    e->ty = Ty::Udt, e->udt = mem_udt(p);
    e->args.push_back(number_arg(p, Ty::I64));
  } else if (word == "_MEM") {
    e->ty = Ty::Udt, e->udt = mem_udt(p);
    // _MEM has two forms. A comma after the first argument selects _MEM(address, size); otherwise
    // at is rewound and the same tokens are parsed again through variable_arg and its checks.
    size_t start = p->at;
    Expr *first = parse_argument(p);
    if (accept_op(p, ",")) {  // _MEM(address, size)
      e->args = {convert_to(p, first, Ty::U64), number_arg(p, Ty::I64)};
    } else {
      p->at = start;
      e->args.push_back(variable_arg(p));
    }
  } else if (word == "_MEMEXISTS") {
    e->ty = Ty::I32;
    e->args.push_back(block_arg(p));
  } else if (word == "_MEMGET") {
    e->args.push_back(block_arg(p));
    expect_op(p, ",");
    e->args.push_back(number_arg(p, Ty::U64));
    expect_op(p, ",");
    VarType t;
    // The result takes the AS type. For STRING * n the length becomes a third argument, so STRING
    // * 8 gives block, offset, 8.
    if (parse_as_type(p, &t)) {
      if (t.ty == Ty::Str && !t.fixed_length) error_at(p, name.pos, "_MEMGET reads a STRING * n, whose length it knows");
      if (holds_mem(p, t)) error_at(p, name.pos, "_MEMGET cannot make a _MEM block from bytes");
      e->ty = t.ty, e->udt = t.udt;
      if (t.ty == Ty::Str) e->args.push_back(make_number(Ty::I32, std::to_string(t.fixed_length), name.pos));
    }
  } else {
    error_at(p, name.pos, word + " is a statement, not a function");
  }
  expect_op(p, ")");
  return e;
}

// The C++ type of a value written through a block.
static std::string cpp_type(Parser *p, const VarType &t) {
  // A record maps to its cname, so _MEM becomes MemBlock; other types go through ty_cpp.
  return t.ty == Ty::Udt ? p->program->types[t.udt].cname : ty_cpp(t.ty);
}

// The value of _MEMPUT and _MEMFILL, with its AS type when one is written.
static Expr *typed_value(Parser *p, VarType *type) {
  // Without AS the type is the value's own. AS may only retype a number: a string on just one
  // side, or a record AS type, is reported.
  Expr *value = parse_expr(p);
  *type = VarType{value->ty, value->fixed_length, value->udt};
  if (accept_name(p, "AS") && parse_as_type(p, type)) {
    if ((type->ty == Ty::Str) != (value->ty == Ty::Str) || type->ty == Ty::Udt)
      error_at(p, value->pos, "type mismatch: AS converts only numbers");
    else if (ty_is_num(type->ty)) value = convert_to(p, value, type->ty);
  }
  return value;
}

bool mem_statement(Parser *p, Block *out, const Token &start, const std::string &word) {
  if (word == "_MEMFREE") {
    Expr *target = parse_target(p);
    if (!target) return false;
    if (target->ty != Ty::Udt || !p->program->types[target->udt].predefined) error_at(p, target->pos, "_MEMFREE needs a _MEM variable");
    // The address of the variable is passed, so the runtime can change it.
    call_template(p, out, start, "mem_free(&$1)", {target});
    return true;
  }
  if (word == "_MEMCOPY") {
    Expr *source = block_arg(p);
    expect_op(p, ",");
    Expr *from = number_arg(p, Ty::U64);
    expect_op(p, ",");
    Expr *length = number_arg(p, Ty::I64);
    expect_name(p, "TO");
    Expr *dest = block_arg(p);
    expect_op(p, ",");
    // The destination offset is parsed inside the argument list, after the comma that follows the
    // destination block.
    call_template(p, out, start, "mem_copy(basic_mem_ref($1), $2, $3, basic_mem_ref($4), $5)",
                 {source, from, length, dest, number_arg(p, Ty::U64)});
    return true;
  }
  // Words that are only functions, such as _MEMNEW, reach this point as statements and fail here.
  if (word != "_MEMGET" && word != "_MEMPUT" && word != "_MEMFILL") {
    error_at(p, start.pos, word + " is a function, not a statement");
    return false;
  }
  Expr *block = block_arg(p);
  expect_op(p, ",");
  Expr *address = number_arg(p, Ty::U64);
  expect_op(p, ",");
  if (word == "_MEMGET") {
    Expr *target = parse_target(p);
    if (!target) return false;
    if (holds_mem(p, target)) error_at(p, target->pos, "_MEMGET cannot make a _MEM block from bytes");
    // A string target uses the string reader; any other target uses the generic read.
    call_template(p, out, start, target->ty == Ty::Str ? "basic_mem_read_str($1, $2, $3)" : "basic_mem_read($1, $2, $3)",
                 {block, address, target});
    return true;
  }
  Expr *length = nullptr;
  // Only _MEMFILL has a length between the address and the value.
  if (word == "_MEMFILL") {
    length = number_arg(p, Ty::I64);
    expect_op(p, ",");
  }
  VarType type;
  Expr *value = typed_value(p, &type);
  if (value->ty == Ty::None) error_at(p, value->pos, "expected a value to write");
  if (word == "_MEMPUT") {
    // basic_mem_put is instantiated with the C++ type of the AS type, or of the value's own type,
    // so that type sets what is written.
    std::string cpp = value->ty == Ty::Str ? "basic_mem_put_str($1, $2, $3)" : "basic_mem_put<" + cpp_type(p, type) + ">($1, $2, $3)";
    call_template(p, out, start, cpp, {block, address, value});
    return true;
  }
  // Records are refused for fill, but a string or any number is allowed.
  if (value->ty == Ty::Udt) error_at(p, value->pos, "_MEMFILL fills with a number or a string");
  std::string cpp = value->ty == Ty::Str ? "basic_mem_fill_str($1, $2, $3, $4)" : "basic_mem_fill<" + cpp_type(p, type) + ">($1, $2, $3, $4)";
  call_template(p, out, start, cpp, {block, address, length, value});
  return true;
}
