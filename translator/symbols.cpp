// Types and variables: suffixes, DEFtype ranges, AS clauses, scopes and C++ names.
#include "translator/parser_private.h"

#include <cctype>

// suffix_type takes the first entry that ends the name, so each longer suffix comes before its
// tail: "X~%%" matches U8 before "~%" or "%%" can, and "##" is tried before "#". Single's mangle
// is empty, so "X!" becomes a plain C++ name.
static const struct {
  const char *suffix;
  Ty ty;
  const char *mangle;
} suffixes[] = {
    {"~%%", Ty::U8, "_UB"}, {"~&&", Ty::U64, "_UQ"}, {"~%", Ty::U16, "_UI"}, {"~&", Ty::U32, "_UL"},
    {"##", Ty::Ext, "_E"},   {"%%", Ty::I8, "_B"},    {"&&", Ty::I64, "_Q"},  {"$", Ty::Str, "_S"},
    {"%", Ty::I16, "_I"},    {"&", Ty::I32, "_L"},    {"!", Ty::Sng, ""},     {"#", Ty::Dbl, "_D"},
};

// The C++ spelling a type takes in generated code; user types and no type give "void".
const char *ty_cpp(Ty t) {
  switch (t) {
    case Ty::I8: return "int8_t";
    case Ty::U8: return "uint8_t";
    case Ty::I16: return "int16_t";
    case Ty::U16: return "uint16_t";
    case Ty::I32: return "int32_t";
    case Ty::U32: return "uint32_t";
    case Ty::I64: return "int64_t";
    case Ty::U64: return "uint64_t";
    case Ty::Sng: return "float";
    case Ty::Dbl: return "double";
    case Ty::Ext: return "long_double";  // one word, for casts
    case Ty::Str: return "RtString *";
    default: return "void";
  }
}

// The first table entry with the type gives its suffix; user types and no type have none and give
// "".
const char *ty_suffix(Ty t) {
  for (const auto &s : suffixes)
    if (s.ty == t) return s.suffix;
  return "";
}

// The listing's own words for each type, with descriptive text for user types and no value.
const char *ty_name(Ty t) {
  switch (t) {
    case Ty::I8: return "_BYTE";
    case Ty::U8: return "_UNSIGNED _BYTE";
    case Ty::I16: return "INTEGER";
    case Ty::U16: return "_UNSIGNED INTEGER";
    case Ty::I32: return "LONG";
    case Ty::U32: return "_UNSIGNED LONG";
    case Ty::I64: return "_INTEGER64";
    case Ty::U64: return "_UNSIGNED _INTEGER64";
    case Ty::Sng: return "SINGLE";
    case Ty::Dbl: return "DOUBLE";
    case Ty::Ext: return "_FLOAT";
    case Ty::Str: return "STRING";
    case Ty::Udt: return "user type";
    default: return "no value";
  }
}

int ty_bits(Ty t) {
  switch (t) {
    case Ty::I8: case Ty::U8: return 8;
    case Ty::I16: case Ty::U16: return 16;
    case Ty::I32: case Ty::U32: case Ty::Sng: return 32;
    case Ty::I64: case Ty::U64: case Ty::Dbl: return 64;
    case Ty::Ext: return 256;
    default: return 0;
  }
}

Ty suffix_type(const std::string &name, std::string *base) {
  for (const auto &s : suffixes) {
    size_t n = std::char_traits<char>::length(s.suffix);
    // The name must be longer than the suffix, so "$" alone has no type; "COUNT%" gives I16 with
    // base "COUNT".
    if (name.size() > n && name.compare(name.size() - n, n, s.suffix) == 0) {
      if (base) *base = name.substr(0, name.size() - n);
      return s.ty;
    }
  }
  if (base) *base = name;
  return Ty::None;
}

Ty default_type(Parser *p, const std::string &name) {
  int c = std::toupper(static_cast<unsigned char>(name[0]));
  // The DEFtype table is indexed by the upper-cased first letter; a name that does not start with
  // a letter is single.
  return c >= 'A' && c <= 'Z' ? p->def_types[c - 'A'] : Ty::Sng;
}

