// Writes the seed blocks of fuzz_perf_walk: blocks laid out the way the NT
// family answers HKEY_PERFORMANCE_DATA, built by the unit tests' fixture
// builder, and the header without objects that Wine answers with.
//   fuzz_perf_seed_writer DIR
#include "dialup/stats/testing/PerfBlockBuilder.h"

#include <cstdio>
#include <string>

namespace {

void Write(const std::string& dir, const char* name, const std::vector<BYTE>& bytes) {
  std::FILE* file = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];

  // Wine: a 96-byte header with its system name and no objects.
  TFixtureBlock empty = BuildPerfBlock({});
  Write(dir, "header-only", empty.Bytes);

  Write(dir, "two-ports", BuildPerfBlock({RasPorts({{1000, 2000}, {30, 40}})}).Bytes);

  TFixtureObject other;
  other.TitleIndex = 238;
  other.CounterIndexes = {6, 142, 872};
  other.Instances = {{1, 2, 3}, {4, 5, 6}};
  Write(dir, "other-object-first", BuildPerfBlock({other, RasPorts({{7, 8}})}).Bytes);

  TFixtureObject single = RasPorts({{500, 600}});
  single.NoInstances = true;
  Write(dir, "no-instances", BuildPerfBlock({single}).Bytes);

  TFixtureObject bare;
  bare.TitleIndex = 2;
  Write(dir, "object-without-counters", BuildPerfBlock({bare, RasPorts({{0x7FFFFFFF, 0x80000000}})}).Bytes);

  // More than the statistics' first buffer holds: the read grows it.
  std::vector<std::pair<DWORD, DWORD>> ports;
  for (DWORD port = 0; port < 300; ++port) ports.push_back({port * 10, port * 20});
  Write(dir, "many-ports", BuildPerfBlock({RasPorts(ports)}).Bytes);

  TFixtureBlock damaged = BuildPerfBlock({RasPorts({{1, 2}})});
  damaged.PutDword(damaged.FirstCounterDefinition + 36, 0xFFFFFFF0);
  Write(dir, "counter-offset-outside", damaged.Bytes);
  return 0;
}
