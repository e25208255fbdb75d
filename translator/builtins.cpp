// The builtin functions and runtime statements the translator knows: their arguments
// and the runtime calls they become. Argument kinds: n 32-bit integer, w 16-bit
// integer, q 64-bit integer, d double, x any number as it is, f any number (the
// result follows it, at least SINGLE), s string, c a character code or a string,
// a a number or a string as it is.
#include "translator/parser_private.h"

#include <cstring>

// Each row gives the BASIC name, the result type, one kind letter per argument position, a count
// and the C++ template. In the template, $1, $2 ... stand for the arguments and $gN for whether
// argument N was written. MID$(A$, 3) thus fills rtstr_mid($1, $2, $3, $g3) with $g3 false. Names
// are matched exactly, so the "INPUT$ #" row, whose key holds a space and '#', is reached only by
// a caller that builds that key. LBOUND and UBOUND have empty templates, and _CONNECTIONADDRESS
// with and without $ give the same call.
static const Builtin functions[] = {
    {"LEFT$", Ty::Str, "sn", 2, "rtstr_left($1, $2)"},
    {"RIGHT$", Ty::Str, "sn", 2, "rtstr_right($1, $2)"},
    {"MID$", Ty::Str, "snn", 2, "rtstr_mid($1, $2, $3, $g3)"},
    {"INSTR", Ty::I32, "nss", 2, "rtstr_instr($1, $2, $3, $g1)"},
    {"UCASE$", Ty::Str, "s", 1, "rtstr_ucase($1)"},
    {"LCASE$", Ty::Str, "s", 1, "rtstr_lcase($1)"},
    {"LTRIM$", Ty::Str, "s", 1, "rtstr_ltrim($1)"},
    {"RTRIM$", Ty::Str, "s", 1, "rtstr_rtrim($1)"},
    {"SPACE$", Ty::Str, "n", 1, "rtstr_space($1)"},
    {"STRING$", Ty::Str, "nc", 2, "rtstr_repeat($1, $2)"},
    {"CHR$", Ty::Str, "n", 1, "rtstr_chr($1)"},
    {"ASC", Ty::I32, "sn", 1, "basic_asc($1, $2, $g2)"},
    {"LEN", Ty::I32, "s", 1, "rtstr_len($1)"},
    {"STR$", Ty::Str, "x", 1, "basic_str($1)"},
    {"VAL", Ty::Dbl, "s", 1, "double(num_val($1))"},
    {"HEX$", Ty::Str, "x", 1, "basic_hex($1)"},
    {"OCT$", Ty::Str, "x", 1, "basic_oct($1)"},
    {"INKEY$", Ty::Str, "", 0, "kbd_inkey()"},
    {"DATE$", Ty::Str, "", 0, "rt_date()"},
    {"TIME$", Ty::Str, "", 0, "rt_time()"},
    {"COMMAND$", Ty::Str, "", 0, "os_command_line()"},
    {"TIMER", Ty::Dbl, "d", 0, "num_timer($1, $g1)"},
    {"RND", Ty::Sng, "d", 0, "num_rnd(float($1), $g1)"},
    {"INT", Ty::None, "x", 1, "basic_int($1)"},
    {"FIX", Ty::None, "x", 1, "basic_fix($1)"},
    {"ABS", Ty::None, "x", 1, "basic_abs($1)"},
    {"SGN", Ty::I16, "x", 1, "basic_sgn($1)"},
    {"SQR", Ty::None, "f", 1, "basic_sqr($1)"},
    {"SIN", Ty::None, "f", 1, "std::sin($1)"},
    {"COS", Ty::None, "f", 1, "std::cos($1)"},
    {"TAN", Ty::None, "f", 1, "std::tan($1)"},
    {"ATN", Ty::None, "f", 1, "std::atan($1)"},
    {"EXP", Ty::None, "f", 1, "basic_exp($1)"},
    {"LOG", Ty::None, "f", 1, "basic_log($1)"},
    {"CINT", Ty::I16, "x", 1, "basic_to<int16_t>($1)"},
    {"CLNG", Ty::I32, "x", 1, "basic_to<int32_t>($1)"},
    {"CSNG", Ty::Sng, "x", 1, "float($1)"},
    {"CDBL", Ty::Dbl, "x", 1, "double($1)"},
    {"_ROUND", Ty::I64, "x", 1, "basic_to<int64_t>($1)"},
    {"PEEK", Ty::I16, "n", 1, "rt_peek($1)"},
    {"INP", Ty::I16, "n", 1, "rt_inp($1)"},
    {"POS", Ty::I16, "n", 1, "scr_pos($1)"},
    {"CSRLIN", Ty::I16, "", 0, "scr_csrlin()"},
    {"ERR", Ty::I16, "", 0, "err_err()"},
    {"ERL", Ty::Dbl, "", 0, "err_erl()"},
    {"_KEYHIT", Ty::I32, "", 0, "kbd_next_key_event()"},
    {"SCREEN", Ty::I16, "nnn", 2, "scr_screen_char($1, $2, $3, $g3)"},
    // Files.
    {"EOF", Ty::I16, "n", 1, "file_eof($1)"},
    {"LOF", Ty::I64, "n", 1, "file_lof($1)"},
    {"LOC", Ty::I64, "n", 1, "file_loc($1)"},
    {"SEEK", Ty::I64, "n", 1, "file_seek_position($1)"},
    {"FREEFILE", Ty::I16, "", 0, "file_freefile()"},
    {"MKI$", Ty::Str, "w", 1, "rtstr_mk_i16($1)"},
    {"MKL$", Ty::Str, "n", 1, "rtstr_mk_i32($1)"},
    {"MKS$", Ty::Str, "d", 1, "rtstr_mk_single(float($1))"},
    {"MKD$", Ty::Str, "d", 1, "rtstr_mk_double($1)"},
    {"CVI", Ty::I16, "s", 1, "rtstr_cv_i16($1)"},
    {"CVL", Ty::I32, "s", 1, "rtstr_cv_i32($1)"},
    {"CVS", Ty::Sng, "s", 1, "rtstr_cv_single($1)"},
    {"CVD", Ty::Dbl, "s", 1, "rtstr_cv_double($1)"},
    // Graphics
    {"POINT", Ty::Dbl, "dd", 1, "gfx_point(float($1), float($2), $g2)"},
    {"VARPTR$", Ty::Str, "a", 1, "basic_varptr_text($1)"},
    // File-system tests and INPUT$; parse_input_chars builds both INPUT$ forms
    {"_FILEEXISTS", Ty::I32, "s", 1, "file_exists($1)"},
    {"_DIREXISTS", Ty::I32, "s", 1, "file_dir_exists($1)"},
    {"INPUT$", Ty::Str, "n", 1, "file_input_keyboard($1)"},
    {"INPUT$ #", Ty::Str, "nn", 2, "file_input_chars($1, $2)"},
    // Operating-system services (ENVIRON$ takes a name or a number: kind ? passes either)
    {"ENVIRON$", Ty::Str, "?", 1, "basic_environ($1)"},
    {"SHELL", Ty::I64, "s", 1, "os_shell_wait($1)"},
    {"_SHELLHIDE", Ty::I64, "s", 1, "os_shell_hidden_wait($1)"},
    {"_OS$", Ty::Str, "", 0, "os_name()"},
    {"_CLIPBOARD$", Ty::Str, "", 0, "os_clipboard_get()"},
    {"_SCREENIMAGE", Ty::I32, "nnnn", 0, "os_desktop_capture($1, $2, $3, $4, $m == 15)"},
    // TCP/IP connections
    {"_OPENHOST", Ty::I32, "s", 1, "net_open_host($1)"},
    {"_OPENCLIENT", Ty::I32, "s", 1, "net_open_client($1)"},
    {"_OPENCONNECTION", Ty::I32, "n", 1, "net_open_connection($1)"},
    {"_CONNECTIONADDRESS", Ty::Str, "n", 1, "net_address($1)"},
    {"_CONNECTIONADDRESS$", Ty::Str, "n", 1, "net_address($1)"},
    {"LBOUND", Ty::I32, "", 1, ""},  // arrays: the parser builds these two
    {"UBOUND", Ty::I32, "", 1, ""},
    // Mouse input.
    {"_MOUSEINPUT", Ty::I32, "", 0, "mouse_input()"},
    {"_MOUSEX", Ty::Sng, "", 0, "mouse_pos_x()"},
    {"_MOUSEY", Ty::Sng, "", 0, "mouse_pos_y()"},
    {"_MOUSEBUTTON", Ty::I32, "n", 1, "mouse_button($1)"},
    {"_MOUSEWHEEL", Ty::I32, "", 0, "mouse_wheel()"},
    {"_MOUSEMOVEMENTX", Ty::Sng, "", 0, "mouse_move_x()"},
    {"_MOUSEMOVEMENTY", Ty::Sng, "", 0, "mouse_move_y()"},
};

