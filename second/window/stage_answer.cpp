#include "second/window/stage_answer.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>

namespace v2::window {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t stage_from_answer(const std::string& answer, bool* has_number) {
  // Blanks may stand anywhere inside the number ("1 2" is 12); the first other character
  // that cannot continue it ends it.
  std::string number;
  size_t i = 0;
  auto skip_blanks = [&] {
    while (i < answer.size() && blank(answer[i])) ++i;
  };
  skip_blanks();
  if (i < answer.size() && (answer[i] == '+' || answer[i] == '-')) number += answer[i++];
  bool any_digit = false, point = false;
  for (;; ++i) {
    skip_blanks();
    if (i >= answer.size()) break;
    if (digit(answer[i])) {
      number += answer[i];
      any_digit = true;
    } else if (answer[i] == '.' && !point) {
      number += '.';
      point = true;
    } else {
      break;
    }
  }
  if (has_number) *has_number = any_digit;
  if (!any_digit) return 0;
  // An exponent counts only with at least one digit after it.
  if (i < answer.size() && (answer[i] == 'e' || answer[i] == 'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < answer.size() && (answer[j] == '+' || answer[j] == '-')) exponent += answer[j++];
    if (j < answer.size() && digit(answer[j])) {
      while (j < answer.size() && digit(answer[j])) exponent += answer[j++];
      number += exponent;
    }
  }
  const double value = std::strtod(number.c_str(), nullptr);
  if (!(value > -2147483648.0)) return INT32_MIN;
  if (!(value < 2147483647.0)) return INT32_MAX;
  std::fesetround(FE_TONEAREST);
  return int32_t(std::nearbyint(value));
}

}  // namespace v2::window
