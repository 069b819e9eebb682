/*
 * Dials a phone-book entry through RAS and follows its line on the user-interface thread.
 * Notifications of an asynchronous dial go from RasDialNotify on a RAS thread into the mailbox,
 * whose wake-up leads to NotifyTimerTick; that raises OnAsyncEvent and, at the connected state,
 * starts the timer behind LineWatchTimerTick. Dial and HangUp both end the old line through
 * EndLine, whose wait runs window messages, so handlers can re-enter the component; FBusy,
 * FHangingUp, FDialing and FDialCancelled keep such nested calls apart. Traffic figures come from
 * the statistics object.
 */
#include "dialup/DialUp.h"

#include "dialup/stats/DialUpStatistics.h"

#include <cstring>

namespace {

// The mailbox of the component that started the last asynchronous dial:
// RasDialNotify delivers there. Held shared so that a notification racing
// the component's destruction finds a closed mailbox, not a freed one.
TLock CurrentDialerLock;
std::shared_ptr<TNotifyMailbox> CurrentDialer;

void SetCurrentDialer(const std::shared_ptr<TNotifyMailbox>& Mailbox) {
  TLockGuard lock(CurrentDialerLock);
  CurrentDialer = Mailbox;
}

std::shared_ptr<TNotifyMailbox> GetCurrentDialer() {
  TLockGuard lock(CurrentDialerLock);
  return CurrentDialer;
}

const DWORD ErrorTextBufferSize = 100;

}  // namespace

VOID WINAPI RasDialNotify(UINT Msg, DWORD State, DWORD Error) {
  // Works on a copy, with CurrentDialerLock already released: Put may block until the
  // user-interface thread frees the slot, and that thread takes the same lock in Dial and in the
  // destructor, so holding it here could deadlock.
  std::shared_ptr<TNotifyMailbox> mailbox = GetCurrentDialer();
  if (mailbox) mailbox->Put(Msg, State, Error);
}

TDialUp::TDialUp(TRasLibrary& Ras, std::unique_ptr<IDialUpUi> Ui, IRegistryApi& Registry, DWORD PlatformId)
    : FRas(Ras), FUi(std::move(Ui)) {
  IDialUpUi* ui = FUi.get();
  // The callback holds the bare Ui pointer, and a running RasDialNotify can keep the mailbox alive
  // longer than the component. Closing the mailbox in the destructor is what stops wake-ups before
  // FUi goes.
  FMailbox = std::make_shared<TNotifyMailbox>([ui] { ui->WakeUiThread(); });
  FUi->Attach([this] { NotifyTimerTick(); }, [this] { LineWatchTimerTick(); });
  FStatistics.reset(new TDialUpStatistics(Registry, PlatformId));
  FStatistics->SetMessagePump([ui] { ui->ProcessMessages(); });
  // Where the system keeps no counters of its own, the line's count is used.
  FStatistics->SetLineCounterSource([this](DWORD& BytesSent, DWORD& BytesReceived) {
    if (FConnHandle == nullptr) return false;
    TRasStats stats;
    std::memset(&stats, 0, sizeof stats);
    stats.dwSize = sizeof stats;
    // RAS reads dwSize to learn which layout the caller uses, so it is set before the call. Any
    // failure answers false and leaves both counts untouched.
    if (FRas.RasGetConnectionStatistics(FConnHandle, &stats) != 0) return false;
    BytesSent = stats.dwBytesXmited;
    BytesReceived = stats.dwBytesRcved;
    return true;
  });
  FStatistics->EnumDialUpAdapters();
}

TDialUp::~TDialUp() {
  // Closed first: this releases a RAS thread waiting in Put, which no tick would serve any more,
  // and ends the use of FUi by the wake-up.
  FMailbox->Close();
  {
    TLockGuard lock(CurrentDialerLock);
    // Another component may have dialed since; its mailbox must stay registered.
    if (CurrentDialer == FMailbox) CurrentDialer.reset();
  }
  FUi->SetLineTimer(false);
}

const std::vector<std::string>& TDialUp::DUNA() const { return FStatistics->DUNA(); }
const std::string& TDialUp::DUNA_Key() const { return FStatistics->DUNA_Key(); }
void TDialUp::SetDUNA_Key(const std::string& Value) { FStatistics->SetDUNA_Key(Value); }
DWORD TDialUp::BytesXmit() const { return FStatistics->BytesXmit(); }
DWORD TDialUp::BytesRecv() const { return FStatistics->BytesRecv(); }
DWORD TDialUp::ConnectionSpeed() const { return FStatistics->ConnectionSpeed(); }
bool TDialUp::EnumDialUpAdapters() { return FStatistics->EnumDialUpAdapters(); }
bool TDialUp::ToggleStatistics(bool Start, bool Refresh) { return FStatistics->ToggleStatistics(Start, Refresh); }
bool TDialUp::GetStatistics() { return FStatistics->GetStatistics(); }
void TDialUp::ResetStatistics() { FStatistics->ResetStatistics(); }

