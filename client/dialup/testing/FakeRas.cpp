/*
 * Plays rasapi32.dll in memory and the user-interface thread by hand. The loader turns library
 * names into made-up module handles and export names into static functions, which reach the one
 * live TFakeRas through Current. A dial puts its handle in Live, a hang-up starts a countdown for
 * it in FGoingAway, and the status calls run that countdown and finally drop the handle from both.
 * TFakeUi counts wake-ups under a lock, from whichever thread they come, and runs their ticks on
 * the thread that asks; Attach must come before the first tick.
 */
#include "dialup/testing/FakeRas.h"

#include <chrono>
#include <cstring>

// --- Loader -----------------------------------------------------------------

void TFakeLoader::AddLibrary(const std::string& File, std::map<std::string, FARPROC> Exports) {
  // Position in the list decides the module handle, so libraries may be appended but not reordered
  // or removed once a handle has been given out.
  FLibraries.emplace_back(File, std::move(Exports));
}

// The name is recorded before the search, so failed loads appear in Loads too. The match is exact,
// including case. Handles are 0x1000 times the position counted from one, which keeps null free to
// mean failure.
HMODULE TFakeLoader::LoadLibraryA(LPCSTR lpLibFileName) {
  Loads.push_back(lpLibFileName);
  for (size_t i = 0; i < FLibraries.size(); ++i)
    if (FLibraries[i].first == lpLibFileName) return reinterpret_cast<HMODULE>(0x1000 * (i + 1));
  return nullptr;
}

FARPROC TFakeLoader::GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  Lookups.push_back(lpProcName);
  // Undoes the numbering of LoadLibraryA: 0x2000 gives 2, which is FLibraries[1]. A null handle
  // gives 0 and is refused along with numbers past the end.
  size_t index = reinterpret_cast<uintptr_t>(hModule) / 0x1000;
  if (index == 0 || index > FLibraries.size()) return nullptr;
  const auto& exports = FLibraries[index - 1].second;
  auto it = exports.find(lpProcName);
  return it == exports.end() ? nullptr : it->second;
}

// Only later lookups miss the export; a pointer fetched earlier still works. The library itself
// stays in the list, so module handles keep their meaning.
void TFakeLoader::RemoveExport(const std::string& File, const std::string& Name) {
  for (auto& Library : FLibraries)
    if (Library.first == File) Library.second.erase(Name);
}

// Only counts the call: the library remains loadable and its handle still resolves.
BOOL TFakeLoader::FreeLibrary(HMODULE) {
  ++Frees;
  return TRUE;
}

// --- RAS ----------------------------------------------------------------------

TFakeRas* TFakeRas::Current = nullptr;

// The exports are plain functions with no object argument, so each reaches its state through
// Current and needs a TFakeRas to be alive. Each also logs its exported name first, so Calls
// includes the calls that fail.
struct TFakeRasEntryPoints {
  static TFakeRas& R() { return *TFakeRas::Current; }

  static DWORD WINAPI DeleteEntry(LPCSTR, LPCSTR lpszEntry) {
    R().Calls.push_back("RasDeleteEntryA");
    // The name is noted even when no such entry exists and the call fails.
    R().Deleted.push_back(lpszEntry);
    return R().Entries.erase(lpszEntry) != 0 ? 0 : ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  }

  static DWORD WINAPI SetEntryProperties(LPCSTR, LPCSTR lpszEntry, TRasEntry* lpRasEntry, DWORD dwEntryInfoSize,
                                         LPBYTE, DWORD) {
    R().Calls.push_back("RasSetEntryPropertiesA");
    // A result forced by the test comes before the size checks and leaves the phone book
    // untouched.
    if (R().SetEntryPropertiesResult != 0) return R().SetEntryPropertiesResult;
    if (lpRasEntry->dwSize != sizeof(TRasEntry) || dwEntryInfoSize != sizeof(TRasEntry)) return ERROR_INVALID_SIZE;
    R().EntryRecords[lpszEntry] = *lpRasEntry;
    // A new entry gets blank dial parameters holding just its name, so RasGetEntryDialParamsA can
    // find it. An existing entry keeps its stored user name and password.
    if (R().Entries.count(lpszEntry) == 0) {
      TRasDialParams params;
      std::memset(&params, 0, sizeof params);
      params.dwSize = sizeof params;
      SetFieldText(params.szEntryName, lpszEntry, std::strlen(lpszEntry));
      R().Entries[lpszEntry] = params;
    }
    return 0;
  }

