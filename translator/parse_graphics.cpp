// Graphics statements: PSET, PRESET, LINE, CIRCLE, PAINT, DRAW, GET, PUT, VIEW and
// WINDOW, each parsed into one runtime call with the mask of what was written.
#include "translator/parser_private.h"

// Parses one expression, reports it if it is not numeric, and converts it to ty.
static Expr *number(Parser *p, Ty ty) {
  Expr *e = parse_expr(p);
  if (!ty_is_num(e->ty)) error_at(p, e->pos, "type mismatch: a number is needed");
  return convert_to(p, e, ty);
}

// An entry of a comma list that may be left empty: null when it is.
static Expr *optional(Parser *p, Ty ty) {
  // Lets entries be skipped, as in CIRCLE (x, y), r, , , 1. The null that results later becomes a
  // given flag of false in emit.
  if (is_op(p, ",") || at_statement_end(p)) return nullptr;
  return number(p, ty);
}

// [STEP] (x, y): the two coordinates as SINGLE, or DOUBLE for CIRCLE.
static bool point(Parser *p, std::vector<Expr *> *args, bool *step, Ty ty = Ty::Sng) {
  *step = accept_name(p, "STEP");
  if (!expect_op(p, "(")) return false;
  // On success exactly two entries are appended, x then y. Callers rely on this when they number
  // the later $ slots.
  args->push_back(number(p, ty));
  if (!expect_op(p, ",")) return false;
  args->push_back(number(p, ty));
  return expect_op(p, ")");
}

// Arguments become $1, $2 and so on in order. given[i] is true exactly when exprs[i] is non-null,
// so the optional slots of the template know what was written.
static void emit(Parser *p, Block *out, const Token &start, const std::string &cpp, std::vector<Expr *> args) {
  Stmt *s = new_stmt(p, ST_CALL_RUNTIME, start);
  s->name = cpp;
  s->exprs = std::move(args);
  for (Expr *e : s->exprs) s->given.push_back(e != nullptr);
  out->push_back(s);
}

static bool parse_pset(Parser *p, Block *out, const Token &start, bool reset) {
  std::vector<Expr *> args;
  bool step;
  if (!point(p, &args, &step)) return false;
  // The colour requires a comma after the point and cannot be left empty.
  Expr *colour = accept_op(p, ",") ? number(p, Ty::I64) : nullptr;
  args.push_back(colour);
  // The mask has bit 0 for STEP and bit 1 for a colour. PSET STEP(1, 2), 4 gives 3.
  int passed = (step ? 1 : 0) | (colour ? 2 : 0);
  emit(p, out, start, std::string(reset ? "gfx_preset" : "gfx_pset") + "($1, $2, uint32_t($3), " + std::to_string(passed) + ")", args);
  return true;
}

// LINE [[STEP](x1, y1)]-[STEP](x2, y2) [, [colour] [, [B | BF] [, style]]]
static bool parse_line(Parser *p, Block *out, const Token &start) {
  std::vector<Expr *> args;
  // first is false when the statement starts with -, as in LINE -(x2, y2). Two null placeholders
  // then keep the second point in slots $3 and $4.
  bool first_step = false, second_step = false, first = !is_op(p, "-");
  if (first && !point(p, &args, &first_step)) return false;
  if (!first) args = {nullptr, nullptr};
  if (!expect_op(p, "-") || !point(p, &args, &second_step)) return false;
  Expr *colour = nullptr, *style = nullptr;
  int kind = 0;
  if (accept_op(p, ",")) {
    colour = optional(p, Ty::I64);
    if (accept_op(p, ",")) {
      // BF is tried before B. kind is 0 for a plain line, 1 for B and 2 for BF; a style needs the
      // third comma.
      if (accept_name(p, "BF")) kind = 2;
      else if (accept_name(p, "B")) kind = 1;
      if (accept_op(p, ",")) style = number(p, Ty::I32);
    }
  }
  args.push_back(colour);
  args.push_back(style);
  // Mask bits: 1 when the first point is written, 2 for a second STEP, 4 for a first STEP, 8 for a
  // colour, 16 for a style. LINE (0, 0)-STEP(9, 9), 3, B gives 1 | 2 | 8 = 11.
  int passed = (first ? 1 : 0) | (second_step ? 2 : 0) | (first_step ? 4 : 0) | (colour ? 8 : 0) | (style ? 16 : 0);
  emit(p, out, start, "gfx_line($1, $2, $3, $4, uint32_t($5), " + std::to_string(kind) + ", $6, " + std::to_string(passed) + ")", args);
  return true;
}

