// Expecting a failure by its number.

#pragma once

#include <gtest/gtest.h>

#include "platform/system/error.h"

namespace qv::test {

// The number of the Error that the action throws; 0 when it succeeds.
template <class Action>
int ErrorNumberOf(Action action) {
  try {
    action();
    return 0;
  } catch (const Error& error) {
    return error.number();
  }
}

}  // namespace qv::test

#define EXPECT_ERROR(statement, number) \
  EXPECT_EQ(::qv::test::ErrorNumberOf([&] { statement; }), number)
