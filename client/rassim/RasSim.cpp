// A Remote Access Service of the project's own, for test and demo runs on
// systems whose RAS cannot dial (Wine's answers every dial with an error).
// Dials are played against the accounts and servers of its settings: the
// states come in RAS order on a thread of the dial's own, a wrong account
// ends with 691 and an unknown server with 678, a line can drop after a set
// time, and a hang-up completes a moment after it was asked for.
#include "SimConfig.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>

namespace {

using TClock = std::chrono::steady_clock;

// The dial ended because the user hung up (ERROR_USER_DISCONNECTION).
const DWORD UserDisconnection = 631;

// Callback shape of notifier type 1. Unlike type 0 it is given the connection's handle, so one
// function can tell several dials apart.
typedef VOID(WINAPI* TRasDialFunc1)(THRasConn hrasconn, UINT unMsg, DWORD rascs, DWORD dwError,
                                    DWORD dwExtendedError);

// One dial, from RasDialA until Purge removes it. The map and the dial's thread share ownership,
// so the thread can go on reading HungUp after the map has let the connection go. Once the
// connection is in the map, its changing fields are touched only with Lock held.
struct TSimConnection {
  THRasConn Handle = nullptr;
  std::string EntryName;
  std::string DeviceType;
  std::string DeviceName;
  DWORD State = RASCS_OpenPort;
  DWORD Error = 0;
  // Set by RasHangUpA. It ends the wait in Pause and makes Play give up at its next check.
  bool HungUp = false;
  bool Dropped = false;
  // Start of the traffic count; it has a meaning only once State has reached RASCS_Connected.
  TClock::time_point ConnectedAt;
  // Time from which Purge may remove the connection; it is read only when HungUp is set.
  TClock::time_point GoneAt;
};

// What RasSetEntryDialParamsA keeps for an entry. It lives in this process's memory alone, unlike
// the entry itself, which is in the registry.
struct TDialParams {
  std::string UserName;
  std::string Password;
  std::string Domain;
};

// Guards the containers below, LastHandle and the changing fields of the connections. It is not
// recursive, so Find and Purge rely on the caller holding it and must not take it themselves.
std::mutex Lock;
// Notified by RasHangUpA. One condition serves all dials, so each waiter wakes and looks at its
// own connection's HungUp.
std::condition_variable Changed;
std::map<THRasConn, std::shared_ptr<TSimConnection>> Connections;
std::map<std::string, TDialParams> SavedDialParams;
// Raised by 4 before each use, so the first dial gets 0x5004. DialNumber depends on this start and
// this step.
uintptr_t LastHandle = 0x5000;
// Connections hung up whose end nobody has seen yet (for the journal).
std::set<THRasConn> Ending;

// The number of a dial in the journal: 1 for the first of the process.
std::string DialNumber(THRasConn handle) {
  // For example 0x5004 gives 1 and 0x500C gives 3.
  return std::to_string((reinterpret_cast<uintptr_t>(handle) - 0x5000) / 4);
}

// Handles of the other connections of the system.
THRasConn OtherHandle(DWORD index) { return reinterpret_cast<THRasConn>(static_cast<uintptr_t>(0x7000 + 4 * index)); }

// Removes the connections whose hang-up has completed or whose line dropped.
// Lock held.
void Purge() {
  TClock::time_point now = TClock::now();
  for (auto it = Connections.begin(); it != Connections.end();) {
    const TSimConnection& c = *it->second;
    // A hung-up connection stays findable until GoneAt, so that a caller polling its status first
    // sees RASCS_Disconnected and only later an invalid handle. A dropped line has no such delay.
    if ((c.HungUp && now >= c.GoneAt) || c.Dropped)
      it = Connections.erase(it);
    else
      ++it;
  }
}

// Lock held. Purging first means that a connection whose time has run out is not found, even if
// nobody has asked about it since.
std::shared_ptr<TSimConnection> Find(THRasConn handle) {
  Purge();
  auto it = Connections.find(handle);
  return it == Connections.end() ? nullptr : it->second;
}

// A field filled to its last byte has no terminating NUL, so the length is bounded by the field's
// size.
std::string Text(const CHAR* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Calls the program back in the shape its notifier type asks for. A null Function, as in a
// synchronous dial, makes each call do nothing.
struct TNotifier {
  DWORD Type;
  LPVOID Function;
  void operator()(THRasConn handle, DWORD state, DWORD error) const {
    if (Function == nullptr) return;
    // Other values than 0 and 1 do not get here with a function set: RasDialA turns them away.
    if (Type == 1)
      reinterpret_cast<TRasDialFunc1>(Function)(handle, WM_RASDIALEVENT, state, error, 0);
    else
      reinterpret_cast<TRasDialFunc>(Function)(WM_RASDIALEVENT, state, error);
  }
};

// Waits up to Ms; false when the connection was hung up meanwhile.
bool Pause(const std::shared_ptr<TSimConnection>& c, DWORD ms) {
  std::unique_lock<std::mutex> lock(Lock);
  // The predicate is tested before the wait as well as after each wake-up, so a connection already
  // hung up returns false at once, and a stray wake-up does not shorten the pause.
  return !Changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return c->HungUp; });
}