// Runtime statements use the same row layout; none has a result, so every row carries Ty::None.
// SCREEN appears here and among the functions with different calls, and find_runtime_statement and
// find_builtin each search only their own table. SCREEN 12 written as a statement becomes
// scr_screen, while SCREEN(1, 1) used as a function becomes scr_screen_char.
static const Builtin statements[] = {
    {"CLS", Ty::None, "nq", 0, "scr_cls($1, $2, $m)"},
    {"COLOR", Ty::None, "qqq", 0, "scr_color($1, $2, $3, $m)"},
    {"LOCATE", Ty::None, "nnnnn", 0, "scr_locate($1, $2, $3, $4, $5, $m)"},
    {"SCREEN", Ty::None, "nnnn", 0, "scr_screen($1, $2, $3, $4, 0, $m)"},
    {"WIDTH", Ty::None, "nn", 0, "scr_width(0, $1, $2, $m)"},
    {"PCOPY", Ty::None, "nn", 2, "scr_pcopy($1, $2)"},
    {"PALETTE", Ty::None, "nq", 0, "scr_palette($1, $2, $g1)"},
    {"SLEEP", Ty::None, "n", 0, "kbd_sleep($1, $g1)"},
    {"POKE", Ty::None, "nn", 2, "rt_poke($1, $2)"},
    {"OUT", Ty::None, "nn", 2, "rt_out($1, $2)"},
    {"WAIT", Ty::None, "nnn", 2, "rt_wait($1, $2, $3, $g3)"},
    {"_LIMIT", Ty::None, "d", 1, "num_limit($1)"},
    {"_DELAY", Ty::None, "d", 1, "num_delay($1)"},
    {"_DISPLAY", Ty::None, "", 0, "disp_display()"},
    {"_AUTODISPLAY", Ty::None, "", 0, "disp_autodisplay()"},
    {"SYSTEM", Ty::None, "", 0, "basic_system()"},
    // Printing
    {"_PRINTIMAGE", Ty::None, "n", 1, "prn_print_image($1)"},
    // Mouse input.
    {"_MOUSEMOVE", Ty::None, "dd", 2, "mouse_move_to(float($1), float($2))"},
};

