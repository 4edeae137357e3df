// The number in the stage-selection answer: its leading number, as a typed-in value is read
// (blanks skipped, a sign, digits with a fraction and an exponent), 0 when there is none,
// rounded half to even to a whole number.
#pragma once
#include <cstdint>
#include <string>

namespace v2::window {

// The rounded value, limited to the 32-bit range (anything beyond 16 bits is refused by the
// game, so the limit only keeps huge answers representable). `has_number`, when given, tells
// whether the answer held a number at all (Cancel gives none).
int32_t stage_from_answer(const std::string& answer, bool* has_number = nullptr);

}  // namespace v2::window
