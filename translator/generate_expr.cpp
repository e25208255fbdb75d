// Expressions to C++: literals, variables and elements, checked arithmetic, string
// operations through the runtime, builtin templates and procedure arguments.
#include "translator/generate_private.h"
#include "translator/parser_private.h"

#include <cstdio>

// Quote and backslash get a backslash, and printable ASCII except '?' is copied as is. Every other
// byte becomes an octal escape. Keeping '?' out of the literal text means no trigraph can form.
std::string gen_string_literal(const std::string &bytes) {
  std::string out = "LIT(\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') out += std::string("\\") + char(c);
    else if (c >= 32 && c < 127 && c != '?') out += char(c);
    else {
      // %03o always writes three digits. So byte 10 followed by the character '5' gives \0125,
      // which C++ reads as byte 10 and then '5'. Values up to 255 need at most four characters
      // plus the terminator.
      char octal[8];
      snprintf(octal, sizeof octal, "\\%03o", c);  // octal escapes stop after three digits
      out += octal;
    }
  }
  return out + "\")";
}

std::string gen_label(const std::string &label) {
  // A label starting with a digit is a line number, so "100" becomes line_100. An empty label or a
  // named one goes through c_name with the label_ prefix.
  if (!label.empty() && std::isdigit(static_cast<unsigned char>(label[0]))) return "line_" + label;
  return c_name("label_", label);
}

std::string gen_convert(const std::string &code, Ty from, Ty to) {
  if (from == to) return code;
  // Integer targets use basic_fit from another integer type and basic_to from any other type.
  // Narrowing between floating types goes through basic_real, and all other pairs use a plain
  // functional cast.
  if (ty_is_int(to)) {
    if (ty_is_int(from)) return std::string("basic_fit<") + ty_cpp(to) + ">(" + code + ")";
    return std::string("basic_to<") + ty_cpp(to) + ">(" + code + ")";
  }
  if (to == Ty::Sng && (from == Ty::Dbl || from == Ty::Ext)) return "basic_real<float>(float(" + code + "))";
  if (to == Ty::Dbl && from == Ty::Ext) return "basic_real<double>(double(" + code + "))";
  return std::string(ty_cpp(to)) + "(" + code + ")";
}

std::string gen_var(Gen *g, const Variable *v) {
  (void)g;
  // Array parameters already hold a pointer, while other arrays have their address taken, so
  // callers always get a pointer to the array. Non-string by-reference parameters are pointers,
  // dereferenced inside parentheses so that a following '.' or a leading '&' binds to the whole.
  if (v->is_array) return v->is_param ? v->cname : "&" + v->cname;
  if (v->is_param && !v->by_value && v->type.ty != Ty::Str) return "(*" + v->cname + ")";
  return v->cname;
}

static std::string element(Gen *g, const Expr *e) {
  const Variable *v = e->var;
  // Strings use basic_at_str; other types use basic_at<T>, with a TYPE's C++ name as T. Then come
  // the array pointer and each subscript in order, so A(i, j) becomes basic_at<T>(array, i, j).
  std::string code = v->type.ty == Ty::Str ? "basic_at_str(" : std::string("basic_at<") +
      (v->type.ty == Ty::Udt ? g->program->types[v->type.udt].cname : ty_cpp(v->type.ty)) + ">(";
  code += gen_var(g, v);
  for (const Expr *sub : e->args) code += ", " + gen_expr(g, sub);
  return code + ")";
}

