/*
 * Binds RAS functions at run time, so the program starts even where a library or function is
 * absent. Each wrapper looks its function up by name through GetRasProc on every call and passes
 * its arguments on unchanged. The first successful lookup settles which library, rasapi32.dll or
 * rnaph.dll, serves all later calls. A failed lookup raises an Exception, except in
 * RasGetConnectionStatistics.
 */
#include "dialup/RasLibrary.h"

#include "base/Exception.h"

namespace {

template <typename Proc>
Proc As(FARPROC p) {
  // The step through a plain function pointer keeps compilers from warning about the cast. Nothing
  // checks the result: Proc must match the function's real signature and calling convention.
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(p));
}

}  // namespace

FARPROC TRasLibrary::Find(const std::string& name) {
  return FLoader.GetProcAddress(FRasLibHandle, name.c_str());
}

FARPROC TRasLibrary::GetRasProc(const std::string& Name) {
  const std::string notFound = "Function " + Name + " not found!";
  if (!FRasLoaded) {
    FRasLibHandle = FLoader.LoadLibraryA("rasapi32.dll");
    if (FRasLibHandle == nullptr) throw Exception("Error opening rasapi.dll");
    // The name with "A" added is tried first, then the name as given: "RasDeleteEntry" is found as
    // "RasDeleteEntryA", while "RasDialA" is first sought as "RasDialAA" and then found under its
    // own name.
    FARPROC p = Find(Name + "A");
    if (p == nullptr) p = Find(Name);
    if (p != nullptr) {
      FRasLoaded = true;
      return p;
    }
    // The rasapi32.dll handle stays loaded: the binding never frees a library.
    HMODULE rnaph = FLoader.LoadLibraryA("rnaph.dll");
    if (rnaph == nullptr) throw Exception("Error opening rnaph.dll");
    FRasLibHandle = rnaph;
    p = Find(Name);
    if (p == nullptr) throw Exception(notFound);
    // Set only once a function was found, so after a failure the next call starts again with
    // rasapi32.dll.
    FRasLoaded = true;
    FRasIsRnaph = true;
    return p;
  }
  FARPROC p = nullptr;
  if (FRasIsRnaph) {
    // In rnaph.dll names are looked up exactly as given, with no "A" added.
    p = Find(Name);
  } else {
    p = Find(Name + "A");
    if (p == nullptr) p = Find(Name);
  }
  if (p == nullptr) throw Exception(notFound);
  return p;
}

DWORD TRasLibrary::RasDeleteEntry(LPCSTR lpszPhonebook, LPCSTR lpszEntry) {
  return As<TRasDeleteEntryProc>(GetRasProc("RasDeleteEntry"))(lpszPhonebook, lpszEntry);
}

DWORD TRasLibrary::RasSetEntryProperties(LPCSTR lpszPhonebook, LPCSTR lpszEntry, TRasEntry* lpRasEntry,
                                         DWORD dwEntryInfoSize, LPBYTE lpbDeviceInfo, DWORD dwDeviceInfoSize) {
  return As<TRasSetEntryPropertiesProc>(GetRasProc("RasSetEntryProperties"))(
      lpszPhonebook, lpszEntry, lpRasEntry, dwEntryInfoSize, lpbDeviceInfo, dwDeviceInfoSize);
}

DWORD TRasLibrary::RasDialA(LPVOID lpRasDialExtensions, LPCSTR lpszPhonebook, TRasDialParams* lpRasDialParams,
                            DWORD dwNotifierType, LPVOID lpvNotifier, THRasConn* lphRasConn) {
  return As<TRasDialProc>(GetRasProc("RasDialA"))(lpRasDialExtensions, lpszPhonebook, lpRasDialParams,
                                                  dwNotifierType, lpvNotifier, lphRasConn);
}

DWORD TRasLibrary::RasEnumConnectionsA(TRasConn* lprasconn, LPDWORD lpcb, LPDWORD lpcConnections) {
  return As<TRasEnumConnectionsProc>(GetRasProc("RasEnumConnectionsA"))(lprasconn, lpcb, lpcConnections);
}

DWORD TRasLibrary::RasGetConnectStatusA(THRasConn hrasconn, TRasConnStatus* lprasconnstatus) {
  return As<TRasGetConnectStatusProc>(GetRasProc("RasGetConnectStatusA"))(hrasconn, lprasconnstatus);
}

DWORD TRasLibrary::RasGetErrorStringA(UINT uErrorValue, LPSTR lpszErrorString, DWORD cBufSize) {
  return As<TRasGetErrorStringProc>(GetRasProc("RasGetErrorStringA"))(uErrorValue, lpszErrorString, cBufSize);
}

DWORD TRasLibrary::RasHangUpA(THRasConn hrasconn) {
  return As<TRasHangUpProc>(GetRasProc("RasHangUpA"))(hrasconn);
}

DWORD TRasLibrary::RasSetEntryDialParamsA(LPCSTR lpszPhonebook, TRasDialParams* lprasdialparams,
                                          BOOL fRemovePassword) {
  return As<TRasSetEntryDialParamsProc>(GetRasProc("RasSetEntryDialParamsA"))(lpszPhonebook, lprasdialparams,
                                                                              fRemovePassword);
}

DWORD TRasLibrary::RasGetEntryDialParamsA(LPCSTR lpszPhonebook, TRasDialParams* lprasdialparams,
                                          BOOL* lpfPassword) {
  return As<TRasGetEntryDialParamsProc>(GetRasProc("RasGetEntryDialParamsA"))(lpszPhonebook, lprasdialparams,
                                                                              lpfPassword);
}

DWORD TRasLibrary::RasGetConnectionStatistics(THRasConn hRasConn, TRasStats* lpStatistics) {
  FARPROC p = nullptr;
  try {
    p = GetRasProc("RasGetConnectionStatistics");
  } catch (const Exception&) {
    // A missing function or library becomes an error code here, so a caller that polls the
    // counters can treat it like any other RAS failure.
    return ERROR_PROC_NOT_FOUND;
  }
  return As<TRasGetConnectionStatisticsProc>(p)(hRasConn, lpStatistics);
}
