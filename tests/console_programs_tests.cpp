// Console programs run as real processes without an X server: standard input through
// a pipe, standard output and error compared byte for byte, and the exit code; one
// run inside tmux, a real terminal, for the UTF-8 of the code page and END.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct ProgramRun {
  std::string out, err;
  int exit_code = -1;  // -1: killed after hanging
};

std::string program(const char *name) { return std::string(PROGRAM_DIR) + "/prog_" + name; }

// A run that has not ended after this long has hung (waiting on input it will never
// get); the test then fails instead of waiting for ever. Not a timing measurement.
constexpr int HANG_LIMIT_MS = 60000;

// Runs the program with DISPLAY removed, writes input to its standard input and
// closes it unless keep_input_open (a pipe whose writer stays, as in a script).
ProgramRun run_program(const std::string &path, const std::string &input, bool keep_input_open = false) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0), dup2(out[1], 1), dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    unsetenv("DISPLAY");
    execl(path.c_str(), path.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  close(in[0]), close(out[1]), close(err[1]);
  if (!input.empty() && write(in[1], input.data(), input.size()) != ssize_t(input.size())) ADD_FAILURE() << "short write";
  if (!keep_input_open) close(in[1]);
  ProgramRun run;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_streams = 2, waited = 0;
  while (open_streams > 0 && waited < HANG_LIMIT_MS) {
    if (poll(fds, 2, 100) == 0) waited += 100;
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? run.out : run.err).append(buffer, size_t(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        open_streams--;
      }
    }
  }
  if (open_streams > 0) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (keep_input_open) close(in[1]);
  for (const pollfd &p : fds)
    if (p.fd >= 0) close(p.fd);
  run.exit_code = open_streams == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

// PRINT zones, TAB, SPC and numbers; INKEY$ reads the piped bytes as they are (a line
// feed as Enter, code 13) and the program ends in order at the end of its input.
TEST(ConsolePrograms, PrintAndInkeyThroughPipes) {
  struct Case {
    std::string input, keys;
  } cases[] = {
      {"", ""},
      {"hi\n", " 104  105  13 "},
      {"\xC9\xC3\xA9", " 201  195  169 "},  // no code-page conversion through a pipe
  };
  const std::string head = "A             BC\n"
                           "         tab   spc\n"
                           " 1 -2  3.5 \n"
                           "\xC9\xCD\xBB\n";
  for (const Case &c : cases) {
    ProgramRun run = run_program(program("console_print"), c.input);
    EXPECT_EQ(run.out, head + c.keys) << c.keys;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0) << c.keys;
  }
}

// INPUT through a pipe: the prompts, each accepted answer written after its prompt
// (nothing else shows it), a refused key left out and its field still stored; at the
// end of the input the program ends in order while INPUT waits.
TEST(ConsolePrograms, InputThroughAPipeWritesATranscript) {
  ProgramRun run = run_program(program("console_input"), "Ann\n1x2,30\nhi, \"there\"\r\n");
  EXPECT_EQ(run.out, "Name? Ann\nTwo numbers12,30\nLine: hi, \"there\"\nAnn 42 hi, \"there\"\n? ");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0);
}

// END neither prints "Press enter to continue" nor waits, though input stays open.
TEST(ConsolePrograms, EndDoesNotWaitOnAPipe) {
  ProgramRun run = run_program(program("console_keys"), "x\n", true);
  EXPECT_EQ(run.out, "\xC9\xCD\xBB done\n 120  13 ");
  EXPECT_EQ(run.exit_code, 0);
}

// The error box has no window: its text goes to standard error with the answer a
// user closing it gives, No, which ends the program; the exit code tells a script.
TEST(ConsolePrograms, UnhandledErrorGoesToStandardErrorAndEnds) {
  ProgramRun run = run_program(program("console_error"), "");
  EXPECT_EQ(run.out, "before\n");
  EXPECT_EQ(run.err, "Unhandled Error #5\nLine:20\nIllegal function call\nContinue? No\n");
  EXPECT_EQ(run.exit_code, 1);
}

namespace {

std::string shell_quote(const std::string &s) { return "'" + s + "'"; }

// tmux on a server of this test's own, so that no other session is touched.
std::string tmux(const std::string &args) {
  // No user configuration, and a plain shell for the pane's command.
  std::string command = "SHELL=/bin/sh tmux -f /dev/null -L console-test-" + std::to_string(getpid()) + " " + args +
                        " 2>/dev/null";
  std::string result;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) result.append(buffer, n);
    pclose(p);
  }
  return result;
}

// Runs a program in a tmux terminal, types keys (tmux send-keys arguments; "wait:TEXT"
// waits until the screen shows TEXT, so that typing never runs ahead of a prompt) once
// it has shown started_text, and returns the screen once the shell reported the exit code.
std::string screen_after_keys(const char *name, const std::string &started_text, const std::vector<std::string> &keys) {
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("TMUX");  // a test run inside tmux starts its own server all the same
  // The shell survives a Ctrl+C meant for the program, to report its exit code.
  std::string shell_command = "trap : INT; env -u DISPLAY " + program(name) + "; echo EXIT=$?; sleep 60";
  tmux("-u new-session -d -x 80 -y 25 " + shell_quote(shell_command));
  std::string screen;
  auto wait_for = [&](const std::string &text) {
    for (int i = 0; i < HANG_LIMIT_MS / 100; i++) {
      screen = tmux("capture-pane -p -J");
      if (screen.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  bool started = wait_for(started_text);
  bool shown = started;
  for (const std::string &k : keys) {
    if (k.rfind("wait:", 0) == 0) shown = shown && wait_for(k.substr(5));
    else tmux("send-keys " + k);
  }
  bool ended = shown && wait_for("EXIT=");
  tmux("kill-server");
  EXPECT_TRUE(ended) << screen;
  return screen;
}

}  // namespace

// In a terminal the box bytes arrive as their UTF-8 characters, a typed é comes back as
// code 130, and END ends the program at once (the shell then reports its exit code).
TEST(ConsolePrograms, TerminalGetsUtf8AndEndDoesNotWait) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  std::string screen = screen_after_keys("console_keys", "done", {"-l " + shell_quote("\xC3\xA9"), "Enter"});  // é, Enter
  EXPECT_NE(screen.find("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 done"), std::string::npos) << screen;  // ╔═╗
  EXPECT_NE(screen.find(" 130  13 EXIT=0"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Press"), std::string::npos) << screen;
}

// Ctrl+C is the console's Ctrl+Break: an orderly end with exit code 0.
TEST(ConsolePrograms, CtrlCEndsInOrder) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  std::string screen = screen_after_keys("console_keys", "done", {"C-c"});
  EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
}

// In a terminal the line discipline echoes what is typed, so INPUT writes no echo of
// its own and no second line end; Ctrl+D at the last INPUT ends the program in order.
TEST(ConsolePrograms, TerminalInputIsEchoedOnce) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  std::string screen = screen_after_keys("console_input", "Name? ",
                                         {"-l Ann", "Enter", "wait:Two numbers", "-l 12,30", "Enter", "wait:Line: ",
                                          "-l " + shell_quote("hi, there"), "Enter", "wait:Ann 42", "C-d"});
  EXPECT_NE(screen.find("Name? Ann\nTwo numbers12,30\nLine: hi, there\nAnn 42 hi, there\n? EXIT=0"), std::string::npos)
      << screen;
}
