// String memory: take-over, growth in place and relocation, fixed-length assignment,
// concatenation, temporaries and their release, compaction, area growth, low strings.
#include "errors/errors.h"
#include "fixture.h"
#include "strings/string_private.h"
#include "string_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a disposable temporary holding text: the true argument of rtstr_new gives a string with a
// temp_list slot, as the 70000-string test checks, and its bytes are filled directly. The length,
// not a terminator, bounds the text, so any byte may appear in it.
RtString *temp_text(const std::string &text) {
  RtString *s = rtstr_new(uint32_t(text.size()), true);
  memcpy(s->bytes, text.data(), text.size());
  return s;
}

// Makes an empty permanent variable and assigns a fresh temporary to it, so the variable takes
// over the temporary's bytes instead of copying them. rtstr_assign returns its destination, so the
// result is the variable itself.
RtString *variable_with(const std::string &text) {
  RtString *v = rtstr_new(0, false);
  return rtstr_assign(v, temp_text(text));
}

// Copies exactly length bytes, so embedded NUL bytes and unterminated storage such as fixed
// strings or constants compare correctly.
std::string text_of(const RtString *s) { return std::string(reinterpret_cast<const char *>(s->bytes), size_t(s->length)); }

// Reads a 16-bit little-endian word. A low record is read as two such words: the length at offset
// 0 and the data-segment offset of the bytes at offset 2.
uint16_t low_word(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

class StringMemory : public ::testing::Test {
 protected:
  // rt_test_init runs before each test, so every test starts from the state checked in
  // StartUpState, for example temp_count 1 and low_top 8 bytes below LOW_AREA_END.
  void SetUp() override { rt_test_init(); }
};

}  // namespace

// temp_list slot 0 holds null, so the first real temporary lands in slot 1 and a release mark
// never goes under 1. The start-up low records are 4 bytes each, the size rtstr_new_low takes,
// which accounts for the 8 bytes under LOW_AREA_END.
TEST_F(StringMemory, StartUpState) {
  EXPECT_EQ(temp_count, 1u);
  EXPECT_EQ(temp_list[0], nullptr);
  EXPECT_EQ(string_area_size, 1048576u);
  ASSERT_NE(null_string, nullptr);
  EXPECT_EQ(null_string->length, 0);
  EXPECT_TRUE(null_string->in_low_memory);
  ASSERT_EQ(space_string->length, 1);
  EXPECT_EQ(space_string->bytes[0], ' ');
  EXPECT_EQ(space_string->bytes, data_segment + LOW_AREA_START);
  EXPECT_EQ(low_top, LOW_AREA_END - 8);  // the two records
  // If the second rtstr_init made records again, low_top would drop below LOW_AREA_END - 8, so an
  // unchanged low_top shows the call is idempotent.
  rtstr_init();                          // a second call changes nothing
  EXPECT_EQ(low_top, LOW_AREA_END - 8);
}

// Taking over moves the temporary's bytes, its main-list slot and its entry to v. temp_count falls
// back to mark because the temporary gives up its temp slot.
TEST_F(StringMemory, AssignTakesOverTemporaryWithoutCopy) {
  uint32_t mark = temp_count;
  RtString *v = rtstr_new(0, false);
  RtString *t = temp_text("HELLO");
  uint8_t *bytes = t->bytes;
  int32_t slot = t->list_slot;
  EXPECT_EQ(rtstr_assign(v, t), v);
  EXPECT_EQ(v->bytes, bytes);
  EXPECT_EQ(text_of(v), "HELLO");
  EXPECT_EQ(v->list_slot, slot);
  EXPECT_EQ(string_list.entries[slot], v);
  EXPECT_FALSE(v->is_temporary);
  EXPECT_EQ(temp_count, mark);
  // The temporary's descriptor went back to the pool: it is the next one handed out.
  EXPECT_EQ(rtstr_new(0, false), t);
  expect_main_list_consistent();
}

// v is the newest string in the area, so its bytes end at string_used and growing it only moves
// string_used forward. The source is a read-only constant that assign frees, so temp_count is back
// at its start value of 1.
TEST_F(StringMemory, MostRecentVariableGrowsInPlace) {
  RtString *v = rtstr_new(0, false);
  uint8_t *bytes = v->bytes;
  rtstr_assign(v, rtstr_from_cstr("A constant longer than thirty-two bytes of slack"));
  EXPECT_EQ(v->bytes, bytes);
  EXPECT_EQ(text_of(v), "A constant longer than thirty-two bytes of slack");
  EXPECT_EQ(string_used, size_t(v->bytes + v->length - string_area));
  EXPECT_EQ(temp_count, 1u);  // the read-only source was freed
}