// For example, prefix "v_" and key "Rec.X$" give "v_rec__x_S"; the key "P@3" has no suffix before
// '@' and gives "v_p_T".
std::string c_name(const std::string &prefix, const std::string &key) {
  std::string base;
  Ty t = suffix_type(key.substr(0, key.find('@')), &base);
  std::string out = prefix;
  for (char c : base) {
    if (c == '.') out += "__";
    else out += char(std::tolower(static_cast<unsigned char>(c)));
  }
  for (const auto &s : suffixes)
    if (s.ty == t) out += s.mangle;
  if (key.find('@') != std::string::npos) out += "_T";  // a user-type variable
  return out;
}

// The key of a name: upper-case base and the suffix of its type.
static std::string key_of(Parser *p, const std::string &name, Ty *ty) {
  std::string base;
  Ty t = suffix_type(name, &base);
  // A suffixed name is its own key and sets *ty.
  if (t != Ty::None) {
    *ty = t;
    return name;
  }
  // An AS declaration decides the key of a plain name: a procedure's own first, then the main
  // level's; *ty stays untouched there, so the caller still sees None.
  auto found = p->local_declared_as.find(base);
  if (p->body->proc && found != p->local_declared_as.end()) return found->second;
  found = p->declared_as.find(base);
  if (found != p->declared_as.end()) return found->second;
  *ty = default_type(p, base);
  return base + ty_suffix(*ty);
}

static Variable *new_variable(Parser *p, const std::string &key, const VarType &type, bool array) {
  Variable *v = pool_new<Variable>();
  v->key = key;
  v->type = type;
  v->is_array = array;
  v->is_global = p->body->proc == nullptr;
  v->cname = c_name(array ? "a_" : "v_", key);
  if (v->is_global) p->program->globals.push_back(v);
  else p->body->locals.push_back(v);
  (v->is_global ? (array ? p->global_arrays : p->globals) : (array ? p->local_arrays : p->locals))[key] = v;
  return v;
}

Variable *find_variable(Parser *p, const std::string &name, bool array, Pos pos, bool create) {
  Ty ty = Ty::None;
  std::string key = key_of(p, name, &ty);
  auto &local_map = array ? p->local_arrays : p->locals;
  auto &global_map = array ? p->global_arrays : p->globals;
  // Within a procedure its own names come first; a global is seen there only if it is a constant
  // or its key is in shared, with "()" before an array's key.
  if (p->body->proc) {
    auto found = local_map.find(key);
    if (found != local_map.end()) return found->second;
  }
  auto found = global_map.find(key);
  if (found != global_map.end() &&
      (!p->body->proc || found->second->is_const || p->shared.count((array ? "()" : "") + key)))
    return found->second;
  if (!create) return nullptr;
  if (ty == Ty::None) {  // a DIM ... AS name seen only at the other level
    // The key came from the other level's AS declaration and is not shared, so a new local takes
    // the default type instead: "N&" declared in the main program becomes "N!" in a procedure when
    // N is single by default.
    std::string base;
    suffix_type(key, &base);
    ty = default_type(p, base);
    key = base + ty_suffix(ty);
  }
  (void)pos;
  VarType type;
  type.ty = ty;
  return new_variable(p, key, type, array);
}