static std::string binary(Gen *g, const Expr *e) {
  std::string a = gen_expr(g, e->args[0]), b = gen_expr(g, e->args[1]);
  const std::string &op = e->text;
  // The left operand's type chooses string handling, while the result type e->ty chooses the
  // arithmetic.
  Ty t = e->args[0]->ty;
  if (t == Ty::Str) {
    if (op == "+") return "rtstr_concat(" + a + ", " + b + ")";
    // Any operator not named here falls to rtstr_greater_equal. The runtime's answer is wrapped as
    // int16_t.
    const char *f = op == "=" ? "rtstr_equal" : op == "<>" ? "rtstr_not_equal" : op == "<" ? "rtstr_less" : op == ">" ? "rtstr_greater"
                    : op == "<=" ? "rtstr_less_equal" : "rtstr_greater_equal";
    return std::string("int16_t(") + f + "(" + a + ", " + b + "))";
  }
  // Numeric comparisons map = to == and <> to !=, and keep the others as written.
  if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
    std::string c = op == "=" ? "==" : op == "<>" ? "!=" : op;
    return "basic_truth(" + a + " " + c + " " + b + ")";
  }
  // The logical operators are bitwise in the result type. EQV is the complement of XOR, and IMP is
  // ~a | b, so 0 IMP x is all ones.
  std::string T = ty_cpp(e->ty);
  if (op == "AND") return T + "(" + a + " & " + b + ")";
  if (op == "OR") return T + "(" + a + " | " + b + ")";
  if (op == "XOR") return T + "(" + a + " ^ " + b + ")";
  if (op == "EQV") return T + "(~(" + a + " ^ " + b + "))";
  if (op == "IMP") return T + "(~" + a + " | " + b + ")";
  if (op == "\\") return "basic_idiv<" + T + ">(" + a + ", " + b + ")";
  if (op == "MOD") return "basic_mod<" + T + ">(" + a + ", " + b + ")";
  if (op == "/") return "basic_div<" + T + ">(" + a + ", " + b + ")";
  if (op == "^") return "basic_pow<" + T + ">(" + a + ", " + b + ")";
  // Any remaining operator other than + and - is treated as multiplication.
  const char *name = op == "+" ? "add" : op == "-" ? "sub" : "mul";
  if (ty_is_int(e->ty)) return std::string("basic_") + name + "<" + T + ">(" + a + ", " + b + ")";
  // Floating results are computed with the plain C++ operator, then passed through basic_real.
  return "basic_real<" + T + ">(" + T + "(" + a + " " + op + " " + b + "))";
}

// A builtin's template: $1.. arguments, $g1.. given flags, $m the mask of given ones.
static std::string builtin(Gen *g, const Expr *e) {
  if (is_mem_word(e->text)) return gen_mem_function(g, e);
  if (e->text == "LBOUND" || e->text == "UBOUND") {
    const Expr *d = e->args[1];
    // The second argument is the optional dimension. When it is absent, dimension 1 is passed with
    // the given flag false, and the last flag chooses the upper bound.
    return "basic_bound(" + gen_var(g, e->args[0]->var) + ", " + (d ? gen_expr(g, d) : "1") + ", " + (d ? "true" : "false") + ", " +
           (e->text == "UBOUND" ? "true" : "false") + ")";
  }
  // A name with no builtin entry gets an empty template.
  const Builtin *b = find_builtin(e->text);
  std::string cpp = b ? b->cpp : "";
  std::string out = gen_template(g, cpp, e->args);
  if (e->ty == Ty::Str) return out;
  // Non-string results are cast to the expression's C++ type, whatever the template itself yields.
  return std::string(ty_cpp(e->ty)) + "(" + out + ")";
}

// A runtime call written as a template: $1, $2 ... the arguments (0 when left out),
// $m the mask of those given, $g1, $g2 ... whether each was given.
std::string gen_template(Gen *g, const std::string &cpp, const std::vector<Expr *> &exprs) {
  std::vector<std::string> args;
  int mask = 0;
  // All arguments are generated once, left to right, before the template is scanned. A $n used
  // twice repeats the argument's text.
  for (size_t i = 0; i < exprs.size(); i++) {
    args.push_back(exprs[i] ? gen_expr(g, exprs[i]) : "0");
    // Bit i marks argument i+1, so giving arguments 1 and 3 of three makes the mask 1 | 4 = 5.
    if (exprs[i]) mask |= 1 << i;
  }
  std::string out;
  for (size_t i = 0; i < cpp.size(); i++) {
    if (cpp[i] != '$') {
      out += cpp[i];
      continue;
    }
    // Only one digit follows $ or $g. $2 picks index 1, and an index past the end gives "0" or
    // "false".
    char k = cpp[i + 1];
    if (k == 'm') {
      out += std::to_string(mask);
      i++;
    } else if (k == 'g') {
      size_t n = size_t(cpp[i + 2] - '1');
      out += n < exprs.size() && exprs[n] ? "true" : "false";
      i += 2;
    } else {
      size_t n = size_t(k - '1');
      out += n < args.size() ? args[n] : "0";
      i++;
    }
  }
  return out;
}

