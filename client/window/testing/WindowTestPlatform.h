// What the main window is given in the in-process tests: an in-memory
// registry, a shell that records instead of opening pages or icons, a name
// service that knows only the names a test gives it, an in-memory IP Helper
// and RAS, Windows XP as the system, and message boxes taken by a recorder.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dialup/testing/FakeRas.h"
#include "forms/SkinMessage.h"
#include "net/testing/FakeIpHelperApi.h"
#include "common/testing/FakeVersionQuery.h"
#include "base/testing/FakeRegistryApi.h"
#include "window/DialnestMain.h"

struct TShellCall {
  std::string Operation, File;
  bool NoParameters, NoDirectory;
  INT Show;
  HWND Window;
};

class RecordingShell : public IShellApi {
public:
  std::vector<TShellCall> Opened;
  std::vector<std::pair<DWORD, TTrayIconData>> Icons;

  HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                          LPCSTR lpDirectory, INT nShowCmd) override {
    Opened.push_back({lpOperation, lpFile, lpParameters == nullptr, lpDirectory == nullptr, nShowCmd, hwnd});
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
  }
  BOOL Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData) override {
    Icons.emplace_back(dwMessage, *reinterpret_cast<TTrayIconData*>(lpData));
    return TRUE;
  }
};

class RecordingPresenter : public forms::IMessagePresenter {
public:
  struct TShown {
    HWND Owner;
    std::string Text, Caption;
  };
  std::vector<TShown> Shown;
  // Run while a box is "open", as a user's clicks elsewhere would be.
  std::function<void()> WhileShown;
  void Present(HWND Owner, const std::string& Text, const std::string& Caption) override {
    Shown.push_back({Owner, Text, Caption});
    if (WhileShown) WhileShown();
  }
};

// Names and their addresses; any other name has none, but the empty name,
// which the system's resolver answers with this machine's own address.
// Raise makes the lookup fail with an exception, as a broken resolver would.
// The window looks names up on a thread of their own: a test reads what the
// lookup left once Cleanups has caught up with Startups.
class FakeWinSock : public IWinSockApi {
public:
  std::map<std::string, std::vector<std::string>> Hosts{{"", {"192.168.56.10"}}};
  bool Raise = false;
  std::vector<std::string> LookedUp;
  // Run at every lookup, before it answers, on the lookup's thread.
  std::function<void()> OnLookup;
  std::atomic<int> Startups{0};
  std::atomic<int> Cleanups{0};
  WORD StartupVersion = 0;
  bool Idle() const { return Startups.load() == Cleanups.load(); }

  int WSAStartup(WORD wVersionRequested, LPWSADATA) override {
    ++Startups;
    StartupVersion = wVersionRequested;
    return 0;
  }
  hostent* gethostbyname(const char* name) override {
    LookedUp.push_back(name);
    if (OnLookup) OnLookup();
    if (Raise) throw std::runtime_error("resolver failed");
    auto Found = Hosts.find(name);
    if (Found == Hosts.end()) return nullptr;
    FAddresses.clear();
    for (const std::string& Text : Found->second) FAddresses.push_back(::inet_addr(Text.c_str()));
    FPointers.clear();
    for (u_long& A : FAddresses) FPointers.push_back(reinterpret_cast<char*>(&A));
    FPointers.push_back(nullptr);
    FHost = {};
    FHost.h_addrtype = AF_INET;
    FHost.h_length = 4;
    FHost.h_addr_list = FPointers.data();
    return &FHost;
  }
  char* inet_ntoa(in_addr in) override { return ::inet_ntoa(in); }
  unsigned long inet_addr(const char* cp) override { return ::inet_addr(cp); }
  int WSACleanup() override {
    ++Cleanups;
    return 0;
  }

private:
  hostent FHost = {};
  std::vector<u_long> FAddresses;
  std::vector<char*> FPointers;
};

// The in-memory registry, with a hook run whenever the performance data is
// read, so that a test can act while the statistics walk it.
class HookedRegistry : public FakeRegistryApi {
public:
  std::function<void()> OnPerformanceQuery;
  LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                        LPDWORD lpcbData) override {
    if (hKey == HKEY_PERFORMANCE_DATA && OnPerformanceQuery) OnPerformanceQuery();
    return FakeRegistryApi::RegQueryValueExA(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
  }
};

struct TTestPlatform {
  HookedRegistry Registry;
  RecordingShell Shell;
  FakeWinSock Sockets;
  FakeIpHelperApi IpHelper;
  TFakeRas Ras;
  TRasLibrary RasLibrary{Ras.Loader()};
  CFakeVersionQuery Version = CFakeVersionQuery::Make(2, 5, 1, 2600, "Service Pack 2");
  std::string ProgramFile = "C:\\Dialnest\\Dialnest.exe";

  TMainWindowPlatform Platform() {
    return {Registry, Shell, Sockets, IpHelper, RasLibrary, Version, ProgramFile};
  }
};
