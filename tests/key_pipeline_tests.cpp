// Key pipeline: key codes to BIOS buffer entries, key-hit values, status bytes, the
// scan-code buffer, keypad columns, control keys and key traps.
#include "core/core.h"
#include "fixture.h"
#include "input/input.h"
#include "platform/keylocks.h"
#include "screen/screen.h"
#include "strings/strings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Entry = std::pair<int, int>;

// Resets the runtime, then starts the keyboard from a value-initialised PlatKeyState. Every case
// calls this first, so no modifier, lock, queued entry, hit value or scan code carries over from
// the case before.
static void fresh_keyboard() {
  rt_test_init();
  kbd_startup_from(PlatKeyState{});
}

// Reads one element of conventional memory at an absolute address. The BIOS_* constants are used
// as such addresses, while the head and tail values read through them are offsets from 0x400.
static int bios(int address) { return conventional_memory[address]; }

// The BIOS buffer's entries, head to tail, without taking them.
static std::vector<Entry> queue_entries() {
  std::vector<Entry> out;
  // Each entry takes two bytes, the character and then the scan code, and stepping past
  // BIOS_KBD_LAST wraps to BIOS_KBD_FIRST. Head equal to tail means empty. For example, after a
  // reset head and tail are both 30, and one queued key reads 0x41E and 0x41F and moves the tail
  // to 32.
  for (int at = bios(BIOS_KBD_HEAD); at != bios(BIOS_KBD_TAIL); at = at + 2 > BIOS_KBD_LAST ? BIOS_KBD_FIRST : at + 2)
    out.push_back({bios(0x400 + at), bios(0x401 + at)});
  return out;
}

// Drains the key-hit ring until kbd_next_key_event returns 0. Zero is the end marker, and the
// values are consumed, so a second call right after returns an empty vector.
static std::vector<int32_t> hit_values() {
  std::vector<int32_t> out;
  while (int32_t v = kbd_next_key_event()) out.push_back(v);
  return out;
}

// One toolkit event: a character, a special key, or a key code straight into the pipeline.
enum Kind { CHAR, SPECIAL, CODE };
// Step fields: kind picks the entry point, key is a character, a special-key number or a key code,
// and modifiers is the KBD_MOD_* mask sent with the event.
struct Step {
  Kind kind;
  int32_t key;
  bool down;
  int32_t modifiers;
};

// CHAR and SPECIAL steps go through the toolkit translation. CODE steps call kbd_key_down or
// kbd_key_up directly, so they can use key codes, such as KEY_PAUSE, that no toolkit event maps to
// here.
static void run(const std::vector<Step> &steps) {
  for (const Step &s : steps) {
    if (s.kind == CHAR) kbd_char_event(s.key, s.down, s.modifiers);
    if (s.kind == SPECIAL) kbd_special_event(s.key, s.down, s.modifiers);
    if (s.kind == CODE) s.down ? kbd_key_down(s.key) : kbd_key_up(s.key);
  }
}

// Builds a press followed by a release, both carrying the same modifier mask.
static std::vector<Step> tap(Kind kind, int32_t key, int32_t mods = 0) { return {{kind, key, true, mods}, {kind, key, false, mods}}; }

// modifier (special-key number) held around a tap
static std::vector<Step> with(int32_t special, int32_t mods, std::vector<Step> inner) {
  // The modifier's own press carries no mask, each inner step gets mods OR'd in, and the
  // modifier's release still carries mods. This ordering yields hit values such as 100304, 65,
  // -65, -100304 for Shift+A.
  std::vector<Step> out{{SPECIAL, special, true, 0}};
  for (Step s : inner) {
    s.modifiers |= mods;
    out.push_back(s);
  }
  out.push_back({SPECIAL, special, false, mods});
  return out;
}

constexpr int32_t SH = KBD_MOD_SHIFT, CT = KBD_MOD_CTRL, AL = KBD_MOD_ALT;
// Special-key numbers of the left modifiers. The right ones used below are 113 for Shift and 115
// for Ctrl.
constexpr int32_t L_SHIFT = 112, L_CTRL = 114, L_ALT = 116;