// An empty variable reserves STRING_SLACK bytes, so next begins that far after older. The test
// relies on the slack being 32: 32 bytes end exactly at next->bytes and fit in place, but 33 would
// overwrite next. The longer text is therefore moved to the end of the area and takes the last
// main-list slot.
TEST_F(StringMemory, OlderVariableMovesOnlyWhenItReachesTheNextString) {
  RtString *older = rtstr_new(0, false);
  RtString *next = rtstr_new(0, false);  // starts right after the older one's slack
  rtstr_assign(next, rtstr_from_cstr("NEXT"));
  uint8_t *bytes = older->bytes;
  ASSERT_EQ(next->bytes, bytes + STRING_SLACK);
  std::string fits(32, 'f');
  rtstr_assign(older, rtstr_from_bytes(fits.data(), 32));
  EXPECT_EQ(older->bytes, bytes);
  std::string too_long(33, 'x');
  rtstr_assign(older, rtstr_from_bytes(too_long.data(), 33));
  EXPECT_NE(older->bytes, bytes);
  EXPECT_GT(older->bytes, next->bytes);
  EXPECT_EQ(older->list_slot, string_list.count - 1);
  EXPECT_EQ(text_of(older), too_long);
  EXPECT_EQ(text_of(next), "NEXT");
  expect_main_list_consistent();
}

// The PRINT pattern: a fresh variable made after the temporary takes it over and
// leaves a trailing hole; growing it later stays in place and drops that hole.
TEST_F(StringMemory, GrowthOverTrailingHolesCutsTheListBack) {
  // t is made before fresh, so fresh's own list slot comes later. Taking over t's bytes and slot
  // turns fresh's later slot into list_hole at the end of the list.
  RtString *t = temp_text("abc");
  RtString *fresh = rtstr_new(0, false);
  rtstr_assign(fresh, t);
  ASSERT_EQ(string_list.entries[string_list.count - 1], list_hole);
  uint8_t *bytes = fresh->bytes;
  // fresh's bytes are now the last live bytes in the area, so the growth stays in place. The
  // trailing hole entry is dropped, which makes fresh the last list entry again.
  rtstr_assign(fresh, rtstr_from_cstr("a text long enough to pass the old slack"));
  EXPECT_EQ(fresh->bytes, bytes);
  EXPECT_EQ(fresh->list_slot, string_list.count - 1);
  EXPECT_EQ(string_used, size_t(fresh->bytes + fresh->length - string_area));
  EXPECT_EQ(text_of(fresh), "a text long enough to pass the old slack");
  expect_main_list_consistent();
}

// A shorter source is copied into the destination's existing bytes from their start, and the
// length shrinks from 11 to 3. Self-assignment returns v with its text unchanged.
TEST_F(StringMemory, ShorterSourceIsCopiedOverTheStart) {
  RtString *v = variable_with("LONGER TEXT");
  RtString *w = variable_with("abc");
  uint8_t *bytes = v->bytes;
  rtstr_assign(v, w);
  EXPECT_EQ(v->bytes, bytes);
  EXPECT_EQ(text_of(v), "abc");
  EXPECT_EQ(text_of(w), "abc");  // a permanent source is left alone
  EXPECT_EQ(rtstr_assign(v, v), v);
  EXPECT_EQ(text_of(v), "abc");
}

// A fixed-length destination keeps its length: shorter sources are padded with spaces and longer
// ones are cut, so "ABCDEFG" into 5 bytes gives "ABCDE". Because storage[5] stays 0, nothing is
// written past the 5 wrapped bytes.
TEST_F(StringMemory, FixedLengthDestinationPadsAndCuts) {
  struct Case {
    const char *source;
    const char *expected;
  } cases[] = {{"AB", "AB   "}, {"ABCDEFG", "ABCDE"}, {"", "     "}, {"12345", "12345"}};
  for (const Case &c : cases) {
    char storage[6] = "#####";
    RtString *fixed = rtstr_wrap_fixed(storage, 5, false);
    rtstr_assign(fixed, rtstr_from_cstr(c.source));
    EXPECT_EQ(std::string(storage, 5), c.expected) << c.source;
    EXPECT_EQ(fixed->length, 5);
    EXPECT_EQ(storage[5], 0);
    rtstr_free(fixed);
  }
  // Assign frees each constant source, as in MostRecentVariableGrowsInPlace, so after four rounds
  // temp_count is back at 1.
  EXPECT_EQ(temp_count, 1u);
}

