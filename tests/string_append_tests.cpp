// x$ = x$ + tail: growth in place, moves with room to spare, self-appends and tails
// inside the variable, the kinds of string that keep assignment's rules, errors.
#include "errors/errors.h"
#include "fixture.h"
#include "strings/string_private.h"
#include "string_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// One statement a$ = a$ + tail, with its temporaries released.
void append_statement(RtString *dest, RtString *tail) {
  uint32_t mark = temp_count;
  rtstr_append(dest, tail);
  rtstr_release_temps(mark, 0);
}

class StringAppend : public ::testing::Test {
 protected:
  void SetUp() override { rt_test_init(); }
};

}  // namespace

// The loop that used to copy the whole string every round: the variable moves a
// handful of times at most (compaction and room running out), whatever strings
// other statements leave behind it.
TEST_F(StringAppend, LoopMovesTheVariableOnlyAFewTimes) {
  RtString *a = rtstr_new(0, false);
  RtString *other = make_variable("other");
  std::string expected;
  int moves = 0;
  for (int i = 0; i < 100000; i++) {
    const uint8_t *before = a->bytes;
    append_statement(a, rtstr_chr(65 + i % 26));
    expected += char(65 + i % 26);
    if (i % 7 == 0) {  // another variable takes over a new text, often behind a$
      uint32_t mark = temp_count;
      rtstr_assign(other, make_temp("other " + std::to_string(i)));
      rtstr_release_temps(mark, 0);
    }
    moves += a->bytes != before;
  }
  EXPECT_EQ(bytes_of(a), expected);
  EXPECT_EQ(bytes_of(other), "other 99995");
  EXPECT_LT(moves, 40);
  EXPECT_EQ(temp_count, 1u);
  expect_main_list_consistent();
}

TEST_F(StringAppend, BlockedVariableMovesWithRoomAndThenGrowsInPlace) {
  RtString *a = make_variable("abc");
  RtString *next = make_variable(std::string(40, 'n'));  // right behind a$'s slack
  append_statement(a, make_temp(std::string(100, 'x')));  // reaches next$
  const uint8_t *moved = a->bytes;
  EXPECT_GT(moved, next->bytes);
  for (int i = 0; i < 20; i++) append_statement(a, rtstr_from_cstr("y"));  // within the room
  EXPECT_EQ(a->bytes, moved);
  RtString *later = make_variable("later");  // made after the room: a$ keeps it
  for (int i = 0; i < 10; i++) append_statement(a, rtstr_chr('z'));
  EXPECT_EQ(a->bytes, moved);
  EXPECT_EQ(bytes_of(a), "abc" + std::string(100, 'x') + std::string(20, 'y') + std::string(10, 'z'));
  EXPECT_EQ(bytes_of(next), std::string(40, 'n'));
  EXPECT_EQ(bytes_of(later), "later");
  expect_main_list_consistent();
}

// a$ = a$ + a$ and a tail that views part of a$ itself, both where a$ grows in place
// and where it has to move (a later string blocks it).
TEST_F(StringAppend, TailThatIsOrLiesInsideTheVariable) {
  for (bool blocked : {false, true}) {
    RtString *a = make_variable("0123456789");
    RtString *blocker = blocked ? make_variable("B") : nullptr;
    append_statement(a, a);
    EXPECT_EQ(bytes_of(a), "01234567890123456789") << blocked;
    if (blocked) blocker = make_variable(std::string(300, 'B'));  // behind the room again
    append_statement(a, rtstr_wrap_fixed(a->bytes + 2, 3, true));  // MID$-like view
    EXPECT_EQ(bytes_of(a), "01234567890123456789234") << blocked;
    if (blocker) {
      EXPECT_EQ(blocker->bytes[0], 'B');
    }
    expect_main_list_consistent();
  }
}

// Fixed-length, low, read-only and FIELD strings follow assignment's rules.
TEST_F(StringAppend, OtherKindsOfVariableKeepAssignmentRules) {
  char storage[6] = "AB   ";
  RtString *fixed = rtstr_wrap_fixed(storage, 5, false);
  append_statement(fixed, rtstr_from_cstr("CD"));
  EXPECT_EQ(std::string(storage, 6), std::string("AB   \0", 6));  // the sum is cut to 5

  RtString *low = rtstr_new_low(0, false);
  append_statement(low, rtstr_from_cstr("lo"));
  append_statement(low, make_temp("w"));
  EXPECT_EQ(bytes_of(low), "low");
  EXPECT_TRUE(low->in_low_memory);
  EXPECT_EQ(low->low_descriptor[0], 3);  // its record follows the length

  RtString *constant = rtstr_from_cstr("const");  // a variable still on a constant text
  ASSERT_EQ(uint32_t(constant->temp_slot), temp_count - 1);
  temp_count--, constant->temp_slot = 0, constant->is_temporary = 0;
  append_statement(constant, rtstr_from_cstr("+1"));
  EXPECT_EQ(bytes_of(constant), "const+1");
  EXPECT_FALSE(constant->is_read_only);

  static int binding_token;
  char record[4] = {'r', 'e', 'c', ' '};
  RtString *field = rtstr_wrap_fixed(record, 4, false);
  field->field_binding = reinterpret_cast<FieldBinding *>(&binding_token);
  append_statement(field, rtstr_from_cstr("XYZ"));
  EXPECT_EQ(std::string(record, 4), "rec ");
  field->field_binding = nullptr;
  EXPECT_EQ(temp_count, 1u);
  expect_main_list_consistent();
}

TEST_F(StringAppend, PendingErrorAndOverlongSumChangeNothing) {
  RtString *a = make_variable("keep");
  err_raise(5);
  uint32_t mark = temp_count;
  EXPECT_EQ(rtstr_append(a, make_temp("lost")), a);
  EXPECT_EQ(bytes_of(a), "keep");
  rtstr_release_temps(mark, 0);  // the statement's release takes the tail
  EXPECT_EQ(take_error(), 5u);

  // A view as long as a string can be: the sum does not fit in a length.
  RtString *huge = rtstr_wrap_fixed(a->bytes, INT32_MAX, true);
  append_statement(a, huge);
  EXPECT_EQ(take_error(), 14u);
  EXPECT_EQ(bytes_of(a), "keep");
  EXPECT_EQ(temp_count, 1u);
}

// Moving a$ needs a compaction (and growth) of the area: both operands' bytes move
// before they are read.
TEST_F(StringAppend, MoveThroughCompactionKeepsBothTexts) {
  RtString *a = make_variable(std::string(300000, 'a'));
  RtString *holes[8];
  for (RtString *&h : holes) h = make_variable(std::string(60000, 'h'));
  RtString *blocker = make_variable("blocker");
  for (RtString *h : holes) rtstr_free(h);
  append_statement(a, make_temp(std::string(250000, 't')));
  EXPECT_EQ(bytes_of(a), std::string(300000, 'a') + std::string(250000, 't'));
  EXPECT_EQ(bytes_of(blocker), "blocker");
  EXPECT_EQ(temp_count, 1u);
  expect_main_list_consistent();
}