// Plays one dial; the final error (0 when connected).
DWORD Play(std::shared_ptr<TSimConnection> c, TSimConfig config, std::string server, std::string user,
           std::string password, TNotifier notify) {
  std::string expected;
  // The account is looked up once, before the first state, so a change to the accounts during the
  // dial does not affect it. The result is only used when RASCS_AuthNotify is reached.
  bool accountOk = ReadSimAccount(user, expected) && expected == password;
  bool serverOk = config.KnowsServer(server);
  // Eleven states with one StepDelay before each: at the default of 30 ms a successful dial takes
  // about 330 ms.
  const DWORD states[] = {RASCS_OpenPort,      RASCS_PortOpened, RASCS_ConnectDevice, RASCS_DeviceConnected,
                          RASCS_AllDevicesConnected, RASCS_Authenticate, RASCS_AuthNotify, RASCS_Authenticated,
                          RASCS_AuthProject,   RASCS_Projected,  RASCS_Connected};
  for (DWORD state : states) {
    if (!Pause(c, config.StepDelay)) return UserDisconnection;
    DWORD error = 0;
    // The configured error goes before the server and account checks in its state. If
    // NotifyErrorState is not among the states above it never matches, and the dial runs as if no
    // error were set.
    if (config.NotifyError != 0 && state == config.NotifyErrorState)
      error = config.NotifyError;
    else if (state == RASCS_ConnectDevice && !serverOk)
      error = ERROR_NO_ANSWER;
    else if (state == RASCS_AuthNotify && !accountOk)
      error = ERROR_AUTHENTICATION_FAILURE;
    {
      std::lock_guard<std::mutex> lock(Lock);
      // Pause has released the lock, so a hang-up may have come in between. Without this second
      // look the line below would overwrite RASCS_Disconnected with a dial state.
      if (c->HungUp) return UserDisconnection;
      c->State = state;
      // Kept so that RasGetConnectStatusA can report the failure: a failed dial stays in the map
      // until it is hung up.
      c->Error = error;
      if (state == RASCS_Connected) c->ConnectedAt = TClock::now();
    }
    // Called after the lock is released, since the callback may itself call RasHangUpA or ask for
    // the status, which take the same lock.
    notify(c->Handle, state, error);
    if (error != 0) return error;
  }
  return 0;
}

// Follows a successful Play and waits for the set time to pass. A DropAfter of 0 means the line
// stays up, and a hang-up ends the watch without a drop.
void WatchForDrop(const std::shared_ptr<TSimConnection>& c, DWORD dropAfter) {
  if (dropAfter == 0 || !Pause(c, dropAfter)) return;
  std::lock_guard<std::mutex> lock(Lock);
  // The next Purge removes the connection, so the program learns of the drop by getting
  // ERROR_INVALID_HANDLE for its handle.
  c->Dropped = true;
  c->State = RASCS_Disconnected;
}