// Words of statements that their own parsers take (graphics, files, ...): reserved.
static const char *const subsystem_words[] = {
    "LINE", "CIRCLE", "PSET", "PRESET", "PAINT", "DRAW", "GET", "PUT", "OPEN", "CLOSE", "FIELD",
    "WRITE", "KILL", "NAME", "MKDIR", "RMDIR", "CHDIR", "FILES", "SHELL", "CHAIN", "RUN",
    "LPRINT", "VIEW", "WINDOW", "BLOAD", "BSAVE", "ENVIRON", "LOCK", "UNLOCK", "SEEK",
    "_SCREENHIDE", "_SCREENSHOW", "_CLIPBOARD$", "INTERRUPT", "ABSOLUTE", "POINT", "EOF", "LOF",
    "LOC", "FREEFILE", "INPUT$", "_MOUSEX", "_MOUSEY", "_MOUSEINPUT", "_MOUSEBUTTON",
    "ENVIRON$", "_FILEEXISTS", "_DIREXISTS",
};

// Words of statements and functions not built yet: refused as "not supported yet".
static const char *const later_statements[] = {
    "SOUND", "PLAY", "BEEP", "RESET", "COMMON", "CLEAR", "TRON", "TROFF", "IOCTL", "_TITLE",
    "_FULLSCREEN", "_PUTIMAGE", "_FREEIMAGE", "_DEST", "_SOURCE", "_FONT", "_PRINTSTRING",
    "_MOUSEHIDE", "_MOUSESHOW", "PRINT#", "LPOS", "PMAP", "_NEWIMAGE", "_LOADIMAGE", "_RGB",
    "_RGB32", "_CLIPBOARD", "_WIDTH", "_HEIGHT", "_FREETIMER", "DIR$", "VARPTR", "VARSEG",
    "SADD", "FRE", "IOCTL$", "ERDEV", "ERDEV$",
};