// A fixed string whose first byte is inside the data segment, past offset 0, gets a low record
// holding its length and offset, here 4 and 1000. Storage outside the segment, at its first byte,
// or wrapped with true as the third argument gets no record.
TEST_F(StringMemory, FixedStringInsideTheDataSegmentHasALowRecord) {
  uint8_t *inside = data_segment + 1000;
  RtString *fixed = rtstr_wrap_fixed(inside, 4, false);
  ASSERT_NE(fixed->low_descriptor, nullptr);
  EXPECT_EQ(low_word(fixed->low_descriptor), 4);
  EXPECT_EQ(low_word(fixed->low_descriptor + 2), 1000);
  EXPECT_EQ(fixed->low_descriptor, data_segment + fixed->low_descriptor_offset);
  char outside[4];
  EXPECT_EQ(rtstr_wrap_fixed(outside, 4, false)->low_descriptor, nullptr);
  EXPECT_EQ(rtstr_wrap_fixed(data_segment, 4, false)->low_descriptor, nullptr);  // its first byte is not inside
  EXPECT_EQ(rtstr_wrap_fixed(inside, 4, true)->low_descriptor, nullptr);
}

TEST_F(StringMemory, ConcatEdgeCases) {
  uint32_t mark = temp_count;
  RtString *empty = rtstr_from_bytes("", 0);
  RtString *t = temp_text("tail");
  // With an empty operand, concatenation returns the other operand itself rather than a new
  // string.
  EXPECT_EQ(rtstr_concat(empty, t), t);
  EXPECT_EQ(rtstr_concat(t, empty), t);
  RtString *v = variable_with("var");
  EXPECT_EQ(rtstr_concat(v, empty), v);

  // t lies right behind the slack of left: left is extended where it lies.
  RtString *left = temp_text("left+");
  // left is extended in place, so the result is left with "tail" appended. The consumed temporary
  // t is freed as well.
  RtString *joined = rtstr_concat(left, t);
  EXPECT_EQ(joined, left);
  EXPECT_EQ(text_of(joined), "left+tail");
  EXPECT_TRUE(rtstr_is_disposable(joined));
  // Both temporaries went: only the empty constant and the result remain.
  int live = 0;
  // Freed temporaries leave list_hole in temp_list rather than shrinking it, so live ones are
  // counted by skipping holes from mark up.
  for (uint32_t i = mark; i < temp_count; i++) live += temp_list[i] != list_hole;
  EXPECT_EQ(live, 2);
  RtString *twice = rtstr_concat(v, v);  // permanent operands are not freed
  EXPECT_EQ(text_of(twice), "varvar");
  EXPECT_EQ(text_of(v), "var");
  // Frees every temporary from mark up, including twice and joined, and brings temp_count back to
  // mark while the permanent v survives.
  rtstr_release_temps(mark, 0);
  EXPECT_EQ(temp_count, mark);
  EXPECT_EQ(text_of(v), "var");
}

TEST_F(StringMemory, ConcatWithoutRoomMakesANewTemporaryAndFreesBoth) {
  uint32_t mark = temp_count;
  RtString *left = temp_text("left");
  // blocker's bytes sit right after left's slack, so the 84-byte result cannot extend left in
  // place. A new temporary is made and both operands are freed, leaving one live entry.
  RtString *blocker = variable_with("blocker");  // lives right behind left's slack
  RtString *right = temp_text(std::string(80, 'r'));
  RtString *joined = rtstr_concat(left, right);
  EXPECT_NE(joined, left);
  EXPECT_EQ(text_of(joined), "left" + std::string(80, 'r'));
  int live = 0;
  for (uint32_t i = mark; i < temp_count; i++) live += temp_list[i] != list_hole;
  EXPECT_EQ(live, 1);
  EXPECT_EQ(text_of(blocker), "blocker");
  // Read-only and permanent operands are never extended in place.
  RtString *constant = rtstr_from_cstr("const");
  EXPECT_NE(rtstr_concat(constant, rtstr_from_cstr("ant")), constant);
  rtstr_release_temps(mark, 0);
  EXPECT_EQ(temp_count, mark);
  expect_main_list_consistent();
}