static bool is_lvalue(const Expr *e) {
  // A parenthesised expression never counts, so (x) is passed as a copy. Constants are excluded
  // too.
  return !e->parenthesised && ((e->kind == EX_VAR && e->var && !e->var->is_const) || e->kind == EX_ELEMENT || e->kind == EX_FIELD);
}

std::string gen_args(Gen *g, const Procedure *proc, const std::vector<Expr *> &args) {
  std::string out;
  // Arguments and parameters are walked together, stopping at the shorter list.
  for (size_t i = 0; i < args.size() && i < proc->params.size(); i++) {
    const Param &param = proc->params[i];
    const Expr *a = args[i];
    if (i) out += ", ";
    if (param.is_array) {
      out += gen_var(g, a->var);
      continue;
    }
    if (param.type.ty == Ty::Udt) {
      out += "&" + gen_expr(g, a);
      continue;
    }
    if (param.type.ty == Ty::Str) {
      // Fields are excluded because gen_expr wraps a string field in rtstr_wrap_fixed rather than
      // naming a string variable.
      bool by_ref = !param.by_value && is_lvalue(a) && !(a->kind == EX_FIELD);
      if (by_ref) out += gen_expr(g, a);
      else {
        out += "basic_arg_str(" + gen_expr(g, a) + ")";
        // Setting stmt_held makes finish add basic_drop_held and the scratch release to the
        // statement's tail.
        g->stmt_held = true;
      }
      continue;
    }
    if (param.by_value) {
      out += gen_expr(g, a);
    } else if (is_lvalue(a) && a->ty == param.type.ty) {
      out += "&" + gen_expr(g, a);
    } else {
      out += std::string("basic_arg<") + ty_cpp(param.type.ty) + ">(" + gen_expr(g, a) + ")";
      g->stmt_held = true;
    }
  }
  return out;
}

std::string gen_expr(Gen *g, const Expr *e) {
  // Any string-typed node marks the statement, so its string temporaries are released when it
  // ends.
  if (e->ty == Ty::Str) g->stmt_strings = true;
  switch (e->kind) {
    case EX_NUMBER: return e->text;
    case EX_STRING: return gen_string_literal(e->text);
    case EX_VAR:
      // The name =result with no variable stands for the local named result.
      if (e->text == "=result" && !e->var) return "result";
      return gen_var(g, e->var);
    case EX_ELEMENT: return element(g, e);
    case EX_FIELD: {
      std::string base = gen_expr(g, e->args[0]) + "." + c_name("", e->text);
      // A fixed-length string field is wrapped with its declared length.
      if (e->ty == Ty::Str) return "rtstr_wrap_fixed(" + base + ", " + std::to_string(e->fixed_length) + ", true)";
      return base;
    }
    case EX_UNARY: {
      const Expr *a = e->args[0];
      if (e->text == "(conv)") return gen_convert(gen_expr(g, a), a->ty, e->ty);
      std::string T = ty_cpp(e->ty);
      // NOT is the bitwise complement in the result type. Integer negation goes through basic_neg,
      // and floating negation is a plain minus.
      if (e->text == "NOT") return T + "(~" + gen_expr(g, a) + ")";
      if (ty_is_int(e->ty)) return "basic_neg<" + T + ">(" + gen_expr(g, a) + ")";
      return "(-" + gen_expr(g, a) + ")";
    }
    case EX_BINARY: return binary(g, e);
    case EX_BUILTIN: return builtin(g, e);
    case EX_CALL: return e->proc->cname + "(" + gen_args(g, e->proc, e->args) + ")";
  }
  // Any kind outside the switch becomes the literal 0.
  return "0";
}
