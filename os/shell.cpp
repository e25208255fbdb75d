// SHELL in its six forms: a program started directly when it can be, else "/bin/sh -c".
#include "core/core.h"
#include "errors/errors.h"
#include "os/os.h"
#include "os/os_private.h"
#include "platform/clock.h"
#include "platform/spawn.h"
#include "strings/strings.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

std::atomic<int32_t> shell_running{0};
int32_t has_cmd = -1;

// The shell's own words (special and regular built-ins and reserved words), and those
// of the old command interpreter's list that mean the same here.
static const char *const builtin_words[] = {
    ".", ":", "!", "{", "[", "ALIAS", "BG", "BREAK", "CASE", "CD", "CHDIR", "COMMAND", "CONTINUE",
    "ECHO", "EVAL", "EXEC", "EXIT", "EXPORT", "FALSE", "FC", "FG", "FOR", "GETOPTS", "HASH", "IF",
    "JOBS", "KILL", "LOCAL", "PRINTF", "PWD", "READ", "READONLY", "RETURN", "SET", "SHIFT", "TEST",
    "TIMES", "TRAP", "TRUE", "TYPE", "ULIMIT", "UMASK", "UNALIAS", "UNSET", "UNTIL", "WAIT", "WHILE",
};

bool os_builtin_word(const char *word, size_t length) {
  for (const char *w : builtin_words) {
    if (strlen(w) != length) continue;
    size_t i = 0;
    while (i < length && toupper(static_cast<unsigned char>(word[i])) == w[i]) i++;
    if (i == length) return true;
  }
  return false;
}

// Characters that mean something only to the shell when they stand outside quotes.
static bool shell_syntax(char c) { return strchr("|&;<>()$`*?[]~#{}\n", c) != nullptr; }

void os_free_words(char **words) {
  if (!words) return;
  for (char **w = words; *w; w++) free(*w);
  free(words);
}

bool os_split_words(const char *text, size_t length, char ***out) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (size_t i = 0; i < length; i++) {
    char c = text[i];
    if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(word), word.clear(), in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\'' || c == '"') {
      size_t close = i + 1;
      while (close < length && text[close] != c) {
        if (c == '"' && (text[close] == '$' || text[close] == '`' || text[close] == '\\')) return false;
        close++;
      }
      if (close >= length) return false;  // an unclosed quote
      word.append(text + i + 1, close - i - 1);
      i = close;
    } else if (c == '\\') {
      if (++i >= length) return false;
      word += text[i];
    } else if (shell_syntax(c) || c == 0) {
      return false;
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(word);
  char **list = static_cast<char **>(calloc(words.size() + 1, sizeof(char *)));
  if (!list) return false;
  for (size_t i = 0; i < words.size(); i++) list[i] = strdup(words[i].c_str());
  *out = list;
  return true;
}

static size_t first_blank_outside_quotes(const char *text, size_t length) {
  bool quoted = false;
  for (size_t i = 0; i < length; i++) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == ' ' && !quoted) return i;
  }
  return length;
}

ShellPlan os_shell_plan(const char *command) {
  size_t length = strlen(command);
  ShellPlan plan{!os_builtin_word(command, length), false, first_blank_outside_quotes(command, length)};
  if (plan.split_at + 1 >= length) return plan;  // no parameter part
  char **program = nullptr, **parameters = nullptr;
  // The program part may be quoted: its quotes go, its blanks stay.
  if (os_split_words(command, plan.split_at, &program) && program[0] && !program[1] &&
      !os_builtin_word(program[0], strlen(program[0])) &&
      os_split_words(command + plan.split_at + 1, length - plan.split_at - 1, &parameters))
    plan.try_split = true;
  os_free_words(program);
  os_free_words(parameters);
  return plan;
}

// Children not waited for: reaped at the next SHELL, so none lingers as a zombie.
static std::vector<int> unwaited;

static void reap_unwaited() {
  int64_t code;
  for (size_t i = 0; i < unwaited.size();)
    if (plat_child_ended(unwaited[i], &code)) unwaited.erase(unwaited.begin() + long(i));
    else i++;
}

