// The traffic counters of the dial-up line, as the dial-up component shows
// them in BytesXmit, BytesRecv and ConnectionSpeed.
//
// Where they come from depends on the Windows family (the dwPlatformId that
// GetVersionExA reports):
// - Windows 9x (1): the dial-up adapter statistics under HKEY_DYN_DATA,
//   counted from a base taken at every reset.
// - NT family (2, and anything newer): the dial-up port object of the
//   performance data, the largest counter of any port since the last reset.
//   Where the system has no such object (Wine, and Windows versions that do
//   not register it) the two byte counts come from the line itself through
//   the line counter source, with the same rule. An object missing once is
//   not asked for again until the counters are started for the next
//   connection: the query costs far more than the line's own counters, and
//   it would run once a second for the whole connection.
// - Win32s (0): none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/WinTypes.h"
#include "dialup/stats/PerfData.h"
#include "base/RegistryApi.h"
#include "common/VersionQuery.h"

// Which source the last successful GetStatistics read.
enum TStatisticsSource { ssNone, ssDynData, ssPerformanceData, ssLineCounters };

class TDialUpStatistics {
 public:
  // Bytes sent and received on the current connection, as the line counts
  // them; false when there is no connection to ask.
  using TLineCounterSource = std::function<bool(DWORD& BytesSent, DWORD& BytesReceived)>;

  // Registry must outlive the object. PlatformId is GetVersionExA's dwPlatformId.
  TDialUpStatistics(IRegistryApi& Registry, DWORD PlatformId);

  // The byte counts for NT-family systems without the dial-up port object.
  // Unset, such a system has no statistics.
  void SetLineCounterSource(TLineCounterSource Source) { FLineCounters = std::move(Source); }
  // Runs the window's pending messages during the performance-data walk.
  void SetMessagePump(std::function<void()> ProcessMessages) { FProcessMessages = std::move(ProcessMessages); }

  // Refills DUNA with the dial-up adapters that have statistics; true when
  // both registry keys opened. Windows 9x only; false elsewhere.
  bool EnumDialUpAdapters();
  // Starts or stops the counters (Refresh: choose the first adapter of DUNA
  // anew) and resets the byte counts.
  bool ToggleStatistics(bool Start, bool Refresh);
  // Refreshes BytesXmit, BytesRecv and, on Windows 9x, ConnectionSpeed.
  bool GetStatistics();
  // Counts start again from 0 at the current raw values.
  void ResetStatistics();

  DWORD BytesXmit() const { return FBytesXmit; }
  DWORD BytesRecv() const { return FBytesRecv; }
  DWORD ConnectionSpeed() const { return FConnectionSpeed; }
  // Sorted without regard to case.
  const std::vector<std::string>& DUNA() const { return FDUNA; }
  const std::string& DUNA_Key() const { return FDUNA_Key; }
  void SetDUNA_Key(const std::string& Key) { FDUNA_Key = Key; }
  // Size of the performance-data buffer: 0 until the first NT-family read,
  // then only grows, by 1024 bytes whenever the data did not fit.
  DWORD PerfBufferSize() const { return FPerfBufferSize; }
  TStatisticsSource LastSource() const { return FLastSource; }

 private:
  bool IsWin9x() const { return FPlatformId == VER_PLATFORM_WIN32_WINDOWS; }
  bool IsWin32s() const { return FPlatformId == VER_PLATFORM_WIN32s; }
  // The value DUNA_Key + "\" + Counter of an open key.
  std::string CounterName(const char* Counter) const;
  bool StartStopCounters(bool Start);
  bool GetDynDataStatistics();
  bool GetPerformanceStatistics();
  bool GetLineStatistics();

  IRegistryApi& FRegistry;
  DWORD FPlatformId;
  TLineCounterSource FLineCounters;
  std::function<void()> FProcessMessages;

  std::vector<std::string> FDUNA;
  std::string FDUNA_Key;
  DWORD FBytesXmit = 0;
  DWORD FBytesRecv = 0;
  DWORD FConnectionSpeed = 0;
  DWORD FRawXmit = 0;
  DWORD FRawRecv = 0;
  DWORD FBaseXmit = 0;
  DWORD FBaseRecv = 0;
  DWORD FPerfBufferSize = 0;
  TStatisticsSource FLastSource = ssNone;
  bool FPerfObjectMissing = false;
  // Counts resets, so that a read that let a reset run in its middle drops
  // what it found.
  unsigned FResetCount = 0;
};