// entries is the expected BIOS buffer from head to tail. hits is the expected key-hit sequence,
// with a press as a positive value and its release as the negated value.
struct KeyCase {
  const char *name;
  std::vector<Step> steps;
  std::vector<Entry> entries;
  std::vector<int32_t> hits;
};

TEST(KeyPipeline, EdgeCaseTable) {
  // The BIOS character and the hit value can differ. Ctrl+C queues character 3 but reports hit 99.
  // Ctrl+Enter and Ctrl+J both queue 10 but report 13. Modifier presses, Alt+Enter and Esc with
  // Alt put nothing in the buffer. Pause then a expects no entry and only the two release values.
  const std::vector<KeyCase> cases = {
      {"a", tap(CHAR, 'a'), {{97, 30}}, {97, -97}},
      {"Shift+A", with(L_SHIFT, SH, tap(CHAR, 'A')), {{65, 30}}, {100304, 65, -65, -100304}},
      {"Ctrl+C", with(L_CTRL, CT, tap(CHAR, 3)), {{3, 46}}, {100306, 99, -99, -100306}},
      {"Ctrl+Enter", with(L_CTRL, CT, tap(CHAR, 10)), {{10, 28}}, {100306, 13, -13, -100306}},
      {"Shift+Tab", with(L_SHIFT, SH, tap(CHAR, 9)), {{0, 15}}, {100304, 9, -9, -100304}},
      {"F1", tap(SPECIAL, 1), {{0, 59}}, {0x3B00, -0x3B00}},
      {"Alt+X", with(L_ALT, AL, tap(CHAR, 'x')), {{0, 45}}, {100308, 120, -120, -100308}},
      {"Up", tap(SPECIAL, 101), {{0, 72}}, {0x4800, -0x4800}},
      {"Shift+F11", with(L_SHIFT, SH, tap(SPECIAL, 11)), {{0, 135}}, {100304, 0x8500, -0x8500, -100304}},
      {"Delete", tap(CHAR, 127), {{0, 83}}, {0x5300, -0x5300}},
      {"Ctrl+Backspace", with(L_CTRL, CT, tap(CHAR, 127)), {{0, 147}}, {100306, 0x5300, -0x5300, -100306}},
      {"Ctrl+J", with(L_CTRL, CT, tap(CHAR, 10)), {{10, 28}}, {100306, 13, -13, -100306}},
      {"Pause then a", {{CODE, KEY_PAUSE, true, 0}, {CODE, KEY_PAUSE, false, 0}, {CHAR, 'a', true, 0}, {CHAR, 'a', false, 0}},
       {}, {-100019, -97}},
      {"Alt+Enter", with(L_ALT, AL, tap(CHAR, 13)), {}, {100308, -13, -100308}},
      {"Shift alone", {{SPECIAL, L_SHIFT, true, 0}}, {}, {100304}},
      {"Esc with Alt", with(L_ALT, AL, tap(CHAR, 27)), {}, {100308, 27, -27, -100308}},
      {"Right Ctrl+Up", with(115, CT, tap(SPECIAL, 101)), {{0, 0x8D}}, {100305, 0x4800, -0x4800, -100305}},
      {"Shift+Insert", with(L_SHIFT, SH, tap(SPECIAL, 108)), {{0, 82}}, {100304, 0x5200, -0x5200, -100304}},
  };
  for (const KeyCase &c : cases) {
    fresh_keyboard();
    // Cleared before each case because the Pause case sets it, and the last check of every case
    // expects bit 0 clear.
    program_paused = 0;
    run(c.steps);
    EXPECT_EQ(queue_entries(), c.entries) << c.name;
    EXPECT_EQ(hit_values(), c.hits) << c.name;
    EXPECT_EQ(program_paused & 1, 0) << c.name;
  }
}

// In the flags byte, left Shift is 0x02 and right Shift is 0x01, and each bit is cleared by its
// own release. A modifier alone never queues a buffer entry.
TEST(KeyPipeline, ShiftAloneSetsItsStatusBitOnly) {
  fresh_keyboard();
  kbd_special_event(L_SHIFT, true, 0);
  EXPECT_EQ(bios(BIOS_KBD_FLAGS), 0x02);
  kbd_special_event(113, true, SH);  // right Shift too
  EXPECT_EQ(bios(BIOS_KBD_FLAGS), 0x03);
  kbd_special_event(L_SHIFT, false, SH);
  kbd_special_event(113, false, SH);
  EXPECT_EQ(bios(BIOS_KBD_FLAGS), 0x00);
  EXPECT_TRUE(queue_entries().empty());
}