// With pending_error set, assign leaves v alone and concat returns a zero-length string.
// release_temps still reclaims the statement's temporaries, and the final store(0) clears the
// error for the code after it.
TEST_F(StringMemory, PendingErrorMakesAssignAndConcatInert) {
  RtString *v = variable_with("keep");
  uint32_t mark = temp_count;
  pending_error.store(5);
  rtstr_assign(v, temp_text("other"));
  EXPECT_EQ(text_of(v), "keep");
  RtString *c = rtstr_concat(temp_text("a"), temp_text("b"));
  EXPECT_EQ(c->length, 0);
  rtstr_release_temps(mark, 0);  // the statement's cleanup still runs
  EXPECT_EQ(temp_count, mark);
  pending_error.store(0);
}

// below sits under mark and is freed, and the concat consumes x and y, so holes exist both under
// and over mark. Release returns its second argument. It ends at outer rather than mark, so holes
// just below the mark are dropped as well.
TEST_F(StringMemory, ReleaseTempsFreesNewestFirstAndPassesTheValue) {
  RtString *v = variable_with("variable");
  size_t used_before = string_used;
  uint32_t outer = temp_count;
  RtString *below = temp_text("below the mark");
  uint32_t mark = temp_count;
  // Lengths are 0, 7, 14, 21 and 28, so both empty and non-empty temporaries are released.
  for (int i = 0; i < 5; i++) temp_text(std::string(size_t(i * 7), 'q'));
  rtstr_from_cstr("constant");
  rtstr_free(below);  // a hole just below the mark
  // A consumer already freed one of them: it must be skipped, not freed twice.
  rtstr_concat(temp_text("x"), temp_text("y"));
  EXPECT_EQ(rtstr_release_temps(mark, -1), -1);
  EXPECT_LE(temp_count, mark);
  EXPECT_EQ(temp_count, outer);
  // Freeing newest first gave every byte back at once.
  EXPECT_EQ(string_used, used_before);
  EXPECT_EQ(text_of(v), "variable");
  // Slot 0 is the permanent null entry, so a mark of 0 still leaves temp_count at 1.
  EXPECT_EQ(rtstr_release_temps(0, 42), 42);  // a mark below slot 1 stops at slot 1
  EXPECT_EQ(temp_count, 1u);
}

// A second rtstr_make_temporary must not add a second temp slot. Assigning the result then hands
// its bytes to caller_var and removes that one slot.
TEST_F(StringMemory, MakeTemporaryEntersOnce) {
  RtString *v = variable_with("result");
  uint32_t mark = temp_count;
  rtstr_make_temporary(v);
  rtstr_make_temporary(v);
  EXPECT_EQ(temp_count, mark + 1);
  RtString *caller_var = rtstr_new(0, false);
  uint8_t *bytes = v->bytes;
  rtstr_assign(caller_var, v);  // a FUNCTION result is handed over, not copied
  EXPECT_EQ(caller_var->bytes, bytes);
  EXPECT_EQ(temp_count, mark);
}

// 70000 temporaries push both the main list and temp_list past INITIAL_LIST_CAPACITY. The loop
// afterwards checks that each string's list_slot and temp_slot still point back at it after the
// lists grew.
TEST_F(StringMemory, SixtyFiveThousandStringsInOneStatement) {
  constexpr int count = 70000;
  RtString *v = variable_with("survivor");
  uint32_t mark = temp_count;
  size_t used = string_used;
  std::vector<RtString *> strings;
  for (int i = 0; i < count; i++) {
    RtString *s = rtstr_new(4, true);
    // Each string holds its own index, so a mixed-up or moved-away byte block shows as a wrong
    // value later.
    memcpy(s->bytes, &i, 4);
    strings.push_back(s);
  }
  EXPECT_GT(string_list.capacity, INITIAL_LIST_CAPACITY);
  EXPECT_GT(temp_capacity, uint32_t(INITIAL_LIST_CAPACITY));
  for (int i = 0; i < count; i++) {
    int32_t value;
    memcpy(&value, strings[size_t(i)]->bytes, 4);
    ASSERT_EQ(value, i);
    ASSERT_EQ(string_list.entries[strings[size_t(i)]->list_slot], strings[size_t(i)]);
    ASSERT_EQ(temp_list[strings[size_t(i)]->temp_slot], strings[size_t(i)]);
  }
  rtstr_release_temps(mark, 0);
  EXPECT_EQ(temp_count, mark);
  EXPECT_LE(string_used, used);  // the growth compacted the survivor downwards
  // After release, the area ends at the survivor: its 8 bytes of "survivor" plus STRING_SLACK.
  EXPECT_EQ(string_used, size_t(v->bytes - string_area) + 8 + STRING_SLACK);
  EXPECT_EQ(text_of(v), "survivor");
  expect_main_list_consistent();
}

