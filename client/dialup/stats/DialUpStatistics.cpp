/*
 * Keeps the sent and received byte counts of a dial-up connection, read from a source chosen by
 * platform. ToggleStatistics starts or stops the counting and zeroes the counts, and GetStatistics
 * then refreshes them on each call. On Windows 9x a count is the raw registry counter minus a
 * base, and the adapter key must be chosen before any counter is read. On the NT family a count is
 * the largest value seen since the last reset, taken from performance data or else from the line
 * counter source.
 */
#include "dialup/stats/DialUpStatistics.h"

#include <algorithm>
#include <cctype>

namespace {

const char* const PerfStatsEnumKey = "System\\CurrentControlSet\\Control\\PerfStats\\Enum";
const char* const StartStatKey = "PerfStats\\StartStat";
const char* const StopStatKey = "PerfStats\\StopStat";
const char* const StatDataKey = "PerfStats\\StatData";
const char* const CounterBytesXmit = "TotalBytesXmit";
const char* const CounterBytesRecv = "TotalBytesRecvd";
const char* const CounterConnectSpeed = "ConnectSpeed";
const char* const RasPortObjectName = "906";
// A statistics group name is at most 32 characters.
const DWORD GroupNameChars = 33;
const DWORD PerfBufferFirstSize = 8192;
const DWORD PerfBufferStep = 1024;

// Folds case for ASCII only; bytes from 0x80 up compare by value, so the order of such names does
// not depend on the locale. The unsigned cast keeps negative char values away from tolower.
bool LessNoCase(const std::string& A, const std::string& B) {
  return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
    const unsigned char UX = static_cast<unsigned char>(X), UY = static_cast<unsigned char>(Y);
    const int LX = UX < 0x80 ? std::tolower(UX) : UX, LY = UY < 0x80 ? std::tolower(UY) : UY;
    return LX < LY;
  });
}

}  // namespace

TDialUpStatistics::TDialUpStatistics(IRegistryApi& Registry, DWORD PlatformId)
    : FRegistry(Registry), FPlatformId(PlatformId) {}

std::string TDialUpStatistics::CounterName(const char* Counter) const {
  return FDUNA_Key + "\\" + Counter;
}

