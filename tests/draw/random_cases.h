// Seeded random cases for comparing a fast form with its plain loop. The seed is fixed, so every
// run draws the same cases; VX_RANDOM_SEED=N draws another set to look further. A failure names
// the seed and the case's number along with its arguments, and so does a crash: the case being
// run is noted and printed by a signal handler before the signal goes on to the one before.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>

class RandomCases {
 public:
  explicit RandomCases(uint32_t fixed_seed) : seed_(chosen_seed(fixed_seed)), random_(seed_) {
    struct sigaction action {};
    action.sa_handler = on_crash;
    sigemptyset(&action.sa_mask);
    for (int k = 0; k < SIGNAL_COUNT; ++k) sigaction(SIGNALS[k], &action, &previous()[k]);
  }
  ~RandomCases() {
    for (int k = 0; k < SIGNAL_COUNT; ++k) sigaction(SIGNALS[k], &previous()[k], nullptr);
    note()[0] = 0;
  }
  RandomCases(const RandomCases&) = delete;
  RandomCases& operator=(const RandomCases&) = delete;

  // low..high inclusive.
  int between(int low, int high) {
    const uint64_t span = static_cast<uint64_t>(int64_t{high} - low) + 1;
    return static_cast<int>(low + static_cast<int64_t>(random_() % span));
  }
  bool chance(int percent) { return between(0, 99) < percent; }
  int one_of(std::initializer_list<int> values) { return values.begin()[between(0, static_cast<int>(values.size()) - 1)]; }
  std::string where(int case_number) const {
    return "seed " + std::to_string(seed_) + " (VX_RANDOM_SEED) case " + std::to_string(case_number);
  }
  // The case about to run, for the crash report.
  void running(const std::string& description) const {
    std::snprintf(note(), NOTE_SIZE, "%s", description.c_str());
  }

 private:
  static constexpr int SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  static constexpr int SIGNAL_COUNT = 5;
  static constexpr size_t NOTE_SIZE = 1024;
  static char* note() {
    static char text[NOTE_SIZE];
    return text;
  }
  static struct sigaction* previous() {
    static struct sigaction actions[SIGNAL_COUNT];
    return actions;
  }
  static void on_crash(int signal_number) {
    const char* text = note();
    if (*text) {
      (void)!write(2, "\ncrashed in ", 12);
      (void)!write(2, text, std::strlen(text));
      (void)!write(2, "\n", 1);
    }
    // Back to the handler before; the faulting instruction runs again and reaches it.
    for (int k = 0; k < SIGNAL_COUNT; ++k)
      if (SIGNALS[k] == signal_number) sigaction(signal_number, &previous()[k], nullptr);
  }
  static uint32_t chosen_seed(uint32_t fixed_seed) {
    const char* text = std::getenv("VX_RANDOM_SEED");
    return text && *text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 0)) : fixed_seed;
  }
  uint32_t seed_;
  std::mt19937_64 random_;
};