TEST_F(StringMemory, ReleaseOrderIsNewestFirst) {
  // A lambda without captures converts to a function pointer, so the recorded strings go into a
  // static vector it can reach without capturing.
  static std::vector<RtString *> freed;
  field_unbind_handler = [](RtString *s) { freed.push_back(s); };
  static int binding_token;
  uint32_t mark = temp_count;
  std::vector<RtString *> made;
  for (int i = 0; i < 4; i++) {
    RtString *s = i % 2 ? rtstr_from_cstr("c") : temp_text("t");
    // The token only makes field_binding non-null, so the handler is called for each released
    // string, read-only constants included.
    s->field_binding = reinterpret_cast<FieldBinding *>(&binding_token);
    made.push_back(s);
  }
  rtstr_release_temps(mark, 0);
  // Cleared so that no later release calls into this test's vector.
  field_unbind_handler = nullptr;
  EXPECT_EQ(freed, std::vector<RtString *>(made.rbegin(), made.rend()));
}

// Every third of 400 variables is freed, leaving gaps in the area. Compaction must move each kept
// string down so the distance from the previous string's end is at most STRING_SLACK, and
// string_used must end at the last kept string.
TEST_F(StringMemory, CompactionKeepsEveryTextAndSmallGaps) {
  std::vector<RtString *> kept;
  std::vector<std::string> texts;
  for (int i = 0; i < 400; i++) {
    std::string text = "string " + std::to_string(i) + std::string(size_t(i % 50), char('a' + i % 26));
    RtString *v = variable_with(text);
    if (i % 3 == 0) {
      rtstr_free(v);
    } else {
      kept.push_back(v);
      texts.push_back(text);
    }
  }
  rtstr_compact(0);
  const uint8_t *cursor = string_area;
  for (size_t i = 0; i < kept.size(); i++) {
    ASSERT_EQ(text_of(kept[i]), texts[i]);
    EXPECT_LE(kept[i]->bytes - cursor, STRING_SLACK);
    cursor = kept[i]->bytes + kept[i]->length;
  }
  EXPECT_EQ(string_used, size_t(cursor - string_area));
  expect_main_list_consistent();
}

TEST_F(StringMemory, AreaGrowthKeepsEveryPointerValid) {
  std::vector<RtString *> vars;
  for (int i = 0; i < 100; i++) vars.push_back(variable_with("v" + std::to_string(i)));
  size_t old_size = string_area_size;
  // 3u << 20 is 3145728 bytes, more than the 1048576-byte area, so the area grows to at least the
  // request plus twice its old size.
  RtString *big = rtstr_new(3u << 20, false);  // larger than the whole area
  memset(big->bytes, 'B', big->length);
  EXPECT_GE(string_area_size, (3u << 20) + 2 * old_size);
  // Every variable's bytes pointer must have been moved into the new area with its text intact.
  for (int i = 0; i < 100; i++) {
    ASSERT_EQ(text_of(vars[size_t(i)]), "v" + std::to_string(i));
    ASSERT_GE(vars[size_t(i)]->bytes, string_area);
    ASSERT_LT(vars[size_t(i)]->bytes, string_area + string_area_size);
  }
  EXPECT_EQ(big->bytes[big->length - 1], 'B');
  expect_main_list_consistent();
}

// Each loop pass is one statement whose temporaries are released at its end. Over 20000 passes,
// reclaiming that space by compaction keeps the area size and list capacity at their initial
// values.
TEST_F(StringMemory, FillingTheAreaCompactsInsteadOfGrowing) {
  RtString *v = rtstr_new(0, false);
  for (int i = 0; i < 20000; i++) {
    uint32_t mark = temp_count;
    rtstr_assign(v, rtstr_concat(temp_text("statement "), temp_text(std::to_string(i))));
    rtstr_release_temps(mark, 0);
  }
  EXPECT_EQ(text_of(v), "statement 19999");
  EXPECT_EQ(string_area_size, INITIAL_STRING_AREA);
  EXPECT_EQ(string_list.capacity, INITIAL_LIST_CAPACITY);
}