// CIRCLE [STEP](x, y), radius [, [colour] [, [start] [, [end] [, aspect]]]]
static bool parse_circle(Parser *p, Block *out, const Token &start) {
  std::vector<Expr *> args;
  bool step;
  // The CIRCLE centre and radius are DOUBLE, not SINGLE like the other statements.
  if (!point(p, &args, &step, Ty::Dbl) || !expect_op(p, ",")) return false;
  args.push_back(number(p, Ty::Dbl));
  // The types of the four trailing entries: colour, start, end and aspect.
  const Ty kinds[] = {Ty::I64, Ty::Dbl, Ty::Dbl, Ty::Dbl};
  int passed = step ? 1 : 0;
  for (int i = 0; i < 4; i++) {
    // Each trailing entry needs its own comma, and a missing or empty one is null. Entry i sets
    // bit 2 << i, so colour is 2, start 4, end 8 and aspect 16. CIRCLE (5, 5), 3, , , , .5 gives
    // 16.
    Expr *e = accept_op(p, ",") ? optional(p, kinds[i]) : nullptr;
    if (e) passed |= 2 << i;
    args.push_back(e);
  }
  emit(p, out, start, "gfx_circle($1, $2, $3, uint32_t($4), $5, $6, $7, " + std::to_string(passed) + ")", args);
  return true;
}

// PAINT [STEP](x, y) [, [fill colour | tile$] [, [border] [, background$]]]
static bool parse_paint(Parser *p, Block *out, const Token &start) {
  std::vector<Expr *> args;
  bool step;
  if (!point(p, &args, &step)) return false;
  Expr *fill = nullptr, *border = nullptr, *background = nullptr;
  if (accept_op(p, ",")) {
    // fill is parsed without a type because it may be a colour number or a tile string. The choice
    // waits until the whole list has been read.
    if (!is_op(p, ",") && !at_statement_end(p)) fill = parse_expr(p);
    if (accept_op(p, ",")) {
      border = optional(p, Ty::I64);
      if (accept_op(p, ",")) background = parse_expr(p);
    }
  }
  if (background && background->ty != Ty::Str) error_at(p, background->pos, "PAINT's background must be a string");
  // Mask bits: 1 for STEP, 2 for fill, 4 for border, 8 for background. Both PAINT variants receive
  // this same mask.
  int passed = (step ? 1 : 0) | (fill ? 2 : 0) | (border ? 4 : 0) | (background ? 8 : 0);
  // With a tile string, args becomes x, y, tile, border, background. $5 is spliced in only when a
  // background was written; otherwise the text passes the literal nullptr.
  if (fill && fill->ty == Ty::Str) {
    args.insert(args.end(), {fill, border, background});
    emit(p, out, start, "gfx_paint_tiled($1, $2, $3, uint32_t($4), " + std::string(background ? "$5" : "nullptr") + ", " +
         std::to_string(passed) + ")", args);
    return true;
  }
  if (fill && !ty_is_num(fill->ty)) error_at(p, fill->pos, "type mismatch: PAINT needs a colour or a tile string");
  // A numeric fill is converted only here, once the string case has been ruled out.
  args.push_back(fill ? convert_to(p, fill, Ty::I64) : nullptr);
  args.push_back(border);
  // bit 3, a background without a tile, is error 5 at run time
  emit(p, out, start, "gfx_paint($1, $2, uint32_t($3), uint32_t($4), " + std::to_string(passed) + ")", args);
  return true;
}