struct TErrorText {
  DWORD Code;
  const char* Text;
};

// Searched from the top by RasGetErrorStringA; a code that is not here has no text and gives
// ERROR_INVALID_PARAMETER.
const TErrorText ErrorTexts[] = {
    {600, "有一个操作正在进行中。"},
    {603, "缓冲区太小。"},
    {608, "设备不存在。"},
    {619, "无法连接到远程计算机的指定端口。"},
    {623, "在电话簿中找不到该连接项。"},
    {628, "连接在完成之前被远程计算机关闭。"},
    {629, "连接被远程计算机关闭。"},
    {631, "用户挂断了连接。"},
    {632, "结构大小不正确。"},
    {638, "请求超时。"},
    {668, "连接已断开。"},
    {678, "远程计算机没有应答。"},
    {680, "没有拨号音。"},
    {691, "用户名或密码无效，服务器拒绝了访问。"},
    {718, "等待远程计算机的有效应答时超时。"},
    {721, "远程计算机没有及时响应。"},
    {734, "PPP 链路控制协议被终止。"},
    {741, "本地计算机不支持所需的数据加密类型。"},
    {742, "远程计算机不支持所需的数据加密类型。"},
    {800, "无法建立 VPN 连接，VPN 服务器不可达。"},
};

}  // namespace

