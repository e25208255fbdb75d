// The example programs, built by the translator: each starts in its window and shows
// the text it is written to show.
#include "e2e/harness.h"
#include "e2e/screen_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Builds the path of an example program in GAME_DIR's examples folder, so "report" becomes
// GAME_DIR + "/examples/example_report".
static std::string example_path(const std::string &name) { return std::string(GAME_DIR) + "/examples/example_" + name; }

// One running example: its process, the window found for it, and the screen text last read from
// it. The window stays 0 until one is found.
struct ExampleRun {
  E2eProcess process;
  E2eWindow window = 0;
  ScreenText screen;
};

// Starts the example and waits until every text is on its screen.
static void expect_screen(const std::string &name, const std::vector<std::string> &texts, ExampleRun *run) {
  // The display check comes first, so a missing display fails with the hint instead of a long wait
  // for a window. An ASSERT here only returns from this helper, not from the calling test.
  ASSERT_TRUE(e2e_have_display()) << "run under tools/with-xvfb.sh";
  run->process = e2e_spawn(example_path(name));
  ASSERT_GT(run->process.pid, 0);
  // The example's window is found by its "Untitled" title, with a limit of 30000.
  run->window = e2e_find_window("Untitled", 30000);
  ASSERT_NE(run->window, 0u) << "no window; stderr: " << e2e_read_file(run->process.stderr_path);
  e2e_move(run->window, 20, 20);
  // run->screen keeps the last screen read, so a failure can print it.
  bool shown = e2e_wait_for_screen(run->window, texts, &run->screen);
  EXPECT_TRUE(shown) << name << " screen:\n" << e2e_screen_dump(run->screen);
}

TEST(Examples, ReportPrintsItsTableWithPrintUsing) {
  ExampleRun run;
  // Each row gives a padded name, a count, a price and their product: 1 × 24.50 = 24.50 and 3 ×
  // 1.25 = 3.75.
  expect_screen("report", {"Turkey              1    24.50     24.50", "Potatoes            3     1.25      3.75",
                           "Total                               37.83"}, &run);
  e2e_kill(&run.process);
}

// The ledger's records are 20 bytes: a 10-byte name, a double and a 2-byte count.
static std::string ledger_record(const char *name, double balance, int16_t postings) {
  // The name is padded with spaces to 10 bytes, or cut to 10, so "Rent" gains six spaces.
  std::string record(name);
  record.resize(10, ' ');
  // The double and the count go in as raw bytes, in the machine's own byte order.
  record.append(reinterpret_cast<const char *>(&balance), 8);
  record.append(reinterpret_cast<const char *>(&postings), 2);
  return record;
}

TEST(Examples, LedgerUpdatesItsRecordsAndWritesItsReport) {
  char folder[] = "/tmp/ledger_e2e_XXXXXX";
  // mkdtemp turns the XXXXXX into a unique name and creates the folder.
  ASSERT_NE(mkdtemp(folder), nullptr);
  ExampleRun run;
  ASSERT_TRUE(e2e_have_display()) << "run under tools/with-xvfb.sh";
  // RT_START_FOLDER points the program at the temporary folder, so ledger.dat and ledger.txt land
  // there.
  run.process = e2e_spawn_with_env(example_path("ledger"), {}, "", {std::string("RT_START_FOLDER=") + folder});
  run.window = e2e_find_window("Untitled", 30000);
  ASSERT_NE(run.window, 0u);
  e2e_move(run.window, 20, 20);
  // Lines end in CR LF. The postings add to 1 + 2 + 2, and the balances add to 450 + 145.75 + 1100
  // = 1695.75.
  const char *report =
      "Account      Postings     Balance\r\n"
      "Rent          1         450.00\r\n"
      "Groceries     2         145.75\r\n"
      "Savings       2        1100.00\r\n"
      "Total                   1695.75\r\n";
  // The report is on disk once the program waits at its end.
  EXPECT_TRUE(e2e_wait_until([&] { return e2e_read_file(std::string(folder) + "/ledger.txt") == report; }, 20000))
      << e2e_read_file(std::string(folder) + "/ledger.txt");
  E2eImage image;
  EXPECT_TRUE(e2e_wait_until([&] {
    // A grab that fails or is under 640 pixels wide counts as not yet shown.
    if (!e2e_grab(run.window, &image) || image.width < 640) return false;
    run.screen = e2e_read_screen(image);
    return e2e_screen_find(run.screen, "Groceries     2         145.75") && e2e_screen_find(run.screen, "Total                   1695.75");
  }, 20000)) << e2e_screen_dump(run.screen);
  // The data file must hold exactly three 20-byte records, 60 bytes in this order.
  EXPECT_EQ(e2e_read_file(std::string(folder) + "/ledger.dat"),
            ledger_record("Rent", 450, 1) + ledger_record("Groceries", 145.75, 2) + ledger_record("Savings", 1100, 2));
  e2e_kill(&run.process);
  ASSERT_EQ(system((std::string("rm -rf ") + folder).c_str()), 0);
}

