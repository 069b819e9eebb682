// Test doubles for the dial-up component: a module loader with chosen
// libraries and exports, an in-memory RAS behind it, and a user-interface
// thread that the test drives by hand; the registry the component is given
// is TEmptyRegistry.
#pragma once

#include "dialup/DialUpUi.h"
#include "dialup/RasLibrary.h"
#include "base/testing/EmptyRegistry.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Libraries by file name, each with its exports by name.
class TFakeLoader : public IRasLoader {
 public:
  void AddLibrary(const std::string& File, std::map<std::string, FARPROC> Exports);
  HMODULE LoadLibraryA(LPCSTR lpLibFileName) override;
  FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) override;
  BOOL FreeLibrary(HMODULE hLibModule) override;
  // The library File no longer exports Name.
  void RemoveExport(const std::string& File, const std::string& Name);

  std::vector<std::string> Loads;    // every LoadLibraryA, in order
  std::vector<std::string> Lookups;  // every GetProcAddress name, in order
  int Frees = 0;

 private:
  std::vector<std::pair<std::string, std::map<std::string, FARPROC>>> FLibraries;
};

// The in-memory RAS. One instance at a time: its entry points are plain
// functions that reach it through a global.
class TFakeRas {
 public:
  TFakeRas();
  ~TFakeRas();

  // A loader whose rasapi32.dll exports the A forms of every function.
  TFakeLoader& Loader() { return FLoader; }

  // Phone book: entries and their dial parameters.
  std::map<std::string, TRasDialParams> Entries;
  std::map<std::string, TRasEntry> EntryRecords;
  DWORD SetEntryPropertiesResult = 0;
  std::vector<std::string> Deleted;

  // Dialing. RasDialA answers DialResult with DialHandle (with
  // NewHandlePerDial: 0x100 for the first dial, 0x200 for the second, and so
  // on); a non-null notifier is handed to OnDial, which may start a thread
  // to call it.
  DWORD DialResult = 0;
  THRasConn DialHandle = reinterpret_cast<THRasConn>(0x100);
  bool NewHandlePerDial = false;
  std::function<void(TRasDialFunc Notifier)> OnDial;
  std::vector<TRasDialParams> Dials;  // the records RasDialA was given

  // Live connections: hanging one up makes its status calls fail with
  // ERROR_INVALID_HANDLE after StatusCallsAfterHangUp more answers, or never
  // (NeverGone, as Wine's own RAS answers).
  std::set<THRasConn> Live;
  int StatusCallsAfterHangUp = 3;
  bool NeverGone = false;
  std::vector<THRasConn> HungUp;
  // Run by every RasHangUpA that starts ending a line.
  std::function<void(THRasConn)> OnHangUp;
  int StatusCalls = 0;

  // Connections the system reports besides the live ones.
  int OtherConnections = 0;
  std::vector<DWORD> EnumBufferSizes;  // the size of every enumeration asked

  std::map<DWORD, std::string> ErrorTexts;

  std::vector<std::string> Calls;  // function names, in call order

  static TFakeRas* Current;

 private:
  friend struct TFakeRasEntryPoints;
  std::map<THRasConn, int> FGoingAway;
  TFakeLoader FLoader;
};

// The user-interface thread as the test runs it: wake-ups are counted and
// delivered when the test says so.
class TFakeUi : public IDialUpUi {
 public:
  void Attach(std::function<void()> NotifyTick, std::function<void()> LineTick) override;
  void WakeUiThread() override;
  void SetLineTimer(bool Enabled) override { LineTimer = Enabled; }
  void ProcessMessages() override;
  // The clock moves on by the time waited; nothing really waits.
  void WaitForMessages(DWORD Milliseconds) override { Clock += Milliseconds; }
  DWORD TickCount() override { return Clock; }

  // Runs one notify tick per wake-up received so far; the count run.
  int RunWakes();
  // Waits for one wake-up (up to a generous limit) and runs its tick.
  bool WaitAndRunOne();
  void LineTick() { FLineTick(); }

  bool LineTimer = false;
  int ProcessMessagesCalls = 0;
  DWORD Clock = 0;
  std::function<void()> OnProcessMessages;

 private:
  std::mutex FLock;
  std::condition_variable FWoken;
  int FWakes = 0;
  std::function<void()> FNotifyTick;
  std::function<void()> FLineTick;
};
