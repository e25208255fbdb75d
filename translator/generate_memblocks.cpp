// Memory-block functions to C++: blocks made by allocation, address, variable or image,
// the validity test and typed reads; a variable's block names the lock of its scope.
#include "translator/generate_private.h"
#include "translator/parser_private.h"

static std::string cpp_type(const Gen *g, Ty ty, int udt) {
  return ty == Ty::Udt ? g->program->types[udt].cname : ty_cpp(ty);
}

// The lock that stands for a variable: its array's, the procedure call's for locals
// and parameters, the main program's for globals and STATIC locals.
static std::string lock_of(Gen *g, const Variable *v) {
  if (v->is_array) return "(" + gen_var(g, v) + ")->mem_lock";
  if (g->in_main || v->is_global || v->is_static) return "basic_main_lock";
  return "scope_lock";
}

// The variable a field chain starts from.
static const Variable *root_of(const Expr *e) {
  while (e->kind == EX_FIELD) e = e->args[0];
  return e->var;
}

static std::string of_variable(Gen *g, const Expr *e) {
  const Variable *root = root_of(e);
  if (e->kind == EX_VAR && e->var->is_array) {
    std::string a = gen_var(g, e->var);
    return "basic_mem_of_array(" + a + ", (" + a + ")->header.data, basic_mem_type<" + cpp_type(g, e->ty, e->udt) +
           ">() + BASIC_MEM_ARRAY)";
  }
  if (e->ty == Ty::Str) {  // fixed length: the string's own bytes, which never move
    std::string s = gen_expr(g, e), n = std::to_string(e->fixed_length);
    return "mem_of_variable(" + s + "->bytes, " + n + ", BASIC_MEM_STRING, " + n + ", " + lock_of(g, root) + ")";
  }
  std::string type = "basic_mem_type<" + cpp_type(g, e->ty, e->udt) + ">()";
  std::string value = gen_expr(g, e);
  if (e->kind == EX_ELEMENT) return "basic_mem_of_array(" + gen_var(g, e->var) + ", &" + value + ", " + type + ")";
  std::string size = "int32_t(sizeof(" + value + "))";
  return "mem_of_variable(&" + value + ", " + size + ", " + type + ", " + size + ", " + lock_of(g, root) + ")";
}

std::string gen_mem_function(Gen *g, const Expr *e) {
  const std::string &name = e->text;
  if (name == "_MEMNEW") return "mem_allocate(" + gen_expr(g, e->args[0]) + ")";
  if (name == "_MEM" && e->args.size() == 2) return "mem_from_address(" + gen_expr(g, e->args[0]) + ", " + gen_expr(g, e->args[1]) + ")";
  if (name == "_MEM") return of_variable(g, e->args[0]);
  if (name == "_MEMIMAGE") return e->args.empty() ? "mem_of_image(0, false)" : "mem_of_image(" + gen_expr(g, e->args[0]) + ", true)";
  if (name == "_MEMEXISTS") return "mem_exists(basic_mem_ref(" + gen_expr(g, e->args[0]) + "))";
  if (name == "_MEMGET") {
    std::string block = gen_expr(g, e->args[0]), address = gen_expr(g, e->args[1]);
    if (e->ty == Ty::Str) return "basic_mem_get_str(" + block + ", " + address + ", " + gen_expr(g, e->args[2]) + ")";
    return "basic_mem_get<" + cpp_type(g, e->ty, e->udt) + ">(" + block + ", " + address + ")";
  }
  return "0";
}