TEST(Examples, ProceduresGradesAndHandlesItsError) {
  ExampleRun run;
  expect_screen("procedures", {"Ada", "grade A", "grade B", "grade F", "Error 5 was handled"}, &run);
  e2e_kill(&run.process);
}

TEST(Examples, TextScreenDrawsItsBoxesAndEndsOnAKey) {
  ExampleRun run;
  expect_screen("textscreen", {"Text screen demo", "Marrowvale runtime", "Press a key"}, &run);
  // Space is pressed again each round, with up to 500 to exit after it, so a key sent too early
  // for SLEEP or END is not the only one.
  ASSERT_TRUE(e2e_wait_until([&] {
    e2e_key(run.window, "space");
    return e2e_wait_exit(&run.process, 500);
  }, 20000)) << "SLEEP and END's prompt did not take the keys";
  EXPECT_EQ(run.process.exit_code, 0);
}

// Guessing by halving finds any number from 1 to 100 in at most 7 tries: each answer is
// typed into INPUT and the row under it says Higher., Lower. or Right!
TEST(Examples, GuessIsPlayedToTheEnd) {
  ExampleRun run;
  expect_screen("guess", {"Your guess? "}, &run);
  // Binary search over 1..100. Seven tries are always enough, since 2^7 = 128 > 100.
  int low = 1, high = 100;
  std::string answer;
  for (int guess_number = 1; guess_number <= 7; guess_number++) {
    // The first guess is (1+100)/2 = 50. After "Higher." low is 51, so the next guess is
    // (51+100)/2 = 75.
    int guess = (low + high) / 2;
    ASSERT_TRUE(e2e_type(run.window, std::to_string(guess)));
    ASSERT_TRUE(e2e_key(run.window, "Return"));
    // Each guess takes two rows, the prompt and then the answer. Guess 1 is answered on row 3 and
    // guess 2 on row 5.
    int row = 1 + 2 * guess_number;  // under "Your guess? n"
    ASSERT_TRUE(e2e_wait_until([&] {
      E2eImage image;
      if (!e2e_grab(run.window, &image)) return false;
      run.screen = e2e_read_screen(image);
      answer = e2e_screen_row(run.screen, row);  // whole, not caught halfway through printing
      // A Right! row counts only once it ends in "tries.", so a row read while still printing is
      // not taken as the answer.
      return answer == "Higher." || answer == "Lower." ||
             (answer.rfind("Right! You took", 0) == 0 && answer.size() > 6 && answer.substr(answer.size() - 6) == "tries.");
    }, 20000)) << e2e_screen_dump(run.screen);
    EXPECT_EQ(e2e_screen_row(run.screen, row - 1), "Your guess? " + std::to_string(guess));
    if (answer == "Higher.") low = guess + 1;
    else if (answer == "Lower.") high = guess - 1;
    else break;
  }
  // rfind at position 0 tests for a prefix. If all seven tries end without Right!, the test fails
  // here.
  EXPECT_EQ(answer.rfind("Right! You took", 0), 0u) << e2e_screen_dump(run.screen);
  e2e_kill(&run.process);
}

// ---- Chat ------------------------------------------------------------------------------

// A port no one listens on now: the system's choice for a socket closed at once.
static std::string free_port() {
  // Binding to port 0 lets the system choose a port, and getsockname reads the choice back. If
  // either call fails, the result is "0".
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  socklen_t size = sizeof a;
  int port = bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
                     getsockname(s, reinterpret_cast<sockaddr *>(&a), &size) == 0
                 ? ntohs(a.sin_port)
                 : 0;
  // The socket is closed so the chat host can bind the port. The port is known to be free only at
  // this moment.
  close(s);
  return std::to_string(port);
}

// Waits for one text anywhere on the window and leaves the last screen in run->screen.
static bool shows(ExampleRun *run, const std::string &text) {
  return e2e_wait_for_screen(run->window, {text}, &run->screen);
}

