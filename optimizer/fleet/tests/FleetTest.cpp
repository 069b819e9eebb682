// Work on many machines: the list file, the run's order and time limits on
// a scripted clock, the same with the build's real threads, and the summary.
#include "fleet/FleetRun.h"
#include "fleet/MachineList.h"
#include "fleet/tests/Gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Each case is a whole list file and the names expected from it, in file order and in the spelling
// of their first appearance. The byte values given for the Chinese names are those of code page
// 936; there the last letter of "机房A" is a plain ASCII byte, so "机房a" is a repeat of it, while the
// two characters that differ in a second byte stay apart.
TEST(MachineListTest, NamesCommentsBlanksAndRepeats) {
  const struct {
    const char* what;
    std::string text;
    Names machines;
  } cases[] = {
      {"one a line, CR LF or LF, no end at the last",
       "PC01\r\nPC02\nlab-03.school.example", {"PC01", "PC02", "lab-03.school.example"}},
      {"comments, blank lines and blanks around names",
       "# room 204\r\n\r\n  PC01  \t# by the door\r\n\t\r\n#PC02\r\nPC03#\r\n",
       {"PC01", "PC03"}},
      {"the leading backslashes dropped", "\\\\PC01\r\n\\\\192.0.2.7\r\n", {"PC01", "192.0.2.7"}},
      {"a repeat in other letters, or with backslashes, left out",
       "PC01\r\npc01\r\n\\\\Pc01\r\nPC02\r\nPC01\r\n", {"PC01", "PC02"}},
      // "誠" is 0xD5 0x5C, its second byte a backslash; "癆" and "癮" are
      // 0xB0 0x41 and 0xB0 0x61, which differ only in the letter case of
      // their second bytes.
      {"Chinese names", "誠\r\n癆\r\n癮\r\n机房A\r\n机房a\r\n", {"誠", "癆", "癮", "机房A"}},
      {"a byte-order mark before the first name", "\xEF\xBB\xBFPC01\r\n", {"PC01"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MachineList list = ParseMachineList(c.text);
    EXPECT_EQ("", list.error);
    EXPECT_EQ(c.machines, list.machines);
  }
}

TEST(MachineListTest, ALineThatNamesNoMachineSpoilsTheList) {
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"PC01\r\nPC 02\r\n", "计算机列表第 2 行不是计算机名: PC 02"},
      {"PC01\r\n\r\n\\\\\r\n", "计算机列表第 3 行不是计算机名: \\\\"},
      {"\\\\PC01\\c$\r\n", "计算机列表第 1 行不是计算机名: \\\\PC01\\c$"},
      {"a:b\r\n", "计算机列表第 1 行不是计算机名: a:b"},
      {"pc/01\r\n", "计算机列表第 1 行不是计算机名: pc/01"},
      {"PC01 PC02", "计算机列表第 1 行不是计算机名: PC01 PC02"},
      {"", "计算机列表中没有计算机名"},
      {"# nothing but comments\r\n\r\n", "计算机列表中没有计算机名"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const MachineList list = ParseMachineList(c.text);
    EXPECT_EQ(c.error, list.error);
    EXPECT_TRUE(list.machines.empty());
  }
  std::string name;
  EXPECT_TRUE(MachineNameFrom("\\\\PC-07", name));
  EXPECT_EQ("PC-07", name);
  // "\\" leaves an empty name once its prefix is dropped. A single backslash is no prefix, so in
  // "\PC" it stays and is refused as a character.
  for (const char* bad : {"", "\\\\", "\\PC", "PC*", "PC?", "<PC>", "PC|", "\"PC\""}) {
    EXPECT_FALSE(MachineNameFrom(bad, name)) << bad;
  }
}

// Threads on a scripted clock: each machine's thread runs for its set time
// (or never ends), and waiting moves the clock to the next end.
constexpr DWORD kNeverEnds = 0xFFFFFFFF;

// Makes no real threads: a task runs inside WaitAny, on the caller's thread, when the clock
// reaches its end. Timings are therefore exact and the tests take no real time. Ids index the
// durations, so a test needs one duration for each machine it starts.
class CScriptedThreads : public IWorkerThreads {
 public:
  explicit CScriptedThreads(std::vector<DWORD> durations) : m_durations(std::move(durations)) {}

  bool Start(int id, std::function<void()> task) override {
    if (refused.count(id)) return false;
    const DWORD duration = m_durations[id];
    // The end is a point on the clock. kNeverEnds is stored as it is, because adding it to the
    // clock would wrap round to one millisecond before now.
    m_running[id] = {duration == kNeverEnds ? kNeverEnds : m_now + duration, std::move(task)};
    startedAt[id] = m_now;
    mostAtOnce = std::max(mostAtOnce, m_running.size());
    return true;
  }
  int WaitAny(DWORD dwMilliseconds) override {
    auto first = m_running.end();
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
      // The strict comparison gives a tie to the lowest id, which keeps the order of ends fixed.
      if (first == m_running.end() || it->second.end < first->second.end) first = it;
    }
    // An end exactly at the limit of the wait still counts as an end. Otherwise the whole wait
    // passes on the clock, which is what brings a hung machine to its time limit.
    if (first == m_running.end() || first->second.end == kNeverEnds ||
        first->second.end > m_now + dwMilliseconds) {
      m_now += dwMilliseconds;
      return -1;
    }
    m_now = first->second.end;
    const int id = first->first;
    // Run before the erase, which destroys the task.
    first->second.task();
    m_running.erase(first);
    return id;
  }
  void Abandon(int id) override {
    abandoned.push_back(id);
    // The task is dropped without being run, so a machine given up on writes no lines here.
    m_running.erase(id);
  }
  DWORD Now() override { return m_now; }

  // Ids that Start turns down, as if no thread could be made; set before the run.
  std::set<int> refused;
  std::map<int, DWORD> startedAt;
  // The highest number of threads running together, for checking the bound on parallel work.
  std::size_t mostAtOnce = 0;
  std::vector<int> abandoned;

 private:
  struct Thread {
    DWORD end;
    std::function<void()> task;
  };
  std::vector<DWORD> m_durations;
  std::map<int, Thread> m_running;
  DWORD m_now = 0;
};