TEST(KeyPipeline, StatusBytesFollowModifiersAndLocks) {
  struct Case {
    int32_t code;
    int f417, f418, f496;
  };
  // Bit 0x10 of the third flags byte is set in every case, so the fresh start sets it. The
  // right-hand Ctrl and Alt set 0x01 and 0x02 in that byte, the left-hand ones set them in the
  // second byte, and both sides set the shared bit in the first byte. Insert and Scroll Lock set
  // the same bit in the first two bytes.
  const Case cases[] = {
      {KEY_RIGHT_SHIFT, 0x01, 0x00, 0x10}, {KEY_LEFT_SHIFT, 0x02, 0x00, 0x10}, {KEY_LEFT_CTRL, 0x04, 0x01, 0x10},
      {KEY_RIGHT_CTRL, 0x04, 0x00, 0x11},  {KEY_LEFT_ALT, 0x08, 0x02, 0x10},   {KEY_RIGHT_ALT, 0x08, 0x00, 0x12},
      {KEY_NUM_LOCK, 0x20, 0x00, 0x10},    {KEY_CAPS_LOCK, 0x40, 0x00, 0x10},  {KEY_SCROLL_LOCK, 0x10, 0x10, 0x10},
      {KEY_INSERT, 0x80, 0x80, 0x10},
  };
  for (const Case &c : cases) {
    fresh_keyboard();
    kbd_key_down(c.code);
    EXPECT_EQ(bios(BIOS_KBD_FLAGS), c.f417) << c.code;
    EXPECT_EQ(bios(BIOS_KBD_FLAGS2), c.f418) << c.code;
    EXPECT_EQ(bios(BIOS_KBD_FLAGS3), c.f496) << c.code;
  }
}

TEST(KeyPipeline, InsertAndScrollLockToggleTheirPseudoKeys) {
  // Insert toggles bit 0x80 of the first flags byte only on a fresh press. Bit 0x80 of the second
  // byte clears on release. Shift+Insert does not toggle at all, and Scroll Lock flips the
  // KEY_SCROLL_LOCK_ON pseudo-key instead of queuing anything.
  fresh_keyboard();
  kbd_key_down(KEY_INSERT);
  kbd_key_down(KEY_INSERT);  // auto-repeat: already held, no second toggle
  kbd_key_up(KEY_INSERT);
  EXPECT_EQ(bios(BIOS_KBD_FLAGS), 0x80);
  EXPECT_EQ(bios(BIOS_KBD_FLAGS2), 0x00);
  kbd_key_down(KEY_INSERT);
  kbd_key_up(KEY_INSERT);
  EXPECT_EQ(bios(BIOS_KBD_FLAGS), 0x00);
  kbd_key_down(KEY_LEFT_SHIFT);  // Shift+Insert leaves insert mode alone
  kbd_key_down(KEY_INSERT);
  kbd_key_up(KEY_INSERT);
  kbd_key_up(KEY_LEFT_SHIFT);
  EXPECT_EQ(bios(BIOS_KBD_FLAGS) & 0x80, 0);

  kbd_key_down(KEY_SCROLL_LOCK);
  kbd_key_up(KEY_SCROLL_LOCK);
  EXPECT_EQ(kbd_is_held(KEY_SCROLL_LOCK_ON), 1);
  EXPECT_EQ(bios(BIOS_KBD_FLAGS), 0x10);
  kbd_key_down(KEY_SCROLL_LOCK);
  kbd_key_up(KEY_SCROLL_LOCK);
  EXPECT_EQ(kbd_is_held(KEY_SCROLL_LOCK_ON), 0);
  // Four entries, because the auto-repeat press still queues even though it does not toggle, while
  // the Scroll Lock presses queue none.
  EXPECT_EQ(queue_entries().size(), 4u);  // the Insert presses, (0, 82) each
}

