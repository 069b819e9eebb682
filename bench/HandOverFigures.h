// The figures of a hand-over run, natively and under Wine: the spread of
// the latencies from the RAS thread's Put to the reader, and how many
// notifications did not arrive in their order (lost, merged or reordered).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

struct THandOverFigures {
  size_t Count = 0;
  double Median = 0, P10 = 0, P90 = 0, P99 = 0, Max = 0;
  int Lost = 0;
};

// Latencies in microseconds; Lost as counted by THandOverOrder.
inline THandOverFigures HandOverFigures(std::vector<double> us, int Lost) {
  THandOverFigures f;
  f.Count = us.size();
  f.Lost = Lost;
  if (us.empty()) return f;
  std::sort(us.begin(), us.end());
  auto at = [&](double q) { return us[static_cast<size_t>(q * static_cast<double>(us.size() - 1))]; };
  f.Median = at(0.5);
  f.P10 = at(0.1);
  f.P90 = at(0.9);
  f.P99 = at(0.99);
  f.Max = us.back();
  return f;
}

// The reader's check of the states 0, 1, 2, ... the RAS thread puts: every
// one that does not arrive where it should counts as lost.
class THandOverOrder {
 public:
  void Saw(unsigned long State) {
    if (State != FNext) FLost += State > FNext ? static_cast<int>(State - FNext) : 1;
    FNext = State + 1;
  }
  int Lost() const { return FLost; }

 private:
  unsigned long FNext = 0;
  int FLost = 0;
};
