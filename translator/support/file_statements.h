// What translated file statements share: TYPE records without padding, PUT of a value,
// TAB and SPC in PRINT #, WRITE # items and PRINT # USING.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "files/files.h"

struct BasicUsing;

// GET or PUT of a TYPE record: its elements (offset, size pairs) packed one after the other.
void basic_file_record(int32_t n, int64_t position, bool given, void *record,
                       std::initializer_list<size_t> layout, bool put);

template <class T>
inline void basic_file_put_value(int32_t n, int64_t position, bool given, T value) {
  file_put_block(n, position, given, &value, int64_t(sizeof value));
}

RtString *basic_file_tab(int32_t n, int32_t column);
RtString *basic_file_spc(int32_t n, int32_t count);
// One WRITE # item: a string in quotes, a number without its sign space; then a comma,
// or the line end after the last.
void basic_file_write(int32_t n, RtString *text, bool quoted, bool last);
void basic_file_using_end(BasicUsing *u, int32_t n, bool line_end);
