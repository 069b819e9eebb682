// Run-time binding of the Remote Access Service. Every call looks its entry
// point up again by name, so the program starts on systems without RAS and
// a missing library or function is reported only when it is needed.
#pragma once

#include "dialup/RasTypes.h"

#include <string>

// The module loader, in the shape of the three kernel32 calls.
class IRasLoader {
 public:
  virtual ~IRasLoader() = default;
  virtual HMODULE LoadLibraryA(LPCSTR lpLibFileName) = 0;
  virtual FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) = 0;
  virtual BOOL FreeLibrary(HMODULE hLibModule) = 0;
};

class TRasLibrary {
 public:
  explicit TRasLibrary(IRasLoader& loader) : FLoader(loader) {}
  TRasLibrary(const TRasLibrary&) = delete;
  TRasLibrary& operator=(const TRasLibrary&) = delete;

  // The entry point of RAS function Name (its base name); never null.
  // Raises Exception with the report as its message.
  FARPROC GetRasProc(const std::string& Name);

  HMODULE RasLibHandle() const { return FRasLibHandle; }
  bool RasLoaded() const { return FRasLoaded; }
  bool RasIsRnaph() const { return FRasIsRnaph; }

  // Call-through operations: one bind and one call each.
  DWORD RasDeleteEntry(LPCSTR lpszPhonebook, LPCSTR lpszEntry);
  DWORD RasSetEntryProperties(LPCSTR lpszPhonebook, LPCSTR lpszEntry, TRasEntry* lpRasEntry,
                              DWORD dwEntryInfoSize, LPBYTE lpbDeviceInfo, DWORD dwDeviceInfoSize);
  DWORD RasDialA(LPVOID lpRasDialExtensions, LPCSTR lpszPhonebook, TRasDialParams* lpRasDialParams,
                 DWORD dwNotifierType, LPVOID lpvNotifier, THRasConn* lphRasConn);
  DWORD RasEnumConnectionsA(TRasConn* lprasconn, LPDWORD lpcb, LPDWORD lpcConnections);
  DWORD RasGetConnectStatusA(THRasConn hrasconn, TRasConnStatus* lprasconnstatus);
  DWORD RasGetErrorStringA(UINT uErrorValue, LPSTR lpszErrorString, DWORD cBufSize);
  DWORD RasHangUpA(THRasConn hrasconn);
  DWORD RasSetEntryDialParamsA(LPCSTR lpszPhonebook, TRasDialParams* lprasdialparams, BOOL fRemovePassword);
  DWORD RasGetEntryDialParamsA(LPCSTR lpszPhonebook, TRasDialParams* lprasdialparams, BOOL* lpfPassword);

  // Link statistics, where the system offers them. Not every RAS has this
  // function: its absence answers ERROR_PROC_NOT_FOUND instead of raising.
  DWORD RasGetConnectionStatistics(THRasConn hRasConn, TRasStats* lpStatistics);

 private:
  FARPROC Find(const std::string& name);

  IRasLoader& FLoader;
  HMODULE FRasLibHandle = nullptr;
  bool FRasLoaded = false;
  bool FRasIsRnaph = false;
};

// The process's RAS binding over the system loader (Windows builds).
#ifdef _WIN32
TRasLibrary& DefaultRasLibrary();
#endif
