// What the shipped stages of Vextor2 must meet beyond being solvable: the measures that keep
// filler and near copies out and make the set rise. The stage test and the solver read them here.
#pragma once

namespace second {

constexpr int SHIPPED_STAGES = 30;
constexpr int RANDOM_KEYS = 1000;            // keys random play may press on a stage
constexpr double MAX_DEAD_END_SHARE = 0.75;  // of the reachable resting states
constexpr int MIN_CELLS_APART = 15;          // closer than this, also mirrored or flipped, is the same stage

// The set rises: the rank correlation of the stage number with each measure.
constexpr double MIN_KEYS_RISE = 0.7;       // with the least solution's keys
constexpr double MIN_DECISIONS_RISE = 0.8;  // with the decisions on it
constexpr double MAX_RANDOM_RISE = -0.9;    // with the chance that random play clears
// No stage far easier than the ones before it: against the median of this many stages
// before it, random play may clear it at most about three times as often (half a power of
// ten less rare), and its least solution may be at most four keys shorter and ask at most
// three decisions fewer.
constexpr int RISE_WINDOW = 5;
constexpr double RARITY_SLACK = 0.5;
constexpr double KEYS_SLACK = 4;
constexpr double DECISIONS_SLACK = 3;
// The last stages must be thought through: each asks this many decisions at least and has
// a wrong move that leaves stars to take before it shows.
constexpr int THOUGHT_STAGES = 10;
constexpr int MIN_THOUGHT_DECISIONS = 12;

}  // namespace second