TEST(KeyPipeline, KeypadColumnsWithAndWithoutNumLock) {
  struct Case {
    const char *name;
    int32_t modifier;  // key code held first, 0 none
    int32_t code;
    Entry entry;
    int32_t hit;
  };
  // Codes 1002xx are the keypad's Num Lock column and 2000xx its navigation column. Shift swaps
  // the two columns in the BIOS entry: pad 1 with Shift queues (0, 79), and pad End with Shift
  // queues ('1', 79). The hit value keeps the code's own identity whatever the modifier.
  const Case cases[] = {
      {"pad 1 Num Lock", 0, 100257, {'1', 79}, '1'},
      {"pad 1 Num Lock+Shift", KEY_LEFT_SHIFT, 100257, {0, 79}, '1'},
      {"pad 1 Num Lock+Ctrl", KEY_LEFT_CTRL, 100257, {0, 0x75}, '1'},
      {"pad 5 Num Lock", 0, 100261, {'5', 76}, '5'},
      {"pad . Num Lock", 0, 100266, {'.', 83}, '.'},
      {"pad End", 0, 200001, {0, 79}, 0x4F00},
      {"pad End+Shift", KEY_LEFT_SHIFT, 200001, {'1', 79}, 0x4F00},
      {"pad centre", 0, 200005, {0, 76}, 0x4C00},
      {"pad Delete", 0, KEY_PAD_NAV_DELETE, {0, 83}, 0x5300},
      {"pad /", 0, 100267, {'/', 53}, '/'},
      {"pad / Alt", KEY_LEFT_ALT, 100267, {0, 0xA4}, '/'},
      {"pad *", 0, 100268, {'*', 55}, '*'},
      {"pad Enter", 0, KEY_PAD_ENTER, {13, 28}, 13},
      {"pad Enter Ctrl", KEY_RIGHT_CTRL, KEY_PAD_ENTER, {10, 28}, 13},
  };
  for (const Case &c : cases) {
    fresh_keyboard();
    if (c.modifier) kbd_key_down(c.modifier);
    // Discards the modifier's press value so that only the keypad key's hit remains to compare.
    hit_values();
    kbd_key_down(c.code);
    EXPECT_EQ(queue_entries(), std::vector<Entry>{c.entry}) << c.name;
    EXPECT_EQ(hit_values(), std::vector<int32_t>{c.hit}) << c.name;
  }
}

TEST(KeyPipeline, HeldKeysCountKeypadTwins) {
  // A keypad code also counts as held under its main-key equivalent, so '1', 0x4800 and 13 read as
  // held while their keypad keys are down. Releasing the keypad code clears the equivalent too.
  fresh_keyboard();
  kbd_key_down(100257);       // keypad 1, Num Lock on
  kbd_key_down(200008);       // keypad Up, Num Lock off
  kbd_key_down(100271);       // keypad Enter
  EXPECT_EQ(kbd_is_held('1'), 1);
  EXPECT_EQ(kbd_is_held(0x4800), 1);
  EXPECT_EQ(kbd_is_held(13), 1);
  EXPECT_EQ(kbd_is_held('2'), 0);
  EXPECT_EQ(kbd_is_held(0x4D00), 0);
  kbd_key_down(200005);  // keypad centre, Num Lock off
  EXPECT_EQ(kbd_is_held(0x4C00), 1);
  kbd_key_up(100257);
  EXPECT_EQ(kbd_is_held('1'), 0);
  kbd_key_down('+');
  EXPECT_EQ(kbd_is_held(100270), 0);  // twins go one way only
}

TEST(KeyPipeline, ReleaseAfterModifierMatchesThePressedCharacter) {
  // The release arrives as 'a' after Shift is gone, yet it ends the 'A' press: 'A' is no longer
  // held and the release value is -65, not -97. Shift's release value comes before it because it
  // happened first.
  fresh_keyboard();
  kbd_special_event(L_SHIFT, true, 0);
  kbd_char_event('A', true, SH);
  kbd_special_event(L_SHIFT, false, SH);
  kbd_char_event('a', false, 0);  // the toolkit reports the release as 'a'
  EXPECT_EQ(kbd_is_held('A'), 0);
  EXPECT_EQ(hit_values(), (std::vector<int32_t>{100304, 65, -100304, -65}));
}