DWORD TDialUp::GetDialParams(TRasDialParams& Params) {
  std::memset(&Params, 0, sizeof Params);
  Params.dwSize = sizeof Params;
  SetFieldText(Params.szEntryName, FEntry.data(), FEntry.size());
  BOOL hasPassword = FALSE;
  return FRas.RasGetEntryDialParamsA(nullptr, &Params, &hasPassword);
}

DWORD TDialUp::SetDialParamsField(const std::string& Text, bool Password) {
  TRasDialParams params;
  // The stored parameters are read first because RAS takes the whole structure back: only the
  // chosen field changes and the others are written as they were read.
  DWORD result = GetDialParams(params);
  if (result == 0) {
    if (Password)
      SetFieldText(params.szPassword, Text.data(), Text.size());
    else
      SetFieldText(params.szUserName, Text.data(), Text.size());
    result = FRas.RasSetEntryDialParamsA(nullptr, &params, FALSE);
  }
  return result;
}

DWORD TDialUp::SetEntryUserName(const std::string& UserName) { return SetDialParamsField(UserName, false); }

DWORD TDialUp::SetEntryPassword(const std::string& Password) { return SetDialParamsField(Password, true); }

void TDialUp::DeleteEntry() { FRas.RasDeleteEntry(nullptr, FEntry.c_str()); }

std::string TDialUp::ErrorText(DWORD Code) {
  char text[ErrorTextBufferSize];
  std::memset(text, 0, sizeof text);
  // A code RAS has no text for gives an empty string, so handlers must rely on the code.
  if (FRas.RasGetErrorStringA(Code, text, sizeof text) != 0) return std::string();
  return std::string(text, strnlen(text, sizeof text));
}

std::string TDialUp::GetStatusText(int State, int Error) {
  if (Error != 0) return ErrorText(static_cast<DWORD>(Error));
  return StateText(FLanguage, static_cast<DWORD>(State));
}

namespace {

// Counts a running operation for as long as it is in scope, also when it
// raises.
struct TRunning {
  // A count rather than a flag, since operations nest: a HangUp called from a message during
  // Dial's wait takes FBusy from 1 to 2 and back to 1, and Dial still counts as running.
  explicit TRunning(int& Count) : FCount(Count) { ++FCount; }
  ~TRunning() { --FCount; }
  TRunning(const TRunning&) = delete;
  TRunning& operator=(const TRunning&) = delete;
  int& FCount;
};

}  // namespace

DWORD TDialUp::Dial() {
  if (Busy()) {
    if (OnError) OnError(this, ERROR_DIAL_ALREADY_IN_PROGRESS, ErrorText(ERROR_DIAL_ALREADY_IN_PROGRESS));
    return ERROR_DIAL_ALREADY_IN_PROGRESS;
  }
  TRunning running(FBusy);
  struct TDialing {
    TDialUp& Self;
    explicit TDialing(TDialUp& S) : Self(S) {
      Self.FDialing = true;
      // Cleared before EndLine, so that a true value afterwards can only come from a HangUp called
      // while this dial was waiting.
      Self.FDialCancelled = false;
    }
    ~TDialing() { Self.FDialing = false; }
  } dialing(*this);
  EndLine();
  if (FDialCancelled) return ERROR_USER_DISCONNECTION;
  TRasDialParams params;
  DWORD result = GetDialParams(params);
  if (result != 0) {
    if (OnError) OnError(this, static_cast<int>(result), "GetEntryDialParams failed");
    return result;
  }
  // RAS expects a null handle on entry to RasDialA; the old one was hung up by EndLine.
  FConnHandle = nullptr;
  ++FDialNumber;
  if (FDialMode == dmSync) {
    if (OnDialing) OnDialing(this);
    result = FRas.RasDialA(nullptr, nullptr, &params, 0, nullptr, &FConnHandle);
    if (result != 0) {
      // A failed synchronous dial can still leave a handle, and RAS keeps the port in use until it
      // is hung up.
      if (FConnHandle != nullptr) HangUpConnection(FConnHandle);
      std::string text = ErrorText(result);
      if (OnNotConnected) OnNotConnected(this, static_cast<int>(result), text);
    } else if (OnConnect) {
      OnConnect(this);
    }
  } else {
    // Registered before RasDialA, because the first notification may arrive before that call
    // returns.
    SetCurrentDialer(FMailbox);
    if (OnDialing) OnDialing(this);
    // RAS takes the notifier untyped; binding it to the stdcall shape first
    // has the compiler check the convention RAS calls it with.
    const TRasDialFunc notifier = &RasDialNotify;
    result = FRas.RasDialA(nullptr, nullptr, &params, 0, reinterpret_cast<LPVOID>(notifier), &FConnHandle);
    if (result != 0) {
      std::string text = ErrorText(result);
      if (OnError) OnError(this, static_cast<int>(result), text);
    }
  }
  return result;
}