extern "C" {

// Checks the request, registers a connection, then plays the dial on the caller's thread or on one
// of its own. Errors found before registration leave the handle null. After it the handle is valid
// even when the dial fails, and the caller has to hang it up.
DWORD WINAPI RasDialA(LPVOID, LPCSTR, TRasDialParams* lpRasDialParams, DWORD dwNotifierType, LPVOID lpvNotifier,
                      THRasConn* lphRasConn) {
  if (lpRasDialParams == nullptr || lphRasConn == nullptr) return ERROR_INVALID_PARAMETER;
  *lphRasConn = nullptr;
  if (lpRasDialParams->dwSize != sizeof(TRasDialParams)) return ERROR_INVALID_SIZE;
  // The type matters only when there is a notifier; without one any value is accepted.
  if (lpvNotifier != nullptr && dwNotifierType > 1) return ERROR_INVALID_PARAMETER;
  TSimConfig config = ReadSimConfig();
  // Refused before a handle is given out or a journal line written, so such a dial leaves no trace
  // to clean up.
  if (config.DialError != 0) return config.DialError;
  std::string entryName = Text(lpRasDialParams->szEntryName, sizeof lpRasDialParams->szEntryName);
  TRasEntry entry;
  if (!ReadSimEntry(entryName, entry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;

  auto c = std::make_shared<TSimConnection>();
  c->EntryName = entryName;
  c->DeviceType = Text(entry.szDeviceType, sizeof entry.szDeviceType);
  c->DeviceName = Text(entry.szDeviceName, sizeof entry.szDeviceName);
  {
    // The handle is taken and entered under one lock, so two dials started together cannot get the
    // same number.
    std::lock_guard<std::mutex> lock(Lock);
    LastHandle += 4;
    c->Handle = reinterpret_cast<THRasConn>(LastHandle);
    Connections[c->Handle] = c;
  }
  *lphRasConn = c->Handle;
  // The handle has been handed to the caller before the dial starts, so a callback that comes
  // early already finds it there. The journal is a registry write and is made without holding
  // Lock.
  AppendSimJournal("dial " + DialNumber(c->Handle));
  // The phone number of the dial parameters overrides the entry's.
  std::string server = Text(lpRasDialParams->szPhoneNumber, sizeof lpRasDialParams->szPhoneNumber);
  if (server.empty()) server = Text(entry.szLocalPhoneNumber, sizeof entry.szLocalPhoneNumber);
  // The credentials are copied because the caller may reuse or free its parameters as soon as an
  // asynchronous dial returns.
  std::string user = Text(lpRasDialParams->szUserName, sizeof lpRasDialParams->szUserName);
  std::string password = Text(lpRasDialParams->szPassword, sizeof lpRasDialParams->szPassword);

  // Without a notifier the call blocks until the dial has ended and returns its final error. Only
  // the later watch for a drop needs a thread then.
  if (lpvNotifier == nullptr) {
    DWORD result = Play(c, config, server, user, password, TNotifier{0, nullptr});
    if (result == 0) std::thread(WatchForDrop, c, config.DropAfter).detach();
    return result;
  }
  TNotifier notify{dwNotifierType, lpvNotifier};
  // Everything is captured by value: the thread is detached and outlives this call's locals. The
  // shared pointer keeps the connection alive for it.
  std::thread([c, config, server, user, password, notify] {
    if (Play(c, config, server, user, password, notify) == 0) WatchForDrop(c, config.DropAfter);
  }).detach();
  // Means only that the dial has started. How it ends is told through the notifier and
  // RasGetConnectStatusA.
  return 0;
}

// Marks the connection as hung up and returns at once; the removal is left to the first Purge
// after GoneAt.
DWORD WINAPI RasHangUpA(THRasConn hrasconn) {
  TSimConfig config = ReadSimConfig();
  bool first = false;
  {
    std::lock_guard<std::mutex> lock(Lock);
    std::shared_ptr<TSimConnection> c = Find(hrasconn);
    if (!c) return ERROR_INVALID_HANDLE;
    // A repeated hang-up also succeeds, but neither moves GoneAt further away nor adds a second
    // journal line.
    if (!c->HungUp) {
      first = true;
      c->HungUp = true;
      c->State = RASCS_Disconnected;
      // With the default HangUpDelay of 200, the handle still answers with RASCS_Disconnected for
      // 200 ms and is invalid after that.
      c->GoneAt = TClock::now() + std::chrono::milliseconds(config.HangUpDelay);
      // Purge erases connections without a word, so the handle is remembered here for
      // RasGetConnectStatusA to journal the end.
      Ending.insert(hrasconn);
    }
    // Wakes the dial's thread out of its pause, so that it stops now and not after the rest of
    // StepDelay or DropAfter.
    Changed.notify_all();
  }
  if (first) AppendSimJournal("hangup " + DialNumber(hrasconn));
  return 0;
}

DWORD WINAPI RasGetConnectStatusA(THRasConn hrasconn, TRasConnStatus* lprasconnstatus) {
  if (lprasconnstatus == nullptr) return ERROR_INVALID_PARAMETER;
  if (lprasconnstatus->dwSize != sizeof(TRasConnStatus)) return ERROR_INVALID_SIZE;
  TSimConfig config;
  // The status is polled often, so only the one setting needed here is read; if it is missing the
  // default of 0 stays.
  ReadSimDwords({{"OtherConnections", &config.OtherConnections}});
  for (DWORD i = 0; i < config.OtherConnections; ++i) {
    if (hrasconn != OtherHandle(i)) continue;
    lprasconnstatus->rasconnstate = RASCS_Connected;
    lprasconnstatus->dwError = 0;
    SetFieldText(lprasconnstatus->szDeviceType, "modem", 5);
    SetFieldText(lprasconnstatus->szDeviceName, "Sim Modem", 9);
    return 0;
  }
  // A unique_lock, because the lock has to be released before the journal is written below.
  std::unique_lock<std::mutex> lock(Lock);
  std::shared_ptr<TSimConnection> c = Find(hrasconn);
  if (!c) {
    // Erasing succeeds once per handle, so only the first query that finds the connection ended
    // writes "gone". A dropped line was never put in Ending and writes nothing.
    bool seenEnding = Ending.erase(hrasconn) != 0;
    lock.unlock();
    if (seenEnding) AppendSimJournal("gone " + DialNumber(hrasconn));
    return ERROR_INVALID_HANDLE;
  }
  lprasconnstatus->rasconnstate = c->State;
  lprasconnstatus->dwError = c->Error;
  SetFieldText(lprasconnstatus->szDeviceType, c->DeviceType.data(), c->DeviceType.size());
  SetFieldText(lprasconnstatus->szDeviceName, c->DeviceName.data(), c->DeviceName.size());
  return 0;
}

// Gathers the other connections and the project's own into a list first, so the size needed is
// known before anything is written to the caller's buffer.
DWORD WINAPI RasEnumConnectionsA(TRasConn* lprasconn, LPDWORD lpcb, LPDWORD lpcConnections) {
  if (lpcb == nullptr || lpcConnections == nullptr) return ERROR_INVALID_PARAMETER;
  // The caller states the record size in its first element. A null buffer is refused as well, so
  // even a call that only asks for the size needs room for one record.
  if (lprasconn == nullptr || lprasconn->dwSize != sizeof(TRasConn)) return ERROR_INVALID_SIZE;
  TSimConfig config;
  ReadSimDwords({{"OtherConnections", &config.OtherConnections}});
  std::vector<TRasConn> all;
  for (DWORD i = 0; i < config.OtherConnections; ++i) {
    TRasConn r;
    std::memset(&r, 0, sizeof r);
    r.hrasconn = OtherHandle(i);
    std::string name = "Other connection " + std::to_string(i + 1);
    SetFieldText(r.szEntryName, name.data(), name.size());
    SetFieldText(r.szDeviceType, "modem", 5);
    SetFieldText(r.szDeviceName, "Sim Modem", 9);
    all.push_back(r);
  }
  {
    std::lock_guard<std::mutex> lock(Lock);
    Purge();
    for (const auto& item : Connections) {
      const TSimConnection& c = *item.second;
      // Left out as soon as the hang-up is asked for, although its status can still be queried
      // until GoneAt. Failed dials that were not hung up are listed.
      if (c.HungUp) continue;
      TRasConn r;
      std::memset(&r, 0, sizeof r);
      r.hrasconn = c.Handle;
      SetFieldText(r.szEntryName, c.EntryName.data(), c.EntryName.size());
      SetFieldText(r.szDeviceType, c.DeviceType.data(), c.DeviceType.size());
      SetFieldText(r.szDeviceName, c.DeviceName.data(), c.DeviceName.size());
      all.push_back(r);
    }
  }
  DWORD needed = static_cast<DWORD>(all.size() * sizeof(TRasConn));
  *lpcConnections = static_cast<DWORD>(all.size());
  // With three connections and room for two, the caller gets a count of 3 and the size of three
  // records, and no record is copied. It can then call again with a larger buffer.
  if (*lpcb < needed) {
    *lpcb = needed;
    return ERROR_BUFFER_TOO_SMALL;
  }
  *lpcb = needed;
  for (size_t i = 0; i < all.size(); ++i) {
    lprasconn[i] = all[i];
    // Must follow the copy, which brings a dwSize of 0 from the cleared record.
    lprasconn[i].dwSize = sizeof(TRasConn);
  }
  return 0;
}

DWORD WINAPI RasGetErrorStringA(UINT uErrorValue, LPSTR lpszErrorString, DWORD cBufSize) {
  if (lpszErrorString == nullptr) return ERROR_INVALID_PARAMETER;
  for (const TErrorText& e : ErrorTexts) {
    if (e.Code != uErrorValue) continue;
    size_t length = std::strlen(e.Text);
    // The length is in bytes, and the terminating NUL needs one more: a text of 24 bytes fits a
    // buffer of 25 but not one of 24.
    if (length + 1 > cBufSize) return ERROR_INSUFFICIENT_BUFFER;
    std::memcpy(lpszErrorString, e.Text, length + 1);
    return 0;
  }
  return ERROR_INVALID_PARAMETER;
}

DWORD WINAPI RasGetEntryDialParamsA(LPCSTR, TRasDialParams* lprasdialparams, BOOL* lpfPassword) {
  if (lprasdialparams == nullptr || lpfPassword == nullptr) return ERROR_INVALID_PARAMETER;
  if (lprasdialparams->dwSize != sizeof(TRasDialParams)) return ERROR_INVALID_SIZE;
  std::string name = Text(lprasdialparams->szEntryName, sizeof lprasdialparams->szEntryName);
  TRasEntry entry;
  // The entry's contents are not used; reading it only proves that it exists.
  if (!ReadSimEntry(name, entry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  std::lock_guard<std::mutex> lock(Lock);
  // An entry with nothing saved yet gets an empty record here, so its fields come back empty and
  // the password flag FALSE.
  const TDialParams& saved = SavedDialParams[name];
  // Left blank so that parameters passed on to RasDialA make it use the entry's own phone number.
  SetFieldText(lprasdialparams->szPhoneNumber, "", 0);
  SetFieldText(lprasdialparams->szCallbackNumber, "", 0);
  SetFieldText(lprasdialparams->szUserName, saved.UserName.data(), saved.UserName.size());
  SetFieldText(lprasdialparams->szPassword, saved.Password.data(), saved.Password.size());
  SetFieldText(lprasdialparams->szDomain, saved.Domain.data(), saved.Domain.size());
  *lpfPassword = saved.Password.empty() ? FALSE : TRUE;
  return 0;
}

DWORD WINAPI RasSetEntryDialParamsA(LPCSTR, TRasDialParams* lprasdialparams, BOOL fRemovePassword) {
  if (lprasdialparams == nullptr) return ERROR_INVALID_PARAMETER;
  if (lprasdialparams->dwSize != sizeof(TRasDialParams)) return ERROR_INVALID_SIZE;
  std::string name = Text(lprasdialparams->szEntryName, sizeof lprasdialparams->szEntryName);
  TRasEntry entry;
  if (!ReadSimEntry(name, entry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  std::lock_guard<std::mutex> lock(Lock);
  TDialParams& saved = SavedDialParams[name];
  saved.UserName = Text(lprasdialparams->szUserName, sizeof lprasdialparams->szUserName);
  // Removing the password still stores the user name and domain given in the same call.
  saved.Password = fRemovePassword ? std::string()
                                   : Text(lprasdialparams->szPassword, sizeof lprasdialparams->szPassword);
  saved.Domain = Text(lprasdialparams->szDomain, sizeof lprasdialparams->szDomain);
  return 0;
}

// Creates the entry or overwrites the one of that name. The configured SetEntryError goes before
// all checks of the arguments.
DWORD WINAPI RasSetEntryPropertiesA(LPCSTR, LPCSTR lpszEntry, TRasEntry* lpRasEntry, DWORD dwEntryInfoSize, LPBYTE,
                                    DWORD) {
  TSimConfig config = ReadSimConfig();
  if (config.SetEntryError != 0) return config.SetEntryError;
  // The name becomes part of a registry path, where a backslash would start another level of
  // subkey.
  if (lpszEntry == nullptr || lpszEntry[0] == '\0' || std::strchr(lpszEntry, '\\') != nullptr)
    return ERROR_INVALID_NAME;
  if (lpRasEntry == nullptr) return ERROR_INVALID_PARAMETER;
  // The record must state exactly the expected size, while the buffer around it may be larger.
  if (lpRasEntry->dwSize != sizeof(TRasEntry) || dwEntryInfoSize < sizeof(TRasEntry)) return ERROR_INVALID_SIZE;
  return static_cast<DWORD>(WriteSimEntry(lpszEntry, *lpRasEntry));
}

DWORD WINAPI RasDeleteEntryA(LPCSTR, LPCSTR lpszEntry) {
  if (lpszEntry == nullptr || !DeleteSimEntry(lpszEntry)) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  AppendSimJournal(std::string("delete ") + lpszEntry);
  std::lock_guard<std::mutex> lock(Lock);
  // Otherwise a new entry under the same name would take over the old user name and password.
  SavedDialParams.erase(lpszEntry);
  return 0;
}

DWORD WINAPI RasGetConnectionStatistics(THRasConn hRasConn, TRasStats* lpStatistics) {
  if (lpStatistics == nullptr) return ERROR_INVALID_PARAMETER;
  if (lpStatistics->dwSize != sizeof(TRasStats)) return ERROR_INVALID_SIZE;
  TSimConfig config;
  // Also called often while connected, so it reads just these three settings.
  ReadSimDwords({{"XmitBytesPerSecond", &config.XmitBytesPerSecond},
                 {"RecvBytesPerSecond", &config.RecvBytesPerSecond},
                 {"LinkSpeed", &config.LinkSpeed}});
  std::lock_guard<std::mutex> lock(Lock);
  std::shared_ptr<TSimConnection> c = Find(hRasConn);
  if (!c) return ERROR_INVALID_HANDLE;
  std::memset(lpStatistics, 0, sizeof *lpStatistics);
  lpStatistics->dwSize = sizeof *lpStatistics;
  // Still dialling, failed or hung up: the call succeeds with all counters at zero.
  if (c->State != RASCS_Connected || c->HungUp) return 0;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - c->ConnectedAt).count();
  // The counters are computed from the time connected, not counted up: after 2500 ms at 1024 bytes
  // per second this gives 2560. The product is formed in the wider type of ms, before the cast.
  lpStatistics->dwBytesXmited = static_cast<DWORD>(ms * config.XmitBytesPerSecond / 1000);
  lpStatistics->dwBytesRcved = static_cast<DWORD>(ms * config.RecvBytesPerSecond / 1000);
  // Whole frames of 1400 bytes: 2560 bytes make 1 frame, and 10240 make 7.
  lpStatistics->dwFramesXmited = lpStatistics->dwBytesXmited / 1400;
  lpStatistics->dwFramesRcved = lpStatistics->dwBytesRcved / 1400;
  lpStatistics->dwBps = config.LinkSpeed;
  lpStatistics->dwConnectDuration = static_cast<DWORD>(ms);
  return 0;
}

}  // extern "C"

// Each export has the shape the client's binding calls it through
// (dialup/RasTypes.h), the stdcall convention included: a mismatch here would
// build and then corrupt the stack of the 32-bit program.
#define RAS_SIM_SHAPE(Function, Proc) \
  static_assert(std::is_same<decltype(&Function), Proc>::value, #Function " is not called as " #Proc)
RAS_SIM_SHAPE(RasDialA, TRasDialProc);
RAS_SIM_SHAPE(RasHangUpA, TRasHangUpProc);
RAS_SIM_SHAPE(RasGetConnectStatusA, TRasGetConnectStatusProc);
RAS_SIM_SHAPE(RasEnumConnectionsA, TRasEnumConnectionsProc);
RAS_SIM_SHAPE(RasGetErrorStringA, TRasGetErrorStringProc);
RAS_SIM_SHAPE(RasGetEntryDialParamsA, TRasGetEntryDialParamsProc);
RAS_SIM_SHAPE(RasSetEntryDialParamsA, TRasSetEntryDialParamsProc);
RAS_SIM_SHAPE(RasSetEntryPropertiesA, TRasSetEntryPropertiesProc);
RAS_SIM_SHAPE(RasDeleteEntryA, TRasDeleteEntryProc);
RAS_SIM_SHAPE(RasGetConnectionStatistics, TRasGetConnectionStatisticsProc);
#undef RAS_SIM_SHAPE
