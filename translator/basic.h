// The BASIC translator's records: source positions, tokens, types, symbols and the
// syntax tree shared by the lexer, the parser with its checks, and the generator.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Every record of a translation lives in this pool until pool_clear(), so that a
// process may translate many programs (the fuzzer does).
extern std::vector<std::shared_ptr<void>> node_pool;
template <class T, class... A>
T *pool_new(A &&...args) {
  auto made = std::make_shared<T>(std::forward<A>(args)...);
  node_pool.push_back(made);
  return made.get();
}
inline void pool_clear() { node_pool.clear(); }

// ---- Diagnostics --------------------------------------------------------------------
struct Pos {
  int line = 0;    // 1-based line of the file
  int column = 0;  // 1-based column
};

struct SourceFile {
  std::string name;
  std::string text;
  std::vector<size_t> line_starts;  // offset of each line's first byte
};

struct Diagnostics {
  const SourceFile *file = nullptr;
  std::vector<std::string> messages;  // "file:line:column: message" with line and caret
};
void diag_error(Diagnostics *d, Pos pos, const std::string &message);
std::string diag_source_line(const SourceFile &file, int line);

// ---- Tokens ---------------------------------------------------------------------------
enum TokenKind : uint8_t {
  TOK_END,      // end of the file
  TOK_NEWLINE,  // end of a line
  TOK_NUMBER,   // text holds the literal as written
  TOK_STRING,   // text holds the bytes between the quotes
  TOK_NAME,     // keyword or identifier, upper case, with its type suffix
  TOK_OP,       // operators and punctuation: + - * / \ ^ = < > <= >= <> ( ) , ; : . #
  TOK_REMARK,   // ' or REM up to the end of the line; text holds it
};

struct Token {
  TokenKind kind = TOK_END;
  std::string text;
  Pos pos;
  bool line_start = false;  // first token of its line (line numbers and labels)
};

std::vector<Token> lex_source(const SourceFile &file, Diagnostics *d);

// ---- Types ----------------------------------------------------------------------------
enum class Ty : uint8_t { None, I8, U8, I16, U16, I32, U32, I64, U64, Sng, Dbl, Ext, Str, Udt };

inline bool ty_is_int(Ty t) { return t >= Ty::I8 && t <= Ty::U64; }
inline bool ty_is_float(Ty t) { return t == Ty::Sng || t == Ty::Dbl || t == Ty::Ext; }
inline bool ty_is_num(Ty t) { return ty_is_int(t) || ty_is_float(t); }
inline bool ty_is_unsigned(Ty t) { return t == Ty::U8 || t == Ty::U16 || t == Ty::U32 || t == Ty::U64; }
const char *ty_cpp(Ty t);      // the C++ type of a value
const char *ty_suffix(Ty t);   // the BASIC type suffix
const char *ty_name(Ty t);     // the BASIC type name in messages
int ty_bits(Ty t);

// ---- Symbols --------------------------------------------------------------------------
struct TypeInfo;

struct VarType {
  Ty ty = Ty::Sng;
  int fixed_length = 0;  // STRING * n
  int udt = -1;          // user type index
};

struct Variable {
  std::string key;    // upper-case name with its type suffix
  std::string cname;  // name in the C++ text
  VarType type;
  bool is_array = false;
  int dims = 0;              // array dimensions, 0 before known
  bool is_global = false;    // module level
  bool is_param = false;
  bool by_value = false;     // a BYVAL or DEF FN parameter: a copy, not a pointer
  bool is_const = false;
  bool is_static = false;    // STATIC local: kept between calls
  bool implicit_array = false;
  int implicit_lower = 0;    // OPTION BASE when the array was first used
  struct Expr *const_value = nullptr;
};

struct UdtField {
  std::string name;
  VarType type;
  std::string member;  // the C++ member's key when it differs from the name
};
struct TypeInfo {
  std::string name, cname;
  bool predefined = false;  // a runtime record (_MEM): no struct is written for it
  std::vector<UdtField> fields;
};

struct Param {
  std::string name;
  VarType type;
  bool is_array = false;
  bool by_value = false;
};

struct Procedure {
  std::string name;   // upper case with suffix for FUNCTIONs
  std::string cname;
  bool is_function = false;
  bool is_def_fn = false;
  bool defined = false;
  bool is_static = false;
  Ty result = Ty::None;
  std::vector<Param> params;
  Pos pos;
};

// ---- Expressions -----------------------------------------------------------------------
enum ExprKind : uint8_t {
  EX_NUMBER, EX_STRING, EX_VAR, EX_ELEMENT, EX_FIELD, EX_UNARY, EX_BINARY, EX_BUILTIN, EX_CALL,
};