int64_t os_wait_child(int pid) {
  int64_t code = 1;
  shell_running.store(1, std::memory_order_relaxed);
  // A poll instead of a blocking wait: the close button still ends the program.
  while (!plat_child_ended(pid, &code)) {
    if (exit_in_progress.load(std::memory_order_relaxed)) {
      shell_running.store(0, std::memory_order_relaxed);
      rt_halt_program_thread();
    }
    plat_sleep_ms(5);
  }
  shell_running.store(0, std::memory_order_relaxed);
  return code;
}

// Starts the command the way the plan says. *not_found: its program part is no shell
// word and could not be started directly, so the shell's "not found" means just that.
static int start_command(const char *command, bool *not_found) {
  ShellPlan plan = os_shell_plan(command);
  if (plan.try_whole) {
    char *argv[] = {const_cast<char *>(command), nullptr};
    int pid = plat_spawn(command, argv);
    if (pid > 0) return pid;
  }
  if (plan.try_split) {
    size_t length = strlen(command);
    char **program = nullptr, **parameters = nullptr;
    os_split_words(command, plan.split_at, &program);
    os_split_words(command + plan.split_at + 1, length - plan.split_at - 1, &parameters);
    std::vector<char *> argv{program[0]};
    for (char **p = parameters; *p; p++) argv.push_back(*p);
    argv.push_back(nullptr);
    int pid = plat_spawn(program[0], argv.data());
    os_free_words(program);
    os_free_words(parameters);
    if (pid > 0) return pid;
  }
  *not_found = plan.try_whole && !os_builtin_word(command, plan.split_at);
  return plat_spawn_shell(command);
}

static bool console_takes_shown() { return rt_console_program() && os_console_shown(); }

// The common procedure. Returns the exit code (waiting) or 0.
static int64_t run_shell(RtString *command, bool wait, bool hidden) {
  if (has_cmd < 0) has_cmd = plat_shell_exists() ? 1 : 0;
  reap_unwaited();
  char *text = os_c_text(command);
  if (!text || strlen(text) != size_t(command->length)) {  // a NUL cannot reach a program
    free(text);
    return 1;
  }
  int64_t code = 0;
  if (!hidden && console_takes_shown()) {
    shell_running.store(1, std::memory_order_relaxed);
    code = plat_system(*text ? text : "/bin/sh");
    shell_running.store(0, std::memory_order_relaxed);
    free(text);
    return wait ? code : 0;
  }
  bool not_found = false;
  int pid = !*text ? plat_spawn_shell(nullptr) : has_cmd ? start_command(text, &not_found) : -1;
  free(text);
  if (pid <= 0) return 1;
  if (!wait) {
    unwaited.push_back(pid);
    return 0;
  }
  code = os_wait_child(pid);
  if (not_found && (code == 127 || code == 126)) code = 1;  // nothing could be started
  return code;
}

// The hidden forms refuse an empty command: there is no console to open one in.
static bool hidden_command_given(const RtString *command) {
  if (command->length != 0) return true;
  err_raise(5);
  return false;
}

int64_t os_shell_wait(RtString *command) {
  if (err_pending()) return 0;
  return run_shell(command, true, false);
}

int64_t os_shell_hidden_wait(RtString *command) {
  if (err_pending()) return 0;
  if (!hidden_command_given(command)) return 1;
  return run_shell(command, true, true);
}

void os_shell(RtString *command, bool given) {
  if (err_pending()) return;
  run_shell(given ? command : rtstr_from_cstr(""), true, false);
}

void os_shell_hidden_nowait(RtString *command, int32_t) {
  if (err_pending() || !hidden_command_given(command)) return;
  run_shell(command, false, true);
}

void os_shell_hidden(RtString *command, int32_t flags) {
  if (err_pending()) return;
  if (flags & 1) return os_shell_hidden_nowait(command, flags);
  if (hidden_command_given(command)) run_shell(command, true, true);
}

void os_shell_nowait(RtString *command, int32_t flags) {
  if (err_pending()) return;
  if (flags & 1) return os_shell_hidden_nowait(command, flags);
  run_shell(command, false, false);
}