// The array of GET and PUT: a numeric array, whole or from an element on; its C++ text.
static bool array_ref(Parser *p, std::string *cpp, std::vector<Expr *> *subscripts) {
  // Reads one name token and looks it up. Unknown names and string arrays are rejected, each with
  // its own message.
  const Token t = peek(p);
  if (t.kind != TOK_NAME) {
    error_at(p, t.pos, "expected an array");
    return false;
  }
  p->at++;
  Variable *v = find_variable(p, t.text, true, t.pos, false);
  if (!v || v->type.ty == Ty::Str) {
    error_at(p, t.pos, v ? "GET and PUT need a numeric array" : "array not defined: " + t.text);
    return false;
  }
  // The subscripts are optional. Both a() and a bare a give an empty list.
  if (accept_op(p, "(")) {
    if (!is_op(p, ")")) {
      do subscripts->push_back(number(p, Ty::I32));
      while (accept_op(p, ","));
    }
    if (!expect_op(p, ")")) return false;
  }
  // The count is checked only when subscripts were written and the array has a known number of
  // dimensions above zero.
  if (!subscripts->empty() && v->dims > 0 && size_t(v->dims) != subscripts->size()) {
    error_at(p, t.pos, "wrong number of dimensions: " + t.text + " has " + std::to_string(v->dims));
    return false;
  }
  *cpp = v->is_param ? v->cname : "&" + v->cname;
  return true;
}

// Builds the $ slots for the subscripts. For first = 6 and count = 2 it returns ", $6, $7".
static std::string subscript_list(size_t first, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; i++) text += ", $" + std::to_string(first + i);
  return text;
}

// GET [STEP](x1, y1)-[STEP](x2, y2), array[(index)] [, outside colour]
static bool parse_get(Parser *p, Block *out, const Token &start) {
  // The argument order is x1, y1, x2, y2, outside, then the subscripts. This is why the subscripts
  // start at $6.
  std::vector<Expr *> args, subscripts;
  bool first_step, second_step;
  std::string array;
  if (!point(p, &args, &first_step) || !expect_op(p, "-") || !point(p, &args, &second_step) || !expect_op(p, ",") ||
      !array_ref(p, &array, &subscripts))
    return false;
  Expr *outside = accept_op(p, ",") ? number(p, Ty::I64) : nullptr;
  args.push_back(outside);
  // Mask bits: 1 for the first STEP, 2 for the second STEP, 4 for an outside colour.
  int passed = (first_step ? 1 : 0) | (second_step ? 2 : 0) | (outside ? 4 : 0);
  args.insert(args.end(), subscripts.begin(), subscripts.end());
  emit(p, out, start, "basic_gfx_get(" + array + ", $1, $2, $3, $4, uint32_t($5), " + std::to_string(passed) +
       subscript_list(6, subscripts.size()) + ")", args);
  return true;
}

// PUT [STEP](x, y), array[(index)] [, [_CLIP] [PSET | PRESET | AND | OR | XOR] [, transparent]]
static bool parse_put(Parser *p, Block *out, const Token &start) {
  std::vector<Expr *> args, subscripts;
  bool step;
  std::string array;
  if (!point(p, &args, &step) || !expect_op(p, ",") || !array_ref(p, &array, &subscripts)) return false;
  // action is the index in the table below. XOR is 0, which is also the value when no word is
  // written; PSET is 1, PRESET 2, AND 3 and OR 4.
  int action = 0, passed = step ? 1 : 0;
  Expr *transparent = nullptr;
  if (accept_op(p, ",")) {
    // _CLIP is accepted only before the action word, and sets bit 1.
    if (accept_name(p, "_CLIP")) passed |= 2;
    static const char *const actions[] = {"XOR", "PSET", "PRESET", "AND", "OR"};
    for (int i = 0; i < 5; i++)
      if (accept_name(p, actions[i])) action = i;
    if (accept_op(p, ",")) transparent = number(p, Ty::I64);
  }
  if (transparent) passed |= 4;
  args.push_back(transparent);
  // The argument order is x, y, transparent, then the subscripts, which therefore start at $4.
  args.insert(args.end(), subscripts.begin(), subscripts.end());
  emit(p, out, start, "basic_gfx_put(" + array + ", $1, $2, " + std::to_string(action) + ", uint32_t($3), " + std::to_string(passed) +
       subscript_list(4, subscripts.size()) + ")", args);
  return true;
}

