// File statements to C++: the file number is taken once, then one runtime call per
// item, all in the statement's RT_STMT.
#include "translator/generate_private.h"
#include "translator/parser_private.h"

static const char *truth(bool b) { return b ? "true" : "false"; }

// "offset, size" pairs of a TYPE's elements in order, nested TYPEs flattened: GET and
// PUT move records without the padding C++ puts between elements.
static void layout(Gen *g, int udt, const std::string &base, std::string *out) {
  // The base collects "offsetof(Outer, inner) + " prefixes through nested TYPEs. A field x of
  // inner therefore gives "offsetof(Outer, inner) + offsetof(Inner, x), sizeof(Inner::x)". Only
  // the first pair has no leading comma.
  const TypeInfo &type = g->program->types[size_t(udt)];
  for (const UdtField &f : type.fields) {
    std::string offset = base + "offsetof(" + type.cname + ", " + c_name("", f.name) + ")";
    if (f.type.ty == Ty::Udt) {
      layout(g, f.type.udt, offset + " + ", out);
      continue;
    }
    *out += (out->empty() ? "" : ", ") + offset + ", sizeof(" + type.cname + "::" + c_name("", f.name) + ")";
  }
}

static std::string get_put(Gen *g, const Stmt *s) {
  bool put = s->name == "PUT";
  // The head is the file number, then the record number or 0, then whether a record number was
  // given.
  std::string head = "fn, " + (s->exprs[1] ? gen_expr(g, s->exprs[1]) : std::string("0")) + ", " + truth(s->exprs[1]);
  const Expr *v = s->exprs[2];
  // With no variable, only the record position is read or written.
  if (!v) return std::string(put ? "file_put_record(" : "file_get_record(") + head + ")";
  std::string value = gen_expr(g, v);
  if (v->ty == Ty::Str) return std::string(put ? "file_put_string(" : "file_get_string(") + head + ", " + value + ")";
  if (v->ty == Ty::Udt) {
    std::string pairs;
    layout(g, v->udt, "", &pairs);
    // A TYPE variable is moved by its address plus the flattened offset and size pairs. The last
    // flag tells PUT from GET.
    return "basic_file_record(" + head + ", &(" + value + "), {" + pairs + "}, " + truth(put) + ")";
  }
  if (put) return "basic_file_put_value(" + head + ", " + value + ")";
  // GET into any other variable reads sizeof(variable) bytes straight into its storage.
  return "file_get_block(" + head + ", &(" + value + "), sizeof(" + value + "))";
}

static std::string print_items(Gen *g, const Stmt *s) {
  std::string body;
  // Each piece starts with "; " because the body is appended after the fn declaration.
  auto add = [&](const std::string &code) { body += "; " + code; };
  bool write = s->name == "WRITE";
  // A trailing ';' or ',' leaves the line open, since its separator is not 0.
  bool line_end = s->items.empty() || s->items.back().separator == 0;
  if (s->using_format) {
    add("BasicUsing u; basic_using_begin(&u, " + gen_expr(g, s->using_format) + ")");
    for (const PrintItem &item : s->items)
      if (item.value) add("basic_using(&u, " + gen_expr(g, item.value) + ")");
    add(std::string("basic_file_using_end(&u, fn, ") + truth(line_end) + ")");
    return body;
  }
  // With no items, a bare newline is printed.
  if (s->items.empty()) add("file_print(fn, null_string, false, false, true)");
  for (size_t i = 0; i < s->items.size(); i++) {
    const PrintItem &item = s->items[i];
    bool last = i + 1 == s->items.size();
    if (write) {
      // WRITE passes strings with true and numbers turned into text with false. The last flag
      // marks the final item.
      if (item.value) add("basic_file_write(fn, " + (item.value->ty == Ty::Str ? gen_expr(g, item.value) + ", true" : "basic_str(" + gen_expr(g, item.value) + "), false") + ", " + truth(last) + ")");
      continue;
    }
    std::string text = "null_string";
    bool number = false;
    if (item.tab_kind) text = std::string(item.tab_kind == 1 ? "basic_file_tab(fn, " : "basic_file_spc(fn, ") + gen_expr(g, item.value) + ")";
    else if (item.value && item.value->ty == Ty::Str) text = gen_expr(g, item.value);
    else if (item.value) text = "basic_str(" + gen_expr(g, item.value) + ")", number = true;
    // A newline is requested only on the last item, and only when the statement has no trailing
    // separator. A comma separator is passed as its own flag.
    add("file_print(fn, " + text + ", " + truth(number) + ", " + truth(item.separator == ',') + ", " + truth(last && line_end) + ")");
  }
  return body;
}

// The type word of a numeric INPUT # target: kind bits and the size in bits.
static std::string number_type(Ty t) {
  // Floating types set 0x20000000 and unsigned types 0x10000000, ORed with the size in bits. A
  // 32-bit float gives 0x20000000 | 32 = 536870944u.
  uint32_t kind = ty_is_float(t) ? 0x20000000u : ty_is_unsigned(t) ? 0x10000000u : 0u;
  return std::to_string(kind | uint32_t(ty_bits(t))) + "u";
}

void gen_file_statement(Gen *g, const Stmt *s) {
  // The flags are reset before any expression is generated, so this statement's temporaries are
  // the ones released.
  gen_begin(g);
  // CLOSE with no numbers closes everything, through file number 0 with the flag false.
  if (s->name == "CLOSE" && s->exprs.empty()) return gen_stmt(g, s, "file_close(0, false)");
  // The first expression is evaluated once into fn, inside a braced block, and every call uses
  // that fn.
  std::string body = "{ const int32_t fn = " + gen_expr(g, s->exprs[0]);
  if (s->name == "CLOSE") {
    body += "; file_close(fn, true)";
    // Each further number is closed by its own call.
    for (size_t i = 1; i < s->exprs.size(); i++) body += "; file_close(" + gen_expr(g, s->exprs[i]) + ", true)";
  } else if (s->name == "GET" || s->name == "PUT") {
    body += "; " + get_put(g, s);
  } else if (s->name == "PRINT" || s->name == "WRITE") {
    body += print_items(g, s);
  } else if (s->name == "LINE INPUT") {
    body += "; file_line_input(fn, " + gen_expr(g, s->exprs[1]) + ")";
  } else if (s->name == "INPUT") {
    for (size_t i = 1; i < s->exprs.size(); i++) {
      const Expr *t = s->exprs[i];
      if (t->ty == Ty::Str) body += "; file_input_string(fn, " + gen_expr(g, t) + ")";
      else body += "; file_input_number(fn, &(" + gen_expr(g, t) + "), " + number_type(t->ty) + ")";
    }
  } else if (s->name == "FIELD") {
    body += "; file_field_begin(fn)";
    // The expressions come in pairs after the file number: the second of each pair is passed
    // first. A lone trailing expression is skipped.
    for (size_t i = 1; i + 1 < s->exprs.size(); i += 2)
      body += "; file_field(" + gen_expr(g, s->exprs[i + 1]) + ", " + gen_expr(g, s->exprs[i]) + ")";
  }
  gen_stmt(g, s, body + "; }");
}