TEST(KeyPipeline, ModifierReleasedElsewhereIsLetGo) {
  // Alt is down in the pipeline, but the character event carries no Alt. Alt's release is made
  // first, so -100308 precedes 'x'. The Alt flag bit clears, and the buffer gets a plain ('x', 45)
  // rather than an Alt entry.
  fresh_keyboard();
  kbd_special_event(L_ALT, true, 0);
  kbd_char_event('x', true, 0);  // the event says Alt is up: its release went to another window
  EXPECT_EQ(queue_entries(), (std::vector<Entry>{{'x', 45}}));
  EXPECT_EQ(hit_values(), (std::vector<int32_t>{100308, -100308, 'x'}));
  EXPECT_EQ(bios(BIOS_KBD_FLAGS) & 0x08, 0);
}

TEST(KeyPipeline, SixteenthKeyIsLost) {
  // Because head equal to tail means empty, the ring here holds at most 15 entries. The 16th press
  // is dropped from the BIOS buffer only, and the key-hit ring still records it.
  fresh_keyboard();
  for (int i = 0; i < 16; i++) kbd_key_down('a' + i);
  std::vector<Entry> entries = queue_entries();
  ASSERT_EQ(entries.size(), 15u);
  EXPECT_EQ(entries.front().first, 'a');
  EXPECT_EQ(entries.back().first, 'a' + 14);
  EXPECT_EQ(hit_values().size(), 16u);  // the key-hit ring still has it
}

TEST(KeyPipeline, BufferIndexesPokedOutsideTheBufferRefuseKeys) {
  fresh_keyboard();
  // With both indexes set to 61, the key is refused. Nothing is written at that offset and the
  // tail does not move.
  conventional_memory[BIOS_KBD_TAIL] = 61;
  conventional_memory[BIOS_KBD_HEAD] = 61;
  kbd_key_down('a');
  EXPECT_EQ(bios(0x400 + 61), 0);
  EXPECT_EQ(bios(BIOS_KBD_TAIL), 61);
}

TEST(KeyPipeline, KeyHitRingKeepsTheNewest8191) {
  // 8197 releases into a ring that keeps 8191 values. The oldest 6 are lost, so the first value
  // left is -(300000 + 7).
  fresh_keyboard();
  for (int32_t v = 1; v <= 8197; v++) kbd_key_up(300000 + v);  // releases of codes without side effects
  std::vector<int32_t> values = hit_values();
  ASSERT_EQ(values.size(), 8191u);
  EXPECT_EQ(values.front(), -300007);
  EXPECT_EQ(values.back(), -308197);
}

TEST(KeyPipeline, ScanCodesMakeBreakAndDeduplicated) {
  // Before any key, the read returns 0x81. A make code is the key's make byte, and its break is
  // that byte plus 128: 'a' gives 30 and 158, Left Shift gives 42, and 0x3B00 gives 59 and 187.
  // Reading past the end keeps returning the last byte.
  fresh_keyboard();
  EXPECT_EQ(kbd_read_scan_code(), 0x81);
  kbd_key_down('a');
  kbd_key_down('a');  // repeat: same byte as the last, not appended
  kbd_key_up('a');
  kbd_key_down(KEY_LEFT_SHIFT);
  kbd_key_down(0x3B00);
  kbd_key_up(0x3B00);
  kbd_key_down(0x1234);  // extended code without a record: no scan code
  std::vector<int32_t> codes;
  for (int i = 0; i < 6; i++) codes.push_back(kbd_read_scan_code());
  EXPECT_EQ(codes, (std::vector<int32_t>{30, 158, 42, 59, 187, 187}));  // then the last again
}