// VIEW [[SCREEN] (x1, y1)-(x2, y2) [, [fill] [, border]]]  and  WINDOW [[SCREEN] (x1, y1)-(x2, y2)]
static bool parse_view_window(Parser *p, Block *out, const Token &start, bool view) {
  std::vector<Expr *> args;
  // Bit 1 marks SCREEN and bit 0 marks coordinates. The STEP flags of both points land in one
  // variable and are not used.
  int passed = accept_name(p, "SCREEN") ? 2 : 0;
  bool step;
  if (!at_statement_end(p)) {
    if (!point(p, &args, &step) || !expect_op(p, "-") || !point(p, &args, &step)) return false;
    passed |= 1;
  } else {
    // With no coordinates, four null placeholders keep the slot numbers fixed for a bare VIEW or
    // WINDOW.
    args = {nullptr, nullptr, nullptr, nullptr};
  }
  if (!view) {
    emit(p, out, start, "gfx_window($1, $2, $3, $4, " + std::to_string(passed) + ")", args);
    return true;
  }
  Expr *fill = nullptr, *border = nullptr;
  // fill and border are read only after coordinates, and add bits 4 and 8. VIEW SCREEN (0, 0)-(99,
  // 99), , 15 gives 2 | 1 | 8 = 11.
  if ((passed & 1) && accept_op(p, ",")) {
    fill = optional(p, Ty::I64);
    if (accept_op(p, ",")) border = number(p, Ty::I64);
  }
  passed |= (fill ? 4 : 0) | (border ? 8 : 0);
  args.push_back(fill);
  args.push_back(border);
  emit(p, out, start, "gfx_view($1, $2, $3, $4, uint32_t($5), uint32_t($6), " + std::to_string(passed) + ")", args);
  return true;
}

bool is_graphics_statement(Parser *p, const std::string &word) {
  // This test is the exact opposite of the one parse_file_statement uses, so each GET or PUT goes
  // to only one parser.
  if (word == "GET" || word == "PUT") return is_op(p, "(") || is_name(p, "STEP");  // not GET # / PUT #
  static const char *const words[] = {"PSET", "PRESET", "LINE", "CIRCLE", "PAINT", "DRAW", "VIEW", "WINDOW"};
  for (const char *w : words)
    if (word == w) return true;
  return false;
}

bool parse_graphics_statement(Parser *p, Block *out, const Token &start, const std::string &word) {
  if (word == "PSET" || word == "PRESET") return parse_pset(p, out, start, word == "PRESET");
  if (word == "LINE") return parse_line(p, out, start);
  if (word == "CIRCLE") return parse_circle(p, out, start);
  if (word == "PAINT") return parse_paint(p, out, start);
  if (word == "GET") return parse_get(p, out, start);
  if (word == "PUT") return parse_put(p, out, start);
  if (word == "VIEW" || word == "WINDOW") return parse_view_window(p, out, start, word == "VIEW");
  // Any word not matched above is parsed as DRAW with a single string operand.
  Expr *commands = parse_expr(p);  // DRAW
  if (commands->ty != Ty::Str) error_at(p, commands->pos, "type mismatch: DRAW needs a string");
  emit(p, out, start, "gfx_draw($1)", {commands});
  return true;
}