  static DWORD WINAPI Dial(LPVOID, LPCSTR, TRasDialParams* lpRasDialParams, DWORD, LPVOID lpvNotifier,
                           THRasConn* lphRasConn) {
    R().Calls.push_back("RasDialA");
    R().Dials.push_back(*lpRasDialParams);
    // The record was pushed just above, so the first dial counts 1 and gets 0x100, the second
    // 0x200.
    if (R().NewHandlePerDial) R().DialHandle = reinterpret_cast<THRasConn>(0x100 * R().Dials.size());
    *lphRasConn = R().DialHandle;
    // The handle goes live even when DialResult is an error, so a failed dial can still leave a
    // line that has to be hung up. A null handle adds none.
    if (R().DialHandle != nullptr) R().Live.insert(R().DialHandle);
    // This runs before RasDialA returns, but after the handle has been handed back, so a thread
    // started here may notify while the caller is still inside the call.
    if (lpvNotifier != nullptr && R().OnDial) R().OnDial(reinterpret_cast<TRasDialFunc>(lpvNotifier));
    return R().DialResult;
  }

  static DWORD WINAPI EnumConnections(TRasConn* lprasconn, LPDWORD lpcb, LPDWORD lpcConnections) {
    R().Calls.push_back("RasEnumConnectionsA");
    R().EnumBufferSizes.push_back(*lpcb);
    if (lprasconn->dwSize != sizeof(TRasConn)) return ERROR_INVALID_SIZE;
    std::vector<THRasConn> all(R().Live.begin(), R().Live.end());
    for (int i = 0; i < R().OtherConnections; ++i) all.push_back(reinterpret_cast<THRasConn>(0x9000 + i));
    DWORD needed = static_cast<DWORD>(all.size() * sizeof(TRasConn));
    *lpcConnections = static_cast<DWORD>(all.size());
    // When the buffer is short, the count and the size needed are still reported but no record is
    // written: twelve connections with room for ten answer 12 * sizeof(TRasConn).
    if (*lpcb < needed) {
      *lpcb = needed;
      return ERROR_BUFFER_TOO_SMALL;
    }
    for (size_t i = 0; i < all.size(); ++i) {
      lprasconn[i].dwSize = sizeof(TRasConn);
      lprasconn[i].hrasconn = all[i];
    }
    *lpcb = needed;
    return 0;
  }

  static DWORD WINAPI GetConnectStatus(THRasConn hrasconn, TRasConnStatus* status) {
    R().Calls.push_back("RasGetConnectStatusA");
    ++R().StatusCalls;
    if (status->dwSize != sizeof(TRasConnStatus)) return ERROR_INVALID_SIZE;
    auto going = R().FGoingAway.find(hrasconn);
    if (going != R().FGoingAway.end()) {
      // The count is tested before it drops: starting from 3, the calls see 3, 2 and 1 and answer
      // disconnected, and the fourth sees 0 and reports the handle invalid. NeverGone is tested
      // first, so the count then stands still.
      if (!R().NeverGone && going->second-- <= 0) {
        R().FGoingAway.erase(going);
        R().Live.erase(hrasconn);
        return ERROR_INVALID_HANDLE;
      }
      status->rasconnstate = RASCS_Disconnected;
      return 0;
    }
    if (R().Live.count(hrasconn) == 0) return ERROR_INVALID_HANDLE;
    status->rasconnstate = RASCS_Connected;
    return 0;
  }

  static DWORD WINAPI GetErrorString(UINT code, LPSTR text, DWORD size) {
    R().Calls.push_back("RasGetErrorStringA");
    auto it = R().ErrorTexts.find(code);
    if (it == R().ErrorTexts.end()) return ERROR_INVALID_PARAMETER;
    // The text needs room for its terminating null as well; a buffer of exactly the text's length
    // is refused.
    if (it->second.size() + 1 > size) return ERROR_INSUFFICIENT_BUFFER;
    std::memcpy(text, it->second.c_str(), it->second.size() + 1);
    return 0;
  }