Variable *declare_variable(Parser *p, const std::string &name, const VarType &type, bool array, bool shared,
                           bool explicit_type, Pos pos) {
  std::string base;
  Ty suffix = suffix_type(name, &base);
  // A suffix together with an AS clause is reported, and the name then goes through the ordinary
  // lookup.
  if (explicit_type && suffix != Ty::None) {
    error_at(p, pos, "a name with a type suffix cannot have an AS clause");
    return find_variable(p, name, array, pos);
  }
  std::string key;
  VarType vt = type;
  if (explicit_type) {
    // A user type keys as base@index and any other type as base plus its suffix, e.g. "N&" for N
    // AS LONG; the current level then keys plain N the same way.
    key = base + (type.ty == Ty::Udt ? "@" + std::to_string(type.udt) : std::string(ty_suffix(type.ty)));
    (p->body->proc ? p->local_declared_as : p->declared_as)[base] = key;
  } else {
    Ty t = Ty::None;
    key = key_of(p, name, &t);
    // None here means an AS declaration already gave the key, so the plain lookup finds or creates
    // it.
    if (t == Ty::None) return find_variable(p, name, array, pos);
    vt.ty = t;
  }
  auto &map = p->body->proc ? (array ? p->local_arrays : p->locals) : (array ? p->global_arrays : p->globals);
  auto found = map.find(key);
  Variable *v = found != map.end() ? found->second : new_variable(p, key, vt, array);
  // Redeclaring a key with another fixed length or user type is reported, but the existing
  // variable is still returned.
  if (found != map.end() && (v->type.fixed_length != vt.fixed_length || v->type.udt != vt.udt))
    error_at(p, pos, "duplicate definition of " + name);
  if (shared) p->shared.insert((array ? "()" : "") + key);
  return v;
}

bool parse_as_type(Parser *p, VarType *type) {
  const Token &t = peek(p);
  if (t.kind != TOK_NAME) {
    error_at(p, t.pos, "expected a type name");
    return false;
  }
  std::string word = t.text;
  p->at++;
  *type = VarType{};
  // A word that mem_type_word accepts settles the type right here.
  if (mem_type_word(p, word, type)) return true;
  bool is_unsigned = false;
  if (word == "_UNSIGNED") {
    is_unsigned = true;
    if (peek(p).kind != TOK_NAME) {
      // The type is U64 even on this failure, so the caller still has a value.
      type->ty = Ty::U64;  // _UNSIGNED alone is not a type in this dialect
      error_at(p, peek(p).pos, "expected _BYTE, INTEGER, LONG or _INTEGER64 after _UNSIGNED");
      return false;
    }
    word = peek(p).text;
    p->at++;
  }
  static const struct {
    const char *name;
    Ty ty, unsigned_ty;
  } names[] = {
      {"INTEGER", Ty::I16, Ty::U16}, {"LONG", Ty::I32, Ty::U32},       {"SINGLE", Ty::Sng, Ty::None},
      {"DOUBLE", Ty::Dbl, Ty::None}, {"STRING", Ty::Str, Ty::None},    {"_INTEGER64", Ty::I64, Ty::U64},
      {"_FLOAT", Ty::Ext, Ty::None}, {"_BYTE", Ty::I8, Ty::U8},
  };
  for (const auto &n : names) {
    if (word != n.name) continue;
    type->ty = is_unsigned ? n.unsigned_ty : n.ty;
    // Types with no unsigned form are reported but keep their signed type.
    if (type->ty == Ty::None) {
      error_at(p, p->tokens[p->at - 1].pos, word + " cannot be _UNSIGNED");
      type->ty = n.ty;
      return false;
    }
    if (type->ty == Ty::Str && accept_op(p, "*")) {
      const Token &len = peek(p);
      // The length is read as decimal; a token that is not a number gives 0 and fails the range
      // check, as STRING * 0 does.
      long n_len = len.kind == TOK_NUMBER ? std::strtol(len.text.c_str(), nullptr, 10) : 0;
      if (len.kind != TOK_NUMBER || n_len < 1 || n_len > 32767) {
        error_at(p, len.pos, "expected a length from 1 to 32767 after STRING *");
        return false;
      }
      p->at++;
      type->fixed_length = int(n_len);
    }
    return true;
  }
  // User types are matched by name, and udt records the index of the match.
  for (size_t i = 0; i < p->program->types.size(); i++) {
    if (p->program->types[i].name == word) {
      type->ty = Ty::Udt;
      type->udt = int(i);
      return true;
    }
  }
  // The error points at the type word's token, just consumed.
  error_at(p, p->tokens[p->at - 1].pos, "unknown type " + word);
  return false;
}
