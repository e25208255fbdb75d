// The parser's working state, shared by its files: token cursor, scopes and the
// builtin tables that the checks and the generator both read.
#pragma once

#include "translator/basic.h"

#include <set>

struct Parser {
  const SourceFile *file = nullptr;
  Diagnostics *diag = nullptr;
  Program *program = nullptr;
  std::vector<Token> tokens;
  size_t at = 0;
  ProcBody *body = nullptr;            // the body being parsed
  std::map<std::string, Variable *> globals, global_arrays;
  std::map<std::string, Variable *> locals, local_arrays;
  std::map<std::string, std::string> declared_as;  // base name -> key of a DIM ... AS variable
  std::map<std::string, std::string> local_declared_as;
  std::set<std::string> shared;        // keys of DIM SHARED / SHARED variables
  Ty def_types[26];                    // DEFINT ... ranges; SINGLE by default
  int option_base = 0;
  int current_line = 0;                // line the statements get
  std::vector<Stmt *> loops;           // open FOR / DO / WHILE, innermost last
  bool next_continues = false;         // NEXT a, b: the outer FOR takes the rest
  std::set<std::string> labels;        // defined labels of the whole program
  struct LabelUse {
    std::string label;
    Pos pos;
    int body;       // the body that jumps; -1 for RESTORE, which jumps nowhere
    bool module;    // ON ERROR and trap labels must be at module level
  };
  std::vector<LabelUse> label_uses;
  std::map<std::string, int> label_body;
  size_t statement_start = 0;          // offset of the statement's first byte
  bool failed_statement = false;
  int depth = 0;                       // nesting of expressions and blocks, limited
};
constexpr int PARSE_DEPTH_LIMIT = 200;

// Token cursor.
const Token &peek(Parser *p, size_t ahead = 0);
bool is_name(Parser *p, const char *word, size_t ahead = 0);
bool is_op(Parser *p, const char *op, size_t ahead = 0);
bool accept_name(Parser *p, const char *word);
bool accept_op(Parser *p, const char *op);
bool expect_name(Parser *p, const char *word);
bool expect_op(Parser *p, const char *op);
bool at_statement_end(Parser *p);  // ':' newline remark ELSE end
void error_at(Parser *p, Pos pos, const std::string &message);

// Expressions.
Expr *parse_expr(Parser *p);
Expr *parse_target(Parser *p);
Expr *parse_argument(Parser *p);  // an expression, or name() for a whole array  // a variable, element or field that can receive a value
Expr *convert_to(Parser *p, Expr *e, Ty ty);  // numeric conversions; errors for strings
Expr *make_number(Ty ty, const std::string &text, Pos pos);
Expr *number_literal(Parser *p, const Token &t);
bool convert_literal(Expr *e, Ty ty);  // false: the conversion happens at run time
bool is_reserved(const std::string &word);
bool is_builtin_function(const std::string &word);

// Symbols.
Ty default_type(Parser *p, const std::string &name);
Ty suffix_type(const std::string &name, std::string *base);
Variable *find_variable(Parser *p, const std::string &name, bool array, Pos pos, bool create = true);
Variable *declare_variable(Parser *p, const std::string &name, const VarType &type, bool array, bool shared,
                           bool explicit_type, Pos pos);
bool parse_as_type(Parser *p, VarType *type);
std::string c_name(const std::string &prefix, const std::string &key);

// Statements.
Stmt *new_stmt(Parser *p, StmtKind kind, const Token &start);
// A statement that is one runtime call written as a template ($1.. the arguments).
Stmt *call_template(Parser *p, Block *out, const Token &start, const std::string &cpp, std::vector<Expr *> args);
std::string parse_label_ref(Parser *p);
bool parse_control_statement(Parser *p, Block *out, const Token &start, const std::string &word);
void match_arguments(Parser *p, Procedure *proc, std::vector<Expr *> &args, Pos pos);
bool parse_statement(Parser *p, Block *out);
// The operating-system statements: 1 parsed, -1 refused, 0 not one of them.
int parse_os_statement(Parser *p, Block *out, const Token &start, const std::string &word);
void parse_declaration_statement(Parser *p, Stmt *s, const std::string &word);
Block parse_block(Parser *p, const std::set<std::string> &stop);
void prescan_procedures(Parser *p);
void parse_procedure(Parser *p, Block *out, bool is_function);
void parse_def_fn(Parser *p, Block *out);
bool parse_next(Parser *p, Block *out, const Token &start);
bool parse_machine_call(Parser *p, Block *out, const Token &start);  // after CALL: ABSOLUTE, INTERRUPT(X)
void match_for_loops(Parser *p, ProcBody *body);  // "FOR without NEXT" and each FOR's exit

// Graphics statements (parse_graphics.cpp).
bool is_graphics_statement(Parser *p, const std::string &word);
bool parse_graphics_statement(Parser *p, Block *out, const Token &start, const std::string &word);

// Builtin functions and runtime statements: name, arguments and the C++ template.
struct Builtin {
  const char *name;
  Ty result;           // Ty::None: the argument's own type
  const char *args;    // per argument: n int32, d double, x any number, s string
  int required;        // arguments that must be written
  const char *cpp;     // $1.. arguments, $g1.. given flags, $m mask of given arguments
};
const Builtin *find_builtin(const std::string &name);

// Memory blocks (parse_memblocks.cpp): the _MEM and _OFFSET types, the block functions
// and the _MEMFREE, _MEMGET, _MEMPUT, _MEMFILL and _MEMCOPY statements.
bool is_mem_word(const std::string &word);
bool mem_type_word(Parser *p, const std::string &word, VarType *type);
Expr *mem_function(Parser *p, const Token &name);
bool mem_statement(Parser *p, Block *out, const Token &start, const std::string &word);
const Builtin *find_runtime_statement(const std::string &name);
bool is_later_statement(const std::string &name);
// A runtime statement whose C++ is the template with the arguments' code for $1...
Stmt *call_template(Parser *p, Block *out, const Token &start, const std::string &cpp, std::vector<Expr *> args);
// 1 a file statement parsed, -1 one that failed, 0 not a file statement.
int parse_file_statement(Parser *p, Block *out, const Token &start, const std::string &word);

// File-system commands, memory images and INPUT$ (parse_files_commands.cpp).
bool is_files_command(const std::string &word);
bool parse_files_command(Parser *p, Block *out, const Token &start, const std::string &word);
Expr *parse_input_chars(Parser *p, Pos pos);