  static DWORD WINAPI HangUp(THRasConn hrasconn) {
    R().Calls.push_back("RasHangUpA");
    // A line already ending is refused like an unknown one, so a repeated hang-up neither restarts
    // the countdown nor adds a second record to HungUp.
    if (R().Live.count(hrasconn) == 0 || R().FGoingAway.count(hrasconn) != 0) return ERROR_INVALID_HANDLE;
    R().HungUp.push_back(hrasconn);
    // The handle stays in Live during the countdown, so enumeration still reports it; only
    // RasGetConnectStatusA takes it out.
    R().FGoingAway[hrasconn] = R().StatusCallsAfterHangUp;
    if (R().OnHangUp) R().OnHangUp(hrasconn);
    return 0;
  }

  static DWORD WINAPI SetEntryDialParams(LPCSTR, TRasDialParams* params, BOOL fRemovePassword) {
    R().Calls.push_back("RasSetEntryDialParamsA");
    if (params->dwSize != sizeof(TRasDialParams)) return ERROR_INVALID_SIZE;
    auto it = R().Entries.find(params->szEntryName);
    if (it == R().Entries.end()) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    TRasDialParams stored = *params;
    // The password is wiped in the stored copy, not in the caller's record.
    if (fRemovePassword) std::memset(stored.szPassword, 0, sizeof stored.szPassword);
    it->second = stored;
    return 0;
  }

  static DWORD WINAPI GetEntryDialParams(LPCSTR, TRasDialParams* params, BOOL* lpfPassword) {
    R().Calls.push_back("RasGetEntryDialParamsA");
    if (params->dwSize != sizeof(TRasDialParams)) return ERROR_INVALID_SIZE;
    auto it = R().Entries.find(params->szEntryName);
    if (it == R().Entries.end()) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    *params = it->second;
    *lpfPassword = it->second.szPassword[0] != '\0';
    return 0;
  }
};

namespace {
// The step through void (*)() keeps compilers from warning about a cast between unlike function
// types; the caller must cast back to the true signature before calling.
template <typename F>
FARPROC P(F f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}
}  // namespace

TFakeRas::TFakeRas() {
  Current = this;
  using E = TFakeRasEntryPoints;
  FLoader.AddLibrary("rasapi32.dll", {
                                         {"RasDeleteEntryA", P(&E::DeleteEntry)},
                                         {"RasSetEntryPropertiesA", P(&E::SetEntryProperties)},
                                         {"RasDialA", P(&E::Dial)},
                                         {"RasEnumConnectionsA", P(&E::EnumConnections)},
                                         {"RasGetConnectStatusA", P(&E::GetConnectStatus)},
                                         {"RasGetErrorStringA", P(&E::GetErrorString)},
                                         {"RasHangUpA", P(&E::HangUp)},
                                         {"RasSetEntryDialParamsA", P(&E::SetEntryDialParams)},
                                         {"RasGetEntryDialParamsA", P(&E::GetEntryDialParams)},
                                     });
}

// From here an entry point would dereference null, so threads that call into RAS must have ended
// before.
TFakeRas::~TFakeRas() { Current = nullptr; }

// --- User-interface thread ------------------------------------------------------

void TFakeUi::Attach(std::function<void()> NotifyTick, std::function<void()> LineTick) {
  FNotifyTick = std::move(NotifyTick);
  FLineTick = std::move(LineTick);
}

void TFakeUi::WakeUiThread() {
  {
    // The lock is released before the notify, so the woken thread does not run straight into a
    // held mutex.
    std::lock_guard<std::mutex> lock(FLock);
    ++FWakes;
  }
  FWoken.notify_all();
}

void TFakeUi::ProcessMessages() {
  ++ProcessMessagesCalls;
  // The hook runs first, so a wake-up it causes is delivered in the same call, as a real message
  // pump would do.
  if (OnProcessMessages) OnProcessMessages();
  RunWakes();
}

int TFakeUi::RunWakes() {
  int run = 0;
  for (;;) {
    {
      // The tick runs outside this block because it may wake the thread again, and WakeUiThread
      // takes the same non-recursive mutex. A wake-up that arrives during a tick is run by this
      // same loop.
      std::lock_guard<std::mutex> lock(FLock);
      if (FWakes == 0) return run;
      --FWakes;
    }
    ++run;
    FNotifyTick();
  }
}

bool TFakeUi::WaitAndRunOne() {
  {
    std::unique_lock<std::mutex> lock(FLock);
    // The predicate also catches a wake-up posted before the wait began. A notification that never
    // comes yields false after the limit, so the test fails instead of hanging.
    if (!FWoken.wait_for(lock, std::chrono::seconds(30), [this] { return FWakes > 0; })) return false;
    --FWakes;
  }
  FNotifyTick();
  return true;
}