void TDialUp::NotifyTimerTick() {
  TNotification n;
  if (!FMailbox->Peek(n)) return;
  // The slot is freed whatever the handler does, or the RAS thread would
  // wait for it forever.
  struct TFreeSlot {
    TNotifyMailbox& Mailbox;
    ~TFreeSlot() { Mailbox.Free(); }
  } freeSlot{*FMailbox};
  // Dropped without an event, yet the slot is still freed on return, so the RAS thread can deliver
  // its next state while the hang-up waits.
  if (FHangingUp > 0) return;
  if (n.State == RASCS_Connected) SetLineWatch(true);
  if (OnAsyncEvent) {
    std::string text = GetStatusText(static_cast<int>(n.State), static_cast<int>(n.Error));
    OnAsyncEvent(this, static_cast<int>(n.State), static_cast<int>(n.Error), text);
  }
}

void TDialUp::SetLineWatch(bool On) {
  FLineWatched = On;
  FUi->SetLineTimer(On);
}

void TDialUp::HangUp() {
  TRunning running(FBusy);
  // Run inside a Dial's wait, this ends that dial too.
  if (FDialing) FDialCancelled = true;
  EndLine();
}

void TDialUp::EndLine() {
  // Counted because EndLine can run inside itself: when a nested HangUp returns, the count falls
  // from 2 to 1 and the outer wait goes on dropping notifications.
  TRunning hangingUp(FHangingUp);
  SetLineWatch(false);
  HangUpConnection(FConnHandle);
}

DWORD TDialUp::HangUpConnection(THRasConn Handle) {
  TRasConnStatus status;
  std::memset(&status, 0, sizeof status);
  status.dwSize = sizeof status;
  DWORD result = FRas.RasHangUpA(Handle);
  if (result != 0 || Handle == nullptr) return result;
  const DWORD start = FUi->TickCount();
  while (FRas.RasGetConnectStatusA(Handle, &status) != ERROR_INVALID_HANDLE) {
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x00000010 it
    // gives 32 ms.
    if (FUi->TickCount() - start >= HangUpWaitLimit) break;
    // Returns early when a message arrives, which is then run at once; otherwise RAS is asked
    // again after the poll interval.
    FUi->WaitForMessages(HangUpPollInterval);
    FUi->ProcessMessages();
  }
  return result;
}

bool TDialUp::IsConnected() {
  std::vector<TRasConn> connections(RasConnArrayLength);
  DWORD result = 0;
  DWORD count = 0;
  // With more connections than the array holds RAS answers "buffer too
  // small" and the size it needs; the line is up then, so ask again with
  // that size (connections may come and go between the two calls).
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::memset(connections.data(), 0, connections.size() * sizeof(TRasConn));
    connections[0].dwSize = sizeof(TRasConn);
    DWORD size = static_cast<DWORD>(connections.size() * sizeof(TRasConn));
    count = 0;
    result = FRas.RasEnumConnectionsA(connections.data(), &size, &count);
    if (result != ERROR_BUFFER_TOO_SMALL) break;
    // Rounds the byte size up to whole structures, so a need of two and a half gives 3. If that is
    // no larger than the present array, it grows by RasConnArrayLength, so each retry offers more
    // room.
    size_t needed = (size + sizeof(TRasConn) - 1) / sizeof(TRasConn);
    connections.resize(needed > connections.size() ? needed : connections.size() + RasConnArrayLength);
  }
  return result == 0 && count > 0;
}

void TDialUp::LineWatchTimerTick() {
  if (IsConnected()) return;
  // Stopped before the event, so a handler that runs messages, such as one showing a box, gets no
  // second report of the same drop.
  SetLineWatch(false);
  if (OnDisConnect) OnDisConnect(this);
}
