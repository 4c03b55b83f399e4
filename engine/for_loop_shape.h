#pragma once
// The records of a for loop's step and head as the front ends emit them:
//
//   Step:     push step (an integer or double literal), push v, +, jump Head
//   Head:     store v, push v, push end, <= or >=, jump if false Exit
//
// The binder gives the step's "+" its own handler (the loop ends where the
// counter passes beyond the integers or stops changing), and the execution
// form fuses the step with the head.

#include "engine/instruction.h"

#include <optional>
#include <vector>

namespace kv {

struct TForLoopShape {
    int Step; // index of the step's literal push
    int Head; // index of the head's store
};

// The shape whose step starts at index `step` of the unit's records, if
// that is one.
std::optional<TForLoopShape> MatchForLoop(const std::vector<TSimplifiedCode*>& records, int step);

} // namespace kv
