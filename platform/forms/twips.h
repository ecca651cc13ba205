// The unit in which the sizes of windows are stated.

#pragma once

namespace qv::ui {

struct Twips {
  constexpr int pixels() const { return count / 15; }

  int count = 0;
};

}  // namespace qv::ui

namespace qv {

constexpr ui::Twips operator""_twips(unsigned long long count) { return {static_cast<int>(count)}; }

}  // namespace qv