struct Expr {
  ExprKind kind = EX_NUMBER;
  Ty ty = Ty::None;
  Pos pos;
  std::string text;            // literal, operator, builtin name or field name
  Variable *var = nullptr;     // EX_VAR, EX_ELEMENT
  Procedure *proc = nullptr;   // EX_CALL
  int udt = -1;                // type of a user-type value
  int fixed_length = 0;        // fixed-length string value (variable or field)
  std::vector<Expr *> args;    // operands, subscripts, arguments
  std::vector<bool> given;     // builtins: which optional arguments were written
  bool parenthesised = false;  // (x) passes a copy, not the variable
};

// ---- Statements ------------------------------------------------------------------------
enum StmtKind : uint8_t {
  ST_NOP, ST_LABEL, ST_ASSIGN, ST_PRINT, ST_IF, ST_FOR, ST_WHILE, ST_DO, ST_SELECT, ST_GOTO,
  ST_GOSUB, ST_RETURN, ST_ON_GOTO, ST_END, ST_STOP, ST_CALL, ST_CALL_RUNTIME, ST_DIM, ST_REDIM,
  ST_ERASE, ST_EXIT, ST_ON_ERROR, ST_RESUME, ST_READ, ST_RESTORE, ST_SWAP, ST_INPUT, ST_MID,
  ST_ON_KEY, ST_ON_TIMER, ST_TRAP_SWITCH, ST_RANDOMIZE, ST_FUNC_RESULT, ST_NEXT,
  ST_FILE,  // file statements: name says which
};

struct PrintItem {
  Expr *value = nullptr;  // null for a separator-only item
  char separator = 0;     // ';', ',' or 0 after the last item
  int tab_kind = 0;       // 1 TAB(n), 2 SPC(n)
};

struct CaseTest {
  int kind = 0;  // 0 value, 1 range a TO b, 2 IS op value
  std::string op;
  Expr *a = nullptr, *b = nullptr;
};

struct Stmt;
using Block = std::vector<Stmt *>;

struct DimItem {
  Variable *var = nullptr;
  std::vector<Expr *> lower, upper;  // per dimension; lower null for the default base
};

struct Stmt {
  StmtKind kind = ST_NOP;
  Pos pos;
  int line = 0;                 // the line the epilogue and the error dialog see
  std::string source;           // the BASIC text, for the comment beside the C++
  std::string name;             // label, runtime statement, EXIT kind ...
  Expr *target = nullptr;       // assignment, FOR variable, SELECT value, MID$ target
  std::vector<Expr *> exprs;    // values
  std::vector<bool> given;      // runtime statements: which arguments were written
  std::vector<PrintItem> items; // PRINT
  Expr *using_format = nullptr; // PRINT USING
  std::vector<Block> blocks;    // IF: then, elseif..., else; SELECT: cases; loops: body
  std::vector<Expr *> conditions;          // IF / ELSEIF conditions
  std::vector<std::vector<CaseTest>> cases; // SELECT: tests of each case (empty: CASE ELSE)
  std::vector<std::string> labels;         // GOTO/GOSUB/ON targets, RESUME, RESTORE
  std::vector<DimItem> dims;
  Procedure *proc = nullptr;
  int flag = 0;                 // DO: 1 WHILE 2 UNTIL at top, 3 WHILE 4 UNTIL at bottom; INPUT: newline
  int id = 0;                   // unique number for C++ labels and loop variables
  Stmt *loop = nullptr;         // EXIT FOR / EXIT DO: the loop it leaves
  std::vector<int> skip_before, skip_after;  // NEXT: FORs whose loop never runs go on here
};

// ---- Program ---------------------------------------------------------------------------
struct ProcBody {
  Procedure *proc = nullptr;  // null for the main program
  int index = 0;              // in Program::bodies
  Block body;
  std::vector<Variable *> locals;
  std::vector<int> gosub_sites;
  int select_count = 0;       // SELECT CASE values kept per procedure
};

struct DataItem {
  std::string text;
  bool quoted = false;
};

struct Program {
  std::vector<Variable *> globals;
  std::vector<TypeInfo> types;
  std::map<std::string, Procedure *> procedures;
  std::vector<ProcBody *> bodies;  // bodies[0] is the main program
  std::vector<DataItem> data;
  std::map<std::string, int> data_labels;  // label -> first DATA item at or after it
  std::map<std::string, int> label_owner;  // label -> body index
  std::vector<std::string> error_handlers;  // labels named by ON ERROR GOTO
  std::vector<std::string> trap_labels;     // labels named by ON KEY / ON TIMER GOSUB
  bool console = false;       // $CONSOLE metacommand
  bool line_numbered = false; // the program has line numbers: FOR and NEXT meet at run time
  bool uses_traps = false;
  int next_id = 1;
};

bool parse_program(const SourceFile &file, Program *program, Diagnostics *d);
std::string generate_program(const Program &program, const SourceFile &file);

// The source position's text for messages: "file:line:column".
std::string pos_text(const SourceFile &file, Pos pos);