// On Windows 9x the list is cleared before the keys are opened, so a failed open leaves it empty;
// on other systems the old list stays.
bool TDialUpStatistics::EnumDialUpAdapters() {
  if (!IsWin9x()) return false;
  FDUNA.clear();
  HKEY EnumKey = nullptr, StartKey = nullptr;
  const bool EnumOpened = FRegistry.RegOpenKeyExA(HKEY_LOCAL_MACHINE, PerfStatsEnumKey, 0, KEY_READ, &EnumKey) == ERROR_SUCCESS;
  const bool StartOpened =
      EnumOpened && FRegistry.RegOpenKeyExA(HKEY_DYN_DATA, StartStatKey, 0, KEY_READ, &StartKey) == ERROR_SUCCESS;
  if (StartOpened) {
    DWORD SubKeys = 0;
    if (FRegistry.RegQueryInfoKeyA(EnumKey, nullptr, nullptr, nullptr, &SubKeys, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      SubKeys = 0;
    }
    for (DWORD Index = 0; Index < SubKeys; ++Index) {
      char Name[GroupNameChars];
      // Set again on each pass because the call replaces the capacity with the length of the name
      // it returned.
      DWORD NameChars = GroupNameChars;
      // A name that does not fit answers ERROR_MORE_DATA and is skipped.
      if (FRegistry.RegEnumKeyExA(EnumKey, Index, Name, &NameChars, nullptr, nullptr, nullptr, nullptr) !=
              ERROR_SUCCESS ||
          NameChars >= GroupNameChars) {
        continue;
      }
      const std::string Group(Name, NameChars);
      DWORD Size = 0;
      const std::string Speed = Group + "\\" + CounterConnectSpeed;
      // Passing no data buffer asks only whether the value exists. Reading the data under this key
      // would start the counter.
      if (FRegistry.RegQueryValueExA(StartKey, Speed.c_str(), nullptr, nullptr, nullptr, &Size) == ERROR_SUCCESS) {
        FDUNA.push_back(Group);
      }
    }
  }
  if (StartOpened) FRegistry.RegCloseKey(StartKey);
  if (EnumOpened) FRegistry.RegCloseKey(EnumKey);
  // The order matters beyond display: ToggleStatistics takes the first name as its adapter.
  std::stable_sort(FDUNA.begin(), FDUNA.end(), LessNoCase);
  return StartOpened;
}

bool TDialUpStatistics::ToggleStatistics(bool Start, bool Refresh) {
  if (IsWin32s()) return false;
  // A new connection gives the performance object another chance after an earlier miss.
  if (Start) FPerfObjectMissing = false;
  bool Result = true;
  if (IsWin9x()) {
    if (Refresh) {
      EnumDialUpAdapters();
      // An empty list returns here, before the reset, so the counts and the previous key are kept.
      if (FDUNA.empty()) return false;
      FDUNA_Key = FDUNA.front();
    }
    Result = StartStopCounters(Start);
  }
  if (Result) {
    // The read comes before the reset so that on Windows 9x the current raw values become the
    // base. With a raw count of 5000 at the start, a later 5600 shows as 600. The reset runs even
    // if this read fails.
    if (Start) Result = GetStatistics();
    ResetStatistics();
  }
  return Result;
}

// On Windows 9x reading a counter's value under StartStat or StopStat is
// what starts or stops it; the data itself means nothing.
bool TDialUpStatistics::StartStopCounters(bool Start) {
  HKEY Key = nullptr;
  if (FRegistry.RegOpenKeyExA(HKEY_DYN_DATA, Start ? StartStatKey : StopStatKey, 0, KEY_ALL_ACCESS, &Key) !=
      ERROR_SUCCESS) {
    return false;
  }
  bool Result = true;
  for (const char* Counter : {CounterBytesXmit, CounterBytesRecv, CounterConnectSpeed}) {
    const std::string Name = CounterName(Counter);
    DWORD Size = 0;
    // The first query gets the size only; the second, into a buffer of that size, is the read that
    // switches the counter.
    if (FRegistry.RegQueryValueExA(Key, Name.c_str(), nullptr, nullptr, nullptr, &Size) != ERROR_SUCCESS) {
      Result = false;
      break;
    }
    std::vector<BYTE> Data(Size);
    if (FRegistry.RegQueryValueExA(Key, Name.c_str(), nullptr, nullptr, Data.data(), &Size) != ERROR_SUCCESS) {
      Result = false;
      break;
    }
  }
  FRegistry.RegCloseKey(Key);
  return Result;
}

bool TDialUpStatistics::GetStatistics() {
  if (IsWin32s()) return false;
  if (IsWin9x()) return GetDynDataStatistics();
  return GetPerformanceStatistics();
}

bool TDialUpStatistics::GetDynDataStatistics() {
  HKEY Key = nullptr;
  if (FRegistry.RegOpenKeyExA(HKEY_DYN_DATA, StatDataKey, 0, KEY_READ, &Key) != ERROR_SUCCESS) return false;
  DWORD Raw[3] = {0, 0, 0};  // sent, received, line speed
  const char* const Counters[3] = {CounterBytesXmit, CounterBytesRecv, CounterConnectSpeed};
  // The first failed read ends the loop, and nothing is stored unless all three succeed, so the
  // counts never mix old and new values.
  bool Read = true;
  for (int i = 0; i < 3 && Read; ++i) {
    const std::string Name = CounterName(Counters[i]);
    DWORD Size = sizeof Raw[i];
    Read = FRegistry.RegQueryValueExA(Key, Name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(&Raw[i]),
                                      &Size) == ERROR_SUCCESS;
  }
  FRegistry.RegCloseKey(Key);
  if (!Read) return false;

  // Both raw values are stored before either check because a reset copies both into the bases. If
  // the base is 5000 and the raw count is now 200, the base becomes 200 and the count 0.
  FRawXmit = Raw[0];
  FRawRecv = Raw[1];
  // A counter below its base means the adapter's counters started again.
  if (FRawXmit < FBaseXmit) ResetStatistics();
  // After a reset in the check above, the received count equals its base, so this one does not
  // fire again.
  if (FRawRecv < FBaseRecv) ResetStatistics();
  FConnectionSpeed = Raw[2];
  FBytesXmit = FRawXmit - FBaseXmit;
  FBytesRecv = FRawRecv - FBaseRecv;
  FLastSource = ssDynData;
  return true;
}

bool TDialUpStatistics::GetPerformanceStatistics() {
  // Once the object is known to be missing, the costly query is skipped until ToggleStatistics
  // starts the counters again.
  if (FPerfObjectMissing) return GetLineStatistics();
  if (FPerfBufferSize == 0) FPerfBufferSize = PerfBufferFirstSize;
  std::vector<BYTE> Buffer(FPerfBufferSize);
  DWORD Size = FPerfBufferSize;
  // The performance source gives no reliable size with ERROR_MORE_DATA:
  // the buffer grows by steps until the block fits, and keeps that size.
  LONG Answer = FRegistry.RegQueryValueExA(HKEY_PERFORMANCE_DATA, RasPortObjectName, nullptr, nullptr,
                                           Buffer.data(), &Size);
  // The sizes tried run 8192, 9216, 10240 and so on. The member keeps the size that fitted, so the
  // next read starts there.
  while (Answer == ERROR_MORE_DATA) {
    FPerfBufferSize += PerfBufferStep;
    Buffer.assign(FPerfBufferSize, 0);
    // The query overwrites Size, so it must be set to the full capacity before each retry.
    Size = FPerfBufferSize;
    Answer = FRegistry.RegQueryValueExA(HKEY_PERFORMANCE_DATA, RasPortObjectName, nullptr, nullptr, Buffer.data(),
                                        &Size);
  }
  if (Answer != ERROR_SUCCESS) return false;

  // The walk runs the window's messages, and they may read or reset the
  // counts meanwhile: this read only raises them, and not across a reset.
  const unsigned ResetsBefore = FResetCount;
  TPerfCounts Counts{0, 0};
  // The scan length is capped at the buffer's own size, whatever size the query reported.
  const TPerfScanResult Scan =
      ScanRasPortCounters(Buffer.data(), std::min<size_t>(Size, Buffer.size()), Counts, FProcessMessages);
  if (Scan == TPerfScanResult::NoObjects) {
    FPerfObjectMissing = true;
    return GetLineStatistics();
  }
  // With TooManyCounters the counts found so far are still used, but the call returns false and
  // leaves the last source unchanged.
  if ((Scan == TPerfScanResult::Read || Scan == TPerfScanResult::TooManyCounters) && ResetsBefore == FResetCount) {
    // A lower reading never pulls a count down: with 700 held, a scan that finds 650 leaves 700.
    FBytesXmit = std::max(FBytesXmit, Counts.BytesXmit);
    FBytesRecv = std::max(FBytesRecv, Counts.BytesRecv);
  }
  if (Scan != TPerfScanResult::Read) return false;
  FLastSource = ssPerformanceData;
  return true;
}

// Without a source, or when it reports no connection, the counts and the last source stay as they
// were.
bool TDialUpStatistics::GetLineStatistics() {
  DWORD Sent = 0, Received = 0;
  if (!FLineCounters || !FLineCounters(Sent, Received)) return false;
  FBytesXmit = std::max(FBytesXmit, Sent);
  FBytesRecv = std::max(FBytesRecv, Received);
  FLastSource = ssLineCounters;
  return true;
}

// Only the Windows 9x read sets the raw values, so elsewhere the bases stay 0 and the work is done
// by zeroing the counts. The reset number is compared only for equality, to tell a running
// performance read that its result is out of date.
void TDialUpStatistics::ResetStatistics() {
  FBaseXmit = FRawXmit;
  FBaseRecv = FRawRecv;
  FBytesXmit = 0;
  FBytesRecv = 0;
  ++FResetCount;
}