Names MachineNames(std::size_t count) {
  Names names;
  for (std::size_t i = 0; i < count; ++i) names.push_back("PC" + std::to_string(i));
  return names;
}

// Each machine's work writes one line naming the machine.
MachineOutcome EchoWork(const std::string& machine, const MachineLineWriter& writeLine) {
  writeLine("on " + machine);
  MachineOutcome outcome;
  outcome.result = "done";
  outcome.applied = 1;
  return outcome;
}

// Checks starts, ends, durations and hand-on times against the scripted clock. In the first case
// machines 0 and 1 start at 0; machine 1 ends at 10 and lets 2 start, which ends at 20 and lets 3
// start. Machine 0 ends at 30, and only then do the runs of 0, 1 and 2 go on, followed by 3, which
// ends at 30 too.
TEST(FleetRunTest, StartsInListOrderHandsOnInListOrderAndGivesUpAtTheLimit) {
  using E = MachineEnd;
  // As a duration it means a thread that hangs; among the starts it marks a machine that gets no
  // thread, whose start is not checked.
  const DWORD X = kNeverEnds;
  const struct {
    const char* what;
    std::vector<DWORD> durations;
    int parallel;
    DWORD timeout;
    std::set<int> refused;
    std::vector<DWORD> starts;    // when each machine's thread started
    std::vector<E> ends;
    std::vector<DWORD> times;     // each machine's milliseconds
    std::vector<DWORD> handedOn;  // when each run went on
  } cases[] = {
      {"a slow first machine holds the output, not the next starts",
       {30, 10, 10, 10}, 2, 1000, {},
       {0, 0, 10, 20}, {E::Finished, E::Finished, E::Finished, E::Finished},
       {30, 10, 10, 10}, {30, 30, 30, 30}},
      {"each run goes on once those before it have",
       {10, 30, 20}, 3, 1000, {},
       {0, 0, 0}, {E::Finished, E::Finished, E::Finished}, {10, 30, 20}, {10, 30, 30}},
      {"a hung machine is given up at its limit; the others go on meanwhile",
       {X, 10, 10, 10}, 2, 100, {},
       {0, 0, 10, 20}, {E::TimedOut, E::Finished, E::Finished, E::Finished},
       {100, 10, 10, 10}, {100, 100, 100, 100}},
      {"one at a time, two hung machines in a row",
       {X, X, 5}, 1, 50, {},
       {0, 50, 100}, {E::TimedOut, E::TimedOut, E::Finished}, {50, 50, 5}, {50, 100, 105}},
      {"a machine no thread could be made for",
       {10, 10, 10}, 8, 1000, {1},
       {0, X, 0}, {E::Finished, E::Broken, E::Finished}, {10, 0, 10}, {10, 10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CScriptedThreads threads(c.durations);
    threads.refused = c.refused;
    const Names machines = MachineNames(c.durations.size());
    std::vector<std::string> order;
    std::vector<DWORD> handedOn;
    FleetOptions options;
    options.parallel = c.parallel;
    options.timeoutMilliseconds = c.timeout;
    // The callback runs on this thread from within RunOnMachines, so the clock it reads is the
    // moment the run was handed on.
    const std::vector<MachineRun> runs =
        RunOnMachines(machines, EchoWork, options, threads, [&](const MachineRun& run) {
          order.push_back(run.machine);
          handedOn.push_back(threads.Now());
        });

    EXPECT_EQ(machines, order);
    EXPECT_EQ(c.handedOn, handedOn);
    // An upper bound, not an equality: the last case allows 8 at once but has three machines.
    EXPECT_LE(threads.mostAtOnce, static_cast<std::size_t>(c.parallel));
    // Stops the test here on a mismatch, as the loop below indexes the expected values by run.
    ASSERT_EQ(machines.size(), runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      SCOPED_TRACE(runs[i].machine);
      EXPECT_EQ(machines[i], runs[i].machine);
      EXPECT_EQ(c.ends[i], runs[i].end);
      EXPECT_EQ(c.times[i], runs[i].milliseconds);
      if (c.starts[i] != X) {
        EXPECT_EQ(c.starts[i], threads.startedAt.at(static_cast<int>(i)));
      }
      // A machine that timed out or got no thread must show nothing of its work.
      if (runs[i].end == E::Finished) {
        EXPECT_EQ(Names{"on " + machines[i]}, runs[i].lines);
        EXPECT_EQ("done", runs[i].outcome.result);
      } else {
        EXPECT_TRUE(runs[i].lines.empty());
        EXPECT_EQ("", runs[i].outcome.result);
      }
    }
  }
}

// Fifty machines of uneven times at eight at once take no longer than an
// eighth of their sum and the longest one: no thread waits while a machine
// is left to start.
TEST(FleetRunTest, FiftyMachinesAtEightAtOnceKeepEveryThreadBusy) {
  std::vector<DWORD> durations;
  DWORD sum = 0, longest = 0;
  for (DWORD i = 0; i < 50; ++i) {
    // Fifty different times from 20 to 109; i = 17 gives 629 % 90 = 89 and so the longest, 109.
    // All are far below the default time limit, so no machine is given up on.
    durations.push_back(20 + (i * 37) % 90);
    sum += durations.back();
    longest = std::max(longest, durations.back());
  }
  CScriptedThreads threads(durations);
  FleetOptions options;
  const auto runs = RunOnMachines(MachineNames(50), EchoWork, options, threads,
                                  [](const MachineRun&) {});
  EXPECT_EQ(8u, threads.mostAtOnce);
  // Until the last machine to end was started, all eight slots were busy with the others, so it
  // started no later than an eighth of their sum, and it ran for at most the longest time.
  EXPECT_LE(threads.Now(), sum / 8 + longest);
  for (const MachineRun& run : runs) EXPECT_EQ(MachineEnd::Finished, run.end);
}

// The build's own threads. Every machine waits until the one after it has
// finished, so they end in reverse order; the runs still come in list
// order, each with its own lines.
TEST(FleetThreadsTest, MachinesEndingInReverseComeOutInListOrder) {
  const Names machines = MachineNames(5);
  auto gates = std::make_shared<std::vector<std::unique_ptr<CGate>>>();
  for (std::size_t i = 0; i < machines.size(); ++i) gates->emplace_back(new CGate);
  // The last machine has none after it to open its gate; without this the whole chain would stand
  // still.
  gates->back()->Open();
  MachineWork work = [gates](const std::string& machine, const MachineLineWriter& writeLine) {
    // The index is read back from the name: "PC3" gives 3.
    const std::size_t i = std::stoul(machine.substr(2));
    MachineOutcome outcome;
    // The wait is bounded so that a broken chain fails the test instead of hanging it; the text
    // set here shows up in the check for an empty result.
    if (!(*gates)[i]->Wait(10000)) outcome.result = "never opened";
    writeLine("on " + machine);
    if (i > 0) (*gates)[i - 1]->Open();
    return outcome;
  };
  std::unique_ptr<IWorkerThreads> threads = MakeWorkerThreads();
  Names order;
  FleetOptions options;
  // All five must run together: with fewer slots the first machines would hold them while waiting
  // for one not yet started.
  options.parallel = 5;
  const auto runs = RunOnMachines(machines, work, options, *threads,
                                  [&](const MachineRun& run) { order.push_back(run.machine); });
  EXPECT_EQ(machines, order);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(MachineEnd::Finished, runs[i].end);
    EXPECT_EQ(Names{"on " + machines[i]}, runs[i].lines);
    EXPECT_EQ("", runs[i].outcome.result);
  }
}

// A machine that never answers is given up at its limit while the others
// finish, and the run returns; its thread, let go later, ends by itself and
// lets go of what its work held.
TEST(FleetThreadsTest, AHungMachineEndsAtItsTimeLimit) {
  auto hang = std::make_shared<CGate>();
  // Watches the gate without keeping it alive, which shows when the last owner has let go.
  std::weak_ptr<CGate> held = hang;
  MachineWork work = [hang](const std::string& machine, const MachineLineWriter& writeLine) {
    if (machine == "hung") hang->Wait(60000);
    writeLine("on " + machine);
    return MachineOutcome{};
  };
  std::unique_ptr<IWorkerThreads> threads = MakeWorkerThreads();
  FleetOptions options;
  // Far shorter than the hung machine's own wait, so the limit is reached first.
  options.timeoutMilliseconds = 300;
  const auto runs = RunOnMachines({"a", "hung", "b"}, work, options, *threads,
                                  [](const MachineRun&) {});
  // A plain pointer, to open the gate after the test has given up its own share. It is good for as
  // long as the hung thread's copy of the work lives.
  CGate* gate = hang.get();
  // With work and hang both cleared, what still holds the gate is the task of the abandoned
  // thread.
  work = nullptr;
  hang.reset();

  ASSERT_EQ(3u, runs.size());
  EXPECT_EQ(MachineEnd::Finished, runs[0].end);
  EXPECT_EQ(MachineEnd::TimedOut, runs[1].end);
  // Exactly the limit, because a timed-out run records the limit and not the time measured.
  EXPECT_EQ(300u, runs[1].milliseconds);
  EXPECT_TRUE(runs[1].lines.empty());
  EXPECT_EQ(MachineEnd::Finished, runs[2].end);
  EXPECT_EQ(Names{"on b"}, runs[2].lines);

  // Must come before the gate is used: if the task were already gone, the pointer would dangle.
  ASSERT_FALSE(held.expired()) << "the hung thread holds its work";
  // The thread may destroy the gate soon after this, so it is not touched again.
  gate->Open();
  // This gate is not opened by anyone; its timed wait serves as a short sleep between looks, and
  // the loop ends as soon as the work is freed or after 1000 rounds.
  CGate poll;
  for (int i = 0; i < 1000 && !held.expired(); ++i) poll.Wait(10);
  EXPECT_TRUE(held.expired());
}

// Widths are counted in bytes, so the expected table lines up for code page 936 text. There "连接失败
// 1722" is 8 + 5 = 13 bytes and sets the width of the result column, and "教室-02" with 7 sets that
// of the first. The times show the rounding: 1234 becomes 1.2 and 21049 becomes 21.0.
TEST(FleetSummaryTest, ColumnsLineUpOnTheConsole) {
  const std::vector<FleetSummaryRow> rows = {
      {"PC01", "成功", 12, 80, 1, 0, 1234},
      {"教室-02", "连接失败 1722", 0, 0, 0, 0, 21049},
      {"PC03", "超时", 0, 0, 0, 0, 60000},
  };
  EXPECT_EQ((Names{
                "计算机   结果           设置  未变  跳过  失败    秒",
                "PC01     成功             12    80     1     0   1.2",
                "教室-02  连接失败 1722     0     0     0     0  21.0",
                "PC03     超时              0     0     0     0  60.0",
            }),
            FormatFleetSummary(rows));
}

}  // namespace