TEST(KeyPipeline, ScanBufferDropsOldestWhenFull) {
  fresh_keyboard();
  // 150 taps make 300 codes. The 256 newest are kept, so the first 44 codes, 22 taps, are dropped.
  // The oldest survivor is the press of tap 23, 'a' + 22 = 'w', whose make code is 17.
  for (int i = 0; i < 150; i++) {
    kbd_key_down('a' + i % 26);
    kbd_key_up('a' + i % 26);
  }
  // 300 codes, the newest 256 kept: the first left is the press of the 23rd letter, w.
  EXPECT_EQ(kbd_read_scan_code(), 17);
  int32_t last = 0;
  for (int i = 1; i < 256; i++) last = kbd_read_scan_code();
  EXPECT_EQ(last, key_table['t'][KC_MAKE] + 128);  // key 149 is t (149 % 26 = 19)
  EXPECT_EQ(kbd_read_scan_code(), last);
}

TEST(KeyPipeline, BreakEndsOrIsTrapped) {
  // Ctrl+Scroll Lock sets end_requested and does not toggle Scroll Lock. With exit_trapping set,
  // KEY_BREAK sets bit 2 of window_close_requested instead, and it queues no entry either way.
  fresh_keyboard();
  kbd_key_down(KEY_LEFT_CTRL);
  kbd_key_down(KEY_SCROLL_LOCK);  // Ctrl+Scroll Lock is Break
  EXPECT_EQ(end_requested, 1);
  EXPECT_EQ(kbd_is_held(KEY_SCROLL_LOCK_ON), 0);
  end_requested = 0;
  exit_trapping = 1;
  kbd_key_down(KEY_BREAK);
  EXPECT_EQ(end_requested, 0);
  EXPECT_EQ(window_close_requested & 2, 2);
  EXPECT_TRUE(queue_entries().empty());
}

TEST(KeyPipeline, PauseAndCtrlNumLockPauseUntilTheNextKeyDown) {
  // Pause sets bit 0 of program_paused and raises event_pending. Only a later key-down clears the
  // bit. Right Ctrl followed by Num Lock sets it again.
  fresh_keyboard();
  event_pending = 0;
  kbd_key_down(KEY_PAUSE);
  EXPECT_EQ(program_paused & 1, 1);
  EXPECT_EQ(event_pending, 1);
  kbd_key_up(KEY_PAUSE);  // releases do not resume
  EXPECT_EQ(program_paused & 1, 1);
  kbd_key_down(KEY_LEFT_SHIFT);  // any key-down resumes, even a modifier
  EXPECT_EQ(program_paused & 1, 0);
  kbd_key_up(KEY_LEFT_SHIFT);
  kbd_key_down(KEY_RIGHT_CTRL);
  kbd_key_down(KEY_NUM_LOCK);
  EXPECT_EQ(program_paused & 1, 1);
}

TEST(KeyPipeline, StartUpTakesOverLocksAndModifiers) {
  rt_test_init();
  PlatKeyState state{};
  state.caps_lock_on = state.num_lock_on = state.scroll_lock_on = true;
  state.left_ctrl = true;
  kbd_startup_from(state);
  kbd_reset_queues();
  // 0x74 is 0x04 (Ctrl), 0x10 (Scroll Lock), 0x20 (Num Lock) and 0x40 (Caps Lock).
  // kbd_reset_queues empties the key-hit ring and the BIOS buffer and puts head and tail back at
  // 30.
  EXPECT_EQ(bios(BIOS_KBD_FLAGS), 0x74);  // Ctrl, Scroll, Num, Caps
  EXPECT_EQ(program_paused & 1, 0);       // Num Lock found on with Ctrl is no Pause
  EXPECT_EQ(kbd_next_key_event(), 0);
  EXPECT_TRUE(queue_entries().empty());
  EXPECT_EQ(bios(BIOS_KBD_HEAD), 30);
  EXPECT_EQ(bios(BIOS_KBD_TAIL), 30);
}

TEST(KeyPipeline, LockSyncIsAppliedOnTheDisplayThreadSide) {
  // kbd_sync_locks_to only posts the wanted lock states, and the flags change when
  // kbd_apply_lock_events runs. 0x50 is Caps Lock 0x40 plus Scroll Lock 0x10. Across both applies,
  // only one press and release pair of values reaches the key-hit ring.
  fresh_keyboard();
  PlatKeyState state{};
  state.caps_lock_on = state.scroll_lock_on = true;
  kbd_sync_locks_to(state);
  kbd_sync_locks_to(state);  // posted twice before the display thread ran: still one key-down
  EXPECT_EQ(bios(BIOS_KBD_FLAGS), 0x00);
  kbd_apply_lock_events();
  EXPECT_EQ(bios(BIOS_KBD_FLAGS), 0x50);
  state.caps_lock_on = false;
  kbd_sync_locks_to(state);
  kbd_apply_lock_events();
  EXPECT_EQ(bios(BIOS_KBD_FLAGS), 0x10);
  EXPECT_EQ(hit_values(), (std::vector<int32_t>{100301, -100301}));
}