// The guest on a plain socket: its lines in, everything it has been sent out.
struct SocketGuest {
  // Stays -1 until connect_to runs.
  int s = -1;
  std::string received;
  bool connect_to(const std::string &port) {
    s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port string must be a number: std::stoi throws otherwise.
    a.sin_port = htons(uint16_t(std::stoi(port)));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
  }
  bool got(const std::string &line) {
    return e2e_wait_until([&] {
      char buffer[512];
      ssize_t n;
      while ((n = recv(s, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) received.append(buffer, size_t(n));
      return received.find(line) != std::string::npos;
    }, 20000);
  }
  ~SocketGuest() { close(s); }
};

// The first copy hosts on the port it is given, a second copy joins it, and the test
// joins as a third guest: each line typed or sent reaches everyone else.
TEST(Examples, ChatHostAndGuestsExchangeLines) {
  ASSERT_TRUE(e2e_have_display()) << "run under tools/with-xvfb.sh";
  std::string port = free_port();
  ExampleRun host, guest;
  host.process = e2e_spawn(example_path("chat"), {port, "Hal"}, "chat_host");
  host.window = e2e_find_window("Untitled", 30000);
  ASSERT_NE(host.window, 0u) << e2e_read_file(host.process.stderr_path);
  e2e_move(host.window, 0, 0);
  ASSERT_TRUE(shows(&host, "Hosting the chat on port " + port)) << e2e_screen_dump(host.screen);

  guest.process = e2e_spawn(example_path("chat"), {port, "Ada"}, "chat_guest");
  // The guest's window has the same title, so the host's window is excluded.
  guest.window = e2e_find_other_window("Untitled", host.window, 30000);
  ASSERT_NE(guest.window, 0u) << e2e_read_file(guest.process.stderr_path);
  // The two windows are placed apart on the display.
  e2e_move(guest.window, 640, 500);
  ASSERT_TRUE(shows(&guest, "Joined the chat on port " + port)) << e2e_screen_dump(guest.screen);
  EXPECT_TRUE(shows(&host, "A guest joined")) << e2e_screen_dump(host.screen);

  SocketGuest bob;
  ASSERT_TRUE(bob.connect_to(port));
  e2e_type(guest.window, "hello all");
  e2e_key(guest.window, "Return");
  EXPECT_TRUE(shows(&host, "Ada: hello all")) << e2e_screen_dump(host.screen);
  EXPECT_TRUE(bob.got("Ada: hello all\n")) << bob.received;

  std::string line = "Bob: hi there\n";
  // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. The whole line must
  // go out in one send.
  ASSERT_EQ(send(bob.s, line.data(), line.size(), MSG_NOSIGNAL), ssize_t(line.size()));
  EXPECT_TRUE(shows(&host, "Bob: hi there")) << e2e_screen_dump(host.screen);
  EXPECT_TRUE(shows(&guest, "Bob: hi there")) << e2e_screen_dump(guest.screen);

  e2e_type(host.window, "welcome");
  e2e_key(host.window, "Return");
  EXPECT_TRUE(shows(&guest, "Hal: welcome")) << e2e_screen_dump(guest.screen);
  EXPECT_TRUE(bob.got("Hal: welcome\n")) << bob.received;

  // The guest leaves first, then the host. Escape is pressed again until each process exits.
  for (ExampleRun *run : {&guest, &host}) {  // Esc leaves
    EXPECT_TRUE(e2e_wait_until([&] {
      e2e_key(run->window, "Escape");
      return e2e_wait_exit(&run->process, 500);
    }, 20000));
    EXPECT_EQ(run->process.exit_code, 0);
    e2e_kill(&run->process);
  }
}

// Paint draws a stroke of colour 14 wherever the pointer is dragged with the left
// button held, and the right button rubs it out again.
TEST(Examples, PaintDrawsWhereTheMouseIsDragged) {
  ExampleRun run;
  expect_screen("paint", {"Drag to paint"}, &run);
  // Colours are read as 0xRRGGBB. A pixel counts as painted when red and green are above 200 and
  // blue is below 128.
  auto painted = [](const E2eImage &image, int x, int y) {
    uint32_t p = image.at(x, y);
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) < 128;
  };
  // A point and whether it should be painted.
  struct Spot {
    int x, y;
    bool painted;
  };
  // All spots must match in the same screenshot. On timeout the last image is saved under the
  // step's name.
  auto expect_spots = [&](const std::vector<Spot> &spots, const char *step) {
    E2eImage image;
    bool seen = e2e_wait_until([&] {
      if (!e2e_grab(run.window, &image) || image.width < 640 || image.height < 480) return false;
      for (const Spot &s : spots)
        if (painted(image, s.x, s.y) != s.painted) return false;
      return true;
    }, 20000);
    EXPECT_TRUE(seen) << step << "; screenshot " << e2e_save_image(image, e2e_output_path("paint_" + std::string(step)));
  };
  // Button 1 drags along 100,100 → 300,100 → 300,220. Spots on that path must be painted, and the
  // ones away from it must stay clear.
  ASSERT_TRUE(e2e_drag(run.window, {{100, 100}, {300, 100}, {300, 220}}, 1));
  expect_spots({{103, 103, true}, {203, 100, true}, {299, 99, true}, {301, 160, true}, {302, 219, true},
                {200, 300, false}, {400, 100, false}, {150, 180, false}}, "drawn");
  // Button 3 rubs out 300,170 to 300,220. 301,120 stays painted, while 301,180 and 302,219 are
  // cleared.
  ASSERT_TRUE(e2e_drag(run.window, {{300, 170}, {300, 220}}, 3));
  expect_spots({{203, 100, true}, {301, 120, true}, {301, 180, false}, {302, 219, false}, {200, 300, false}}, "rubbed out");
  e2e_key(run.window, "space");
  // Space ends the program, which must exit by itself with code 0.
  EXPECT_TRUE(e2e_wait_exit(&run.process, 20000));
  EXPECT_EQ(run.process.exit_code, 0);
}
