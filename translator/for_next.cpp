// FOR and NEXT of line-numbered programs: NEXT is a statement of its own, matched to its
// FOR at run time, and each FOR learns where to go when its loop never runs.
#include "translator/parser_private.h"

#include <algorithm>

// NEXT [v [, w ...]]: one statement per variable, as the old interpreters ran them.
bool parse_next(Parser *p, Block *out, const Token &start) {
  while (true) {
    Stmt *s = new_stmt(p, ST_NEXT, start);
    if (peek(p).kind == TOK_NAME && !is_name(p, "ELSE")) {
      s->target = parse_target(p);
      if (!s->target) return false;
      if (!ty_is_num(s->target->ty) || s->target->kind != EX_VAR) {
        error_at(p, s->target->pos, "NEXT needs a numeric variable");
        return false;
      }
    }
    out->push_back(s);
    if (!s->target || !accept_op(p, ",")) return true;
  }
}

struct Placed {
  Stmt *s;
  bool nested;  // inside an IF, SELECT or loop block: runs only on some paths
};

static void flatten(const Block &block, bool nested, std::vector<Placed> *out) {
  for (Stmt *s : block) {
    out->push_back({s, nested});
    for (const Block &b : s->blocks) flatten(b, true, out);
  }
}

// Follows the text after the FOR at `at` as if every statement ran in turn; the NEXT
// that would close the loop is its exit. With `all` false, statements in blocks are
// passed over, so `IF c THEN NEXT I` does not count when a plain NEXT I follows.
static bool find_exit(const std::vector<Placed> &flat, size_t at, bool all) {
  const Variable *var = flat[at].s->target->var;
  std::vector<const Variable *> inner;  // loops opened after this one
  for (size_t j = at + 1; j < flat.size(); j++) {
    Stmt *s = flat[j].s;
    if (flat[j].nested && !all) continue;
    if (s->kind == ST_FOR && s->target->var != var) inner.push_back(s->target->var);  // another FOR of var shares its NEXT
    if (s->kind != ST_NEXT) continue;
    const Variable *v = s->target ? s->target->var : nullptr;
    auto found = v ? std::find(inner.rbegin(), inner.rend(), v) : inner.rbegin();
    if (found != inner.rend()) {
      inner.erase(std::prev(found.base()), inner.end());
    } else if (!v || v == var) {
      s->skip_after.push_back(flat[at].s->id);
      return true;
    } else {
      s->skip_before.push_back(flat[at].s->id);  // an outer loop's NEXT closes this one too
      return true;
    }
  }
  return false;
}

void match_for_loops(Parser *p, ProcBody *body) {
  std::vector<Placed> flat;
  flatten(body->body, false, &flat);
  for (size_t i = 0; i < flat.size(); i++) {
    if (flat[i].s->kind != ST_FOR) continue;
    if (!find_exit(flat, i, false) && !find_exit(flat, i, true)) diag_error(p->diag, flat[i].s->pos, "FOR without NEXT");
  }
}
