// What a shipped stage of Vextor2 must meet beyond being solvable: the measures that keep
// filler out of the set. The stage test and the solver's analysis both read them here.
#pragma once

namespace second {

constexpr int SHIPPED_STAGES = 30;
constexpr int RANDOM_PLAYERS = 200;        // seeded random players per stage
constexpr int RANDOM_KEYS = 100;           // keys each random player may press
constexpr double EASY_CLEAR_SHARE = 0.9;   // random play clearing this often makes a stage easy
constexpr int EASY_STAGES_PER_KIND = 1;    // easy stages allowed per kind of idea
constexpr double MAX_DEAD_END_SHARE = 0.75;  // of the reachable resting states
constexpr int MIN_CELLS_APART = 8;         // two stages closer than this are a notch apart

}  // namespace second