TEST(KeyTable, SpotChecks) {
  struct Case {
    int record;
    std::vector<int32_t> columns;  // identity, make, plain, shift, ctrl, alt
  };
  // Records 0 to 255 are indexed by character. Extended codes sit at 256 plus the high byte, so
  // plain 0x4400 is at 256 + 68 because 0x44 = 68. Keypad keys sit at 512 plus an index, and their
  // identity column holds the full index, for example 525. 'Q' shares 'q''s identity, and record
  // 200 is all zero.
  const Case cases[] = {
      {'q', {'q', 16, 'q', 'q', 17, 0x1000}},
      {'Q', {'q', 16, 'Q', 'Q', 17, 0x1000}},
      {'6', {'6', 7, '6', '6', 30, 0x7D00}},
      {'^', {'^', 7, '^', '^', 30, 0x7D00}},
      {'"', {'"', 40, '"', '"', 0, 0x2800}},
      {'|', {'|', 43, '|', '|', 28, 0x2B00}},
      {9, {9, 15, 9, 0x0F00, 0x9400, 0}},
      {200, {200, 0, 0, 0, 0, 0}},
      {256 + 68, {68, 68, 0x4400, 0x5D00, 0x6700, 0x7100}},
      {256 + 134, {134, 88, 0x8600, 0x8800, 0x8A00, 0x8C00}},
      {256 + 81, {81, 81, 0x5100, 0x5100, 0x7600, 0xA100}},
      {256 + 44, {44, 0, 0, 0, 0, 0}},
      {512 + 13, {525, 74, '-', '-', 0x8E00, 0x4A00}},
  };
  for (const Case &c : cases)
    for (int col = 0; col < 6; col++) EXPECT_EQ(key_table[c.record][col], c.columns[col]) << c.record << " col " << col;
  // Keypad records have Num Lock columns beyond the six checked above.
  EXPECT_EQ(key_table[512 + 7][KC_NUM_LOCK], '7');
  EXPECT_EQ(key_table[512 + 7][KC_NUM_LOCK_SHIFT], 0x4700);
}

TEST(KeyTraps, DefinedTrapTakesTheKeyAndItsRelease) {
  // With trap_defined set and state 1, each press, auto-repeat included, adds to pending and
  // raises event_pending. Neither the press nor its release reaches the buffer or the key-hit
  // ring. With state 2, pending stops at 1.
  fresh_keyboard();
  KeyTrapSlot &f1 = key_trap_slots[1];
  f1.trap_defined = 1;
  f1.state = 1;
  event_pending = 0;
  kbd_special_event(1, true, 0);
  kbd_special_event(1, true, 0);
  EXPECT_EQ(f1.pending, 2);
  EXPECT_EQ(event_pending, 1);
  kbd_special_event(1, false, 0);
  EXPECT_TRUE(queue_entries().empty());
  EXPECT_EQ(hit_values(), std::vector<int32_t>{});  // neither press nor release reported
  f1.state = 2;  // stopped: one event remembered
  kbd_special_event(1, true, 0);
  kbd_special_event(1, true, 0);
  EXPECT_EQ(f1.pending, 1);
}

TEST(KeyTraps, UndefinedSlotsLeaveKeysAlone) {
  // An ON state without trap_defined leaves F1 to go through as usual, queuing (0, 59).
  fresh_keyboard();
  key_trap_slots[1].state = 1;  // ON without a handler: not a trap
  kbd_special_event(1, true, 0);
  EXPECT_EQ(queue_entries(), (std::vector<Entry>{{0, 59}}));
}