// Linear search of the function table by exact, case-sensitive name. It returns the first matching
// row, or nullptr when none matches, so the name must already be upper case with its suffix, as
// TOK_NAME text is.
const Builtin *find_builtin(const std::string &name) {
  for (const Builtin &b : functions)
    if (name == b.name) return &b;
  return nullptr;
}

// The same search, over the statement table only; a function name such as LEFT$ gives nullptr
// here.
const Builtin *find_runtime_statement(const std::string &name) {
  for (const Builtin &b : statements)
    if (name == b.name) return &b;
  return nullptr;
}

// True only for words in later_statements, which are refused as not supported yet rather than
// taken as unknown names.
bool is_later_statement(const std::string &name) {
  for (const char *word : later_statements)
    if (name == word) return true;
  return false;
}

// Also true for LBOUND and UBOUND, whose rows carry no template because the parser builds them.
bool is_builtin_function(const std::string &word) { return find_builtin(word) != nullptr; }

// Whether a word may not serve as a user name: the core keywords below, the subsystem words, any
// runtime statement, builtin function or later statement, and whatever is_mem_word accepts.
// Matching is exact, so "print" is not reserved though "PRINT" is.
bool is_reserved(const std::string &word) {
  static const char *const words[] = {
      "IF", "THEN", "ELSE", "ELSEIF", "END", "FOR", "TO", "STEP", "NEXT", "WHILE", "WEND", "DO",
      "LOOP", "UNTIL", "SELECT", "CASE", "IS", "GOTO", "GOSUB", "RETURN", "ON", "ERROR", "RESUME",
      "PRINT", "USING", "INPUT", "LET", "DIM", "REDIM", "SHARED", "STATIC", "AS", "SUB",
      "FUNCTION", "DECLARE", "CALL", "EXIT", "CONST", "TYPE", "DATA", "READ", "RESTORE", "SWAP",
      "AND", "OR", "NOT", "XOR", "EQV", "IMP", "MOD", "REM", "DEF", "DEFINT", "DEFLNG", "DEFSNG",
      "DEFDBL", "DEFSTR", "OPTION", "BASE", "ERASE", "STOP", "KEY", "TIMER", "RANDOMIZE", "BYVAL",
      "SYSTEM", "LSET", "RSET", "STRING", "INTEGER", "LONG", "SINGLE", "DOUBLE", "OFF", "PRESERVE",
  };
  // The lists are scanned in turn and the first hit returns. A word listed in more than one place,
  // such as TIMER here and among the functions, or EOF among the subsystem words and the
  // functions, is reserved just the same.
  for (const char *w : words)
    if (word == w) return true;
  for (const char *w : subsystem_words)
    if (word == w) return true;
  // The table lookups come last; a word found in none of the lists gives false.
  return find_runtime_statement(word) || find_builtin(word) || is_later_statement(word) || is_mem_word(word);
}