TEST_F(StringMemory, LowPermanentStringKeepsItsRecordCurrent) {
  int32_t top = low_top;
  // Each low string takes a 4-byte record by lowering low_top. The record is kept current on
  // assign: length 8, then the data-segment offset of the bytes.
  RtString *low = rtstr_new_low(0, false);
  EXPECT_EQ(low_top, top - 4);
  ASSERT_EQ(low->low_descriptor, data_segment + low_top);
  EXPECT_EQ(low->low_descriptor_offset, low_top);
  rtstr_assign(low, rtstr_from_cstr("low text"));
  EXPECT_EQ(text_of(low), "low text");
  EXPECT_EQ(low_word(low->low_descriptor), 8);
  EXPECT_EQ(low_word(low->low_descriptor + 2), low->bytes - data_segment);
  // The record is what a BASIC program sees through PEEK in the data segment.
  EXPECT_EQ(rt_peek(low->low_descriptor_offset), 8);

  RtString *blocker = rtstr_new_low(0, false);
  rtstr_assign(blocker, rtstr_from_cstr("B"));
  // blocker lies right after low's bytes, so 17 bytes cannot grow in place. low moves past
  // blocker, and its record is rewritten to 17 and the new offset.
  rtstr_assign(low, rtstr_from_cstr("a longer low text"));  // must move past the blocker
  EXPECT_GT(low->bytes, blocker->bytes);
  EXPECT_EQ(low_word(low->low_descriptor), 17);
  EXPECT_EQ(low_word(low->low_descriptor + 2), low->bytes - data_segment);
  EXPECT_EQ(text_of(blocker), "B");
}

TEST_F(StringMemory, LowTemporaryIsTakenOverByLowVariable) {
  RtString *low = rtstr_new_low(0, false);
  uint32_t mark = temp_count;
  // A low temporary gets no record and is not disposable. Assigning it to a low variable hands
  // over its bytes, fills the variable's record with 3 and their offset, and frees the temp slot.
  RtString *t = rtstr_new_low(3, true);
  memcpy(t->bytes, "xyz", 3);
  EXPECT_EQ(t->low_descriptor, nullptr);
  EXPECT_FALSE(rtstr_is_disposable(t));
  uint8_t *bytes = t->bytes;
  rtstr_assign(low, t);
  EXPECT_EQ(low->bytes, bytes);
  EXPECT_EQ(low_word(low->low_descriptor), 3);
  EXPECT_EQ(low_word(low->low_descriptor + 2), bytes - data_segment);
  EXPECT_EQ(temp_count, mark);
  // A main-area temporary is copied into a low variable, never taken over.
  RtString *main_temp = temp_text("main");
  rtstr_assign(low, main_temp);
  EXPECT_TRUE(low->in_low_memory);
  EXPECT_EQ(text_of(low), "main");
  EXPECT_GE(low->bytes, data_segment + LOW_AREA_START);
  EXPECT_LT(low->bytes, data_segment + low_top);
}

// The ten low strings hold 1 to 10 copies of a digit, and strings 2 and 5 are freed before
// compaction. The rest are packed from LOW_AREA_START + 1: "0" at +1, "11" at +2, "3333" at +4.
// Each record's offset word is rewritten to match, and low_used ends at the last string's end.
TEST_F(StringMemory, LowCompactionMovesStringsAndRewritesRecords) {
  std::vector<RtString *> lows;
  for (int i = 0; i < 10; i++) {
    RtString *s = rtstr_new_low(0, false);
    rtstr_assign(s, temp_text(std::string(size_t(i + 1), char('0' + i))));
    lows.push_back(s);
  }
  rtstr_free(lows[2]);
  rtstr_free(lows[5]);
  rtstr_compact_low(0);
  int32_t cursor = LOW_AREA_START + 1;  // after space_string
  for (int i = 0; i < 10; i++) {
    if (i == 2 || i == 5) continue;
    RtString *s = lows[size_t(i)];
    EXPECT_EQ(s->bytes - data_segment, cursor);
    EXPECT_EQ(text_of(s), std::string(size_t(i + 1), char('0' + i)));
    EXPECT_EQ(low_word(s->low_descriptor + 2), cursor);
    cursor += s->length;
  }
  EXPECT_EQ(low_used, cursor);
}

