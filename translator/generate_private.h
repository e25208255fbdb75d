// The generator's working state, shared by its files.
#pragma once

#include "translator/basic.h"

#include <map>
#include <set>

struct Gen {
  const Program *program = nullptr;
  const SourceFile *file = nullptr;
  const ProcBody *body = nullptr;
  std::string out;                 // the function being written
  std::string decls;               // its helper variables, written above it
  int indent = 1;
  bool in_main = false;
  bool stmt_strings = false;       // the statement made string temporaries
  bool stmt_held = false;          // the statement copied arguments
  std::vector<int> sites;          // GOSUB return sites of this function
  std::vector<int> for_ids;        // its FORs whose NEXT is found at run time
  int next_site = 1;
  std::set<std::string> used_labels;
  std::map<std::string, int> handler_ids, trap_ids;
};

std::string gen_expr(Gen *g, const Expr *e);
std::string gen_var(Gen *g, const Variable *v);
std::string gen_template(Gen *g, const std::string &cpp, const std::vector<Expr *> &exprs);
std::string gen_convert(const std::string &code, Ty from, Ty to);
std::string gen_string_literal(const std::string &bytes);
std::string gen_label(const std::string &label);
void gen_block(Gen *g, const Block &block);
void gen_line(Gen *g, const std::string &code, const std::string &comment = "");
std::string for_dispatch(const Gen *g);
// One BASIC statement: gen_begin before its expressions, gen_stmt with its code.
void gen_begin(Gen *g);
void gen_stmt(Gen *g, const Stmt *s, const std::string &body);
void gen_file_statement(Gen *g, const Stmt *s);
std::string gen_mem_function(Gen *g, const Expr *e);  // generate_memblocks.cpp
std::string gen_args(Gen *g, const Procedure *proc, const std::vector<Expr *> &args);
