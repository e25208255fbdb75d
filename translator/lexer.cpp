// The lexer: BASIC source text into tokens, and the diagnostics with their caret lines.
#include "translator/basic.h"

#include <cctype>
#include <cstring>

std::vector<std::shared_ptr<void>> node_pool;

// Formats a position as file:line:column, the prefix that each message from diag_error starts
// with.
std::string pos_text(const SourceFile &file, Pos pos) {
  return file.name + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

std::string diag_source_line(const SourceFile &file, int line) {
  // Lines are 1-based and line_starts holds the offset where each one begins; a line outside the
  // file gives an empty string, so the caret still prints under a blank line.
  if (line < 1 || size_t(line) > file.line_starts.size()) return "";
  size_t start = file.line_starts[line - 1];
  size_t end = file.text.find('\n', start);
  if (end == std::string::npos) end = file.text.size();
  std::string text = file.text.substr(start, end - start);
  // A CRLF file keeps its carriage return out of the echoed line.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

void diag_error(Diagnostics *d, Pos pos, const std::string &message) {
  std::string text = pos_text(*d->file, pos) + ": " + message + "\n";
  std::string line = diag_source_line(*d->file, pos.line);
  text += line + "\n";
  // One padding character per column before the caret, copying tabs from the source so the caret
  // stays under the column after the terminal expands them; column 5 gives four characters.
  for (int i = 1; i < pos.column; i++) text += (size_t(i - 1) < line.size() && line[i - 1] == '\t') ? '\t' : ' ';
  text += "^\n";
  if (d->messages.size() < 200) d->messages.push_back(text);  // a runaway file stops listing
}

static bool name_start(int c) { return std::isalpha(c) || c == '_'; }
static bool name_char(int c) { return std::isalnum(c) || c == '_' || c == '.'; }

// A type suffix after a name or number: $ % & ! # ## %% && and the unsigned ~ forms.
static size_t suffix_length(const std::string &s, size_t i) {
  // Longer suffixes come before their prefixes and the first match wins, so "~%%" is taken whole
  // rather than as "~%" followed by "%".
  static const char *const suffixes[] = {"~%%", "~&&", "~%", "~&", "##", "%%", "&&", "$", "%", "&", "!", "#"};
  for (const char *suffix : suffixes) {
    if (s.compare(i, std::char_traits<char>::length(suffix), suffix) == 0) {
      // a lone & before H, O or B and a digit is a radix literal, not a suffix
      if (suffix[0] == '&' && suffix[1] == 0 && i + 2 < s.size() &&
          std::strchr("HhOoBb", s[i + 1]) && std::isxdigit(static_cast<unsigned char>(s[i + 2])))
        return 0;
      // Example: after the name X in "X&HFF", the & is followed by H and F, so no suffix is taken
      // and the lexer reads &HFF as a number.
      return std::char_traits<char>::length(suffix);
    }
  }
  return 0;
}

// Whether the program has line numbers: any line whose first non-blank is a digit.
static bool has_line_numbers(const std::string &text) {
  // at_start stays true while only blanks have been seen since the last newline.
  bool at_start = true;
  for (char c : text) {
    if (c == '\n') { at_start = true; continue; }
    if (at_start && (c == ' ' || c == '\t')) continue;
    if (at_start && std::isdigit(static_cast<unsigned char>(c))) return true;
    at_start = false;
  }
  return false;
}

// One pass over the text: stmt_start says whether the next word may begin a statement (line start,
// after a line number, after ':', THEN or ELSE), and first_on_line marks the first token of each
// line through Token::line_start. The list ends with a NEWLINE then an END token.
std::vector<Token> lex_source(const SourceFile &file, Diagnostics *d) {
  const std::string &s = file.text;
  const bool numbered = has_line_numbers(s);
  std::vector<Token> out;
  size_t i = 0;
  int line = 1;
  size_t line_start = 0;
  bool stmt_start = true, first_on_line = true;
  auto push = [&](TokenKind kind, std::string text, size_t at) {
    Token t;
    t.kind = kind;
    t.text = std::move(text);
    // Columns are 1-based offsets from the start of the current line; only the first token pushed
    // on a line gets line_start.
    t.pos = {line, int(at - line_start) + 1};
    t.line_start = first_on_line;
    first_on_line = false;
    out.push_back(t);
  };
  auto rest_of_line = [&](size_t from) {
    size_t end = s.find('\n', from);
    if (end == std::string::npos) end = s.size();
    std::string text = s.substr(from, end - from);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // i stops on the newline, not after it, so the loop still emits the NEWLINE token and counts
    // the line.
    i = end;
    return text;
  };
  while (i < s.size()) {
    unsigned char c = s[i];
    if (c == '\n') {
      push(TOK_NEWLINE, "", i);
      i++;
      line++;
      line_start = i;
      stmt_start = first_on_line = true;
      continue;
    }
    // Blanks, carriage returns and the byte 0x1A are skipped without a token.
    if (c == ' ' || c == '\t' || c == '\r' || c == 0x1A) { i++; continue; }
    size_t at = i;
    if (c == '\'') {
      push(TOK_REMARK, rest_of_line(i + 1), at);
      continue;
    }
    if (c == '"') {
      // There are no escapes: the next quote or the line end closes the string, and the token text
      // holds no quotes.
      size_t end = i + 1;
      while (end < s.size() && s[end] != '"' && s[end] != '\n') end++;
      push(TOK_STRING, s.substr(i + 1, end - i - 1), at);  // an unclosed string ends with its line
      // The closing quote is skipped when present; otherwise i stays on the newline.
      i = end < s.size() && s[end] == '"' ? end + 1 : end;
      stmt_start = false;
      continue;
    }
    // A number starts with a digit, or with a dot and a digit as in ".5".
    if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t end = i;
      while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) end++;
      // Digits that are the first token of a line are a line number: no fraction, exponent or
      // suffix is read, and stmt_start stays true after it, so "10.5" at line start lexes as 10
      // and then .5.
      bool line_number = first_on_line && end > i;
      if (!line_number && end < s.size() && s[end] == '.') {
        end++;
        while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) end++;
      }
      // An E or D exponent needs a digit after its optional sign; "1E" leaves the E to start a
      // name, while "1.5D+3" is one token.
      if (!line_number && end < s.size() && std::strchr("EeDd", s[end])) {
        size_t e = end + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) e++;
        if (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) {
          while (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) e++;
          end = e;
        }
      }
      if (!line_number) end += suffix_length(s, end);
      push(TOK_NUMBER, s.substr(i, end - i), at);
      i = end;
      stmt_start = line_number;
      continue;
    }
    // &H, &O and &B take every following letter and digit; number_literal rejects digits outside
    // the radix.
    if (c == '&' && i + 1 < s.size() && std::strchr("HhOoBb", s[i + 1])) {
      size_t end = i + 2;
      while (end < s.size() && std::isalnum(static_cast<unsigned char>(s[end]))) end++;
      end += suffix_length(s, end);
      push(TOK_NUMBER, s.substr(i, end - i), at);
      i = end;
      stmt_start = false;
      continue;
    }
    if (name_start(c)) {
      size_t end = i;
      while (end < s.size() && name_char(static_cast<unsigned char>(s[end]))) end++;
      std::string word;
      for (size_t k = i; k < end; k++) word += char(std::toupper(static_cast<unsigned char>(s[k])));
      // Line-numbered programs: REM starts a remark even when run into a word (REMARKABLE)
      if (stmt_start && (word == "REM" || (numbered && word.compare(0, 3, "REM") == 0))) {
        // The remark text starts right after the three letters, so in a numbered program
        // REMARKABLE gives the remark "ARKABLE".
        push(TOK_REMARK, rest_of_line(i + 3), at);
        continue;
      }
      // ... and GOTO100, GOSUB100, THEN100 keep their line number apart
      if (numbered) {
        for (const char *kw : {"GOTO", "GOSUB", "THEN", "ELSE"}) {
          size_t n = std::char_traits<char>::length(kw);
          // A word that is the keyword plus only digits is split: GOTO100 gives the name GOTO, and
          // the loop then lexes 100 as a number. Any name of that shape splits, wherever it
          // stands.
          if (word.size() > n && word.compare(0, n, kw) == 0 &&
              word.find_first_not_of("0123456789", n) == std::string::npos) {
            push(TOK_NAME, kw, at);
            i += n;
            stmt_start = true;
            goto next;
          }
        }
      }
      end += suffix_length(s, end);
      // The name part is upper-cased; the suffix is appended as written.
      for (size_t k = i + word.size(); k < end; k++) word += s[k];
      push(TOK_NAME, word, at);
      i = end;
      // A statement may follow THEN or ELSE, so REM right after them starts a remark.
      stmt_start = word == "THEN" || word == "ELSE";
      continue;
    }
    if (c == '?') {
      // ? is shorthand for PRINT and becomes a PRINT name token.
      push(TOK_NAME, "PRINT", at);
      i++;
      stmt_start = false;
      continue;
    }
    {
      static const char *const two[] = {"<=", ">=", "<>", "=<", "=>", "><"};
      for (const char *op : two) {
        if (s.compare(i, 2, op) == 0) {
          // Reversed forms take the usual spelling: "=<" becomes "<=", "=>" becomes ">=", and "><"
          // becomes "<>".
          std::string canonical = op[0] == '=' ? std::string{op[1], '='} : op[0] == '>' && op[1] == '<' ? "<>" : op;
          push(TOK_OP, canonical, at);
          i += 2;
          stmt_start = false;
          goto next;
        }
      }
    }
    if (std::strchr("+-*/\\^=<>(),;:.#", c)) {
      push(TOK_OP, std::string(1, char(c)), at);
      i++;
      // Of these, only ':' lets a statement start after it.
      stmt_start = c == ':';
      continue;
    }
    push(TOK_OP, std::string(1, char(c)), at);  // the parser reports it where it stands
    // The token is pushed only to get its position, then removed; the push still clears
    // first_on_line, so nothing after it on that line is flagged as a line start.
    diag_error(d, out.back().pos, std::string("unexpected character '") + char(c) + "'");
    out.pop_back();
    i++;
  // Target for the inner loops above that matched a split keyword or a two-character operator.
  next:;
  }
  // The last line ends with NEWLINE even without a final line break; both tokens sit at the end of
  // the text.
  push(TOK_NEWLINE, "", i);
  push(TOK_END, "", i);
  return out;
}