TEST_F(StringMemory, ProcedureRestoresLowTop) {
  // A procedure saves low_top and restores it on leaving. That reclaims the 4-byte records its
  // locals took once those locals are freed.
  int32_t saved = rtstr_low_top();
  RtString *local = rtstr_new_low(0, false);
  EXPECT_EQ(rtstr_low_top(), saved - 4);
  rtstr_free(local);
  rtstr_restore_low_top(saved);
  EXPECT_EQ(low_top, saved);
}

// A constant points at the caller's bytes, with no copy into the area, and is both read-only and
// temporary. A null pointer gives length 0, and an embedded NUL counts toward the length.
TEST_F(StringMemory, ReadOnlyConstantsAreNotCopied) {
  static const char text[] = "constant";
  RtString *c = rtstr_from_cstr(text);
  EXPECT_EQ(c->bytes, reinterpret_cast<const uint8_t *>(text));
  EXPECT_EQ(c->length, 8);
  EXPECT_TRUE(c->is_read_only && c->is_temporary);
  EXPECT_EQ(rtstr_from_cstr(nullptr)->length, 0);
  RtString *with_nul = rtstr_from_bytes("a\0b", 3);
  EXPECT_EQ(with_nul->length, 3);
  size_t used = string_used;
  rtstr_release_temps(1, 0);
  EXPECT_EQ(string_used, used);  // constants never touch the area
}

// Assigning into a read-only constant gives it bytes of its own, and the static array keeps
// "constant".
TEST_F(StringMemory, ReadOnlyDestinationGetsBytesOfItsOwn) {
  static const char text[] = "constant";
  RtString *c = rtstr_from_cstr(text);
  rtstr_assign(c, rtstr_from_cstr("replacement text"));
  EXPECT_STREQ(text, "constant");
  EXPECT_EQ(text_of(c), "replacement text");
  rtstr_release_temps(1, 0);
  expect_main_list_consistent();
}

// A length of 0x80000000 does not produce a huge string. It gives a zero-length result and sets
// pending error 14, which is cleared afterwards.
TEST_F(StringMemory, OverlongLengthIsAnErrorNotAWrap) {
  RtString *s = rtstr_new(0x80000000u, true);
  EXPECT_EQ(s->length, 0);
  EXPECT_EQ(pending_error.load(), 14u);
  pending_error.store(0);
}

// The first allocation starts at the saved position, and the next one is aligned for a double.
// Releasing to saved undoes both allocations.
TEST_F(StringMemory, ScratchArenaBumpsAndReleases) {
  void *saved = rt_scratch_position();
  auto *a = static_cast<uint8_t *>(rt_scratch_alloc(3));
  auto *b = static_cast<uint8_t *>(rt_scratch_alloc(8));
  EXPECT_EQ(a, saved);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(double), 0u);
  EXPECT_GT(b, a);
  rt_scratch_release(saved);
  EXPECT_EQ(rt_scratch_position(), saved);
  // An allocation beyond the block starts a larger one; old values stay readable.
  *reinterpret_cast<double *>(b) = 2.5;
  size_t capacity = scratch_arena.capacity;
  // Asking for the whole capacity does not fit what is left, so a new block three times the old
  // capacity is started. b, in the old block, still reads 2.5.
  auto *big = static_cast<uint8_t *>(rt_scratch_alloc(capacity));
  EXPECT_EQ(big, scratch_arena.block_start);
  EXPECT_EQ(scratch_arena.capacity, capacity + 2 * capacity);
  EXPECT_EQ(*reinterpret_cast<double *>(b), 2.5);
  rt_scratch_release(saved);  // a position in the old block falls back to the block start
  EXPECT_EQ(rt_scratch_position(), scratch_arena.block_start);
}

// Repeated 1000-byte low allocations must end the process with exit code 0 and a message matching
// that regular expression, instead of overrunning the low area.
TEST(StringMemoryDeath, LowAreaExhaustionIsFatal) {
  rt_test_init();
  EXPECT_EXIT(
      {
        for (;;) rtstr_new_low(1000, false);
      },
      ::testing::ExitedWithCode(0), "Critical Error #1[34]");
}