TEST(KeyTraps, ScanCodeTrapHonoursShiftFlags) {
  // A slot with a scan code traps only if the flags also match. shift_flags 0 requires Shift up,
  // so Shift+A passes to the buffer. Setting Shift's bit 0x02 makes it trap. Bit 0x80 limits the
  // trap to the extended key, so keypad 8 in its navigation column, which shares scan code 72, is
  // not trapped.
  fresh_keyboard();
  KeyTrapSlot &slot = key_trap_slots[15];
  slot.trap_defined = 1;
  slot.state = 1;
  slot.scan_code = 30;  // the A key, no modifier
  kbd_key_down('a');
  EXPECT_EQ(slot.pending, 1);
  kbd_key_down(KEY_LEFT_SHIFT);
  kbd_key_down('A');
  EXPECT_EQ(slot.pending, 1);  // flags ask for Shift up
  EXPECT_EQ(queue_entries(), (std::vector<Entry>{{'A', 30}}));
  slot.shift_flags = 0x02;
  kbd_key_down('A');
  EXPECT_EQ(slot.pending, 2);

  KeyTrapSlot &up = key_trap_slots[16];
  up.trap_defined = 1;
  up.state = 1;
  up.scan_code = 72;
  up.shift_flags = 0x80;  // extended: the arrow, not keypad 8
  kbd_key_up(KEY_LEFT_SHIFT);
  kbd_key_down(200008);
  EXPECT_EQ(up.pending, 0);
  kbd_key_down(0x4800);
  EXPECT_EQ(up.pending, 1);
}

TEST(KeyTraps, SoftKeyTypesItsText) {
  fresh_keyboard();
  // The text has to be published with kbd_soft_key_publish before the key-down path uses it. F2
  // then queues the text's characters with their scan codes, each with a press and release value,
  // and no entry of its own.
  key_trap_slots[2].soft_key_text = rtstr_from_cstr("hi");  // F2
  kbd_soft_key_publish(2);
  kbd_special_event(2, true, 0);
  kbd_special_event(2, false, 0);
  EXPECT_EQ(queue_entries(), (std::vector<Entry>{{'h', 35}, {'i', 23}}));
  EXPECT_EQ(hit_values(), (std::vector<int32_t>{'h', -'h', 'i', -'i'}));
  EXPECT_EQ(taken_key_count, 0);
}

// F1 pressed again and again on the display thread while the program thread assigns
// strings of 0.3 to 9.6 MB, which compacts and grows string memory and moves the soft
// key's own string: the key-down path types from its copy, so only the text's bytes
// arrive, and nothing reads memory that has moved.
TEST(KeyTraps, SoftKeyTypedWhileStringMemoryMoves) {
  fresh_keyboard();
  scr_key_define(1, rtstr_from_cstr("abc"));
  std::atomic<bool> done{false};
  // The display thread presses and releases F1 until done is set. Relaxed ordering only has to
  // stop the loop eventually, and join orders everything else.
  std::thread display([&] {
    while (!done.load(std::memory_order_relaxed)) {
      kbd_special_event(1, true, 0);
      kbd_special_event(1, false, 0);
    }
  });
  RtString *big = rtstr_new(0, false);
  std::string typed;
  for (int round = 0; round < 100; round++) {
    // Each round swaps the definition between two strings of the same three letters, so any byte
    // other than a, b or c in typed would come from memory that moved.
    scr_key_define(1, rtstr_from_cstr(round % 2 ? "abc" : "cab"));  // a new place at the top
    // Six assignments per round, at 300000, 600000 and so on up to 9600000 bytes. Each step frees
    // its temporaries back to the mark so that string memory keeps being compacted and regrown.
    for (int32_t size = 300000; size <= 9600000; size *= 2) {
      uint32_t mark = temp_count;
      rtstr_assign(big, rtstr_space(size));
      // kbd_inkey returns an empty string once no key is waiting, which ends the inner read loop.
      for (RtString *key = kbd_inkey(); key->length > 0; key = kbd_inkey()) typed += char(key->bytes[0]);
      rtstr_release_temps(mark, 0);
    }
  }
  done.store(true);
  display.join();
  EXPECT_FALSE(typed.empty());
  EXPECT_EQ(typed.find_first_not_of("abc"), std::string::npos) << typed;
}
