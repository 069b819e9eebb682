// TDialUp: the dial-up component. It writes an entry's dial parameters,
// dials it through RAS synchronously or asynchronously, carries each state
// of an asynchronous dial to the user-interface thread as OnAsyncEvent with
// its text in one of four languages, hangs up and waits until the line is
// gone, watches the line once it is up, and offers the line's traffic.
#pragma once

#include "dialup/DialUpUi.h"
#include "dialup/NotifyMailbox.h"
#include "dialup/RasLibrary.h"
#include "dialup/StatusText.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IRegistryApi;
class TDialUpStatistics;

enum TDialMode { dmAsync, dmSync };

class TDialUp;

// Event handlers; an unset handler is skipped.
using TStandartEv = std::function<void(TDialUp* Sender)>;
using TOnEntryGet = std::function<void(TDialUp* Sender, const std::string& EntryName)>;
using TOnNotConn = std::function<void(TDialUp* Sender, int ErrorCode, const std::string& ErrorMessage)>;
using TOnAsyncEvent = std::function<void(TDialUp* Sender, int State, int Error, const std::string& MessageText)>;
using TOnError = std::function<void(TDialUp* Sender, int ErrorCode, const std::string& ErrorMessage)>;
using TOnActiveConn = std::function<void(TDialUp* Sender, THRasConn Connection, const std::string& EntryName)>;

class TDialUp {
 public:
  // Ras, Registry and everything behind Ui must outlive the component.
  // PlatformId is the dwPlatformId of the running system (statistics).
  TDialUp(TRasLibrary& Ras, std::unique_ptr<IDialUpUi> Ui, IRegistryApi& Registry, DWORD PlatformId);
  virtual ~TDialUp();
  TDialUp(const TDialUp&) = delete;
  TDialUp& operator=(const TDialUp&) = delete;

  // Properties.
  TDialMode DialMode() const { return FDialMode; }
  void SetDialMode(TDialMode Value) { FDialMode = Value; }
  const std::vector<std::string>& Entries() const { return FEntries; }
  const std::string& Entry() const { return FEntry; }
  void SetEntry(const std::string& Value) { FEntry = Value; }
  TLanguage Language() const { return FLanguage; }
  void SetLanguage(TLanguage Value) { FLanguage = Value; }
  const std::string& ServerIP() const { return FServerIP; }
  const std::string& ClientIP() const { return FClientIP; }
  const std::vector<std::string>& DUNA() const;
  const std::string& DUNA_Key() const;
  void SetDUNA_Key(const std::string& Value);
  DWORD BytesXmit() const;
  DWORD BytesRecv() const;
  DWORD ConnectionSpeed() const;

  // Events.
  TOnEntryGet OnEntryGet;
  TStandartEv OnDialing;
  TStandartEv OnConnect;
  TOnNotConn OnNotConnected;
  TOnAsyncEvent OnAsyncEvent;
  TOnError OnError;
  TOnActiveConn OnActiveConnection;
  TStandartEv OnDisConnect;

  // Counts the dials started. A handler that let other messages run (a
  // box, a message pump) compares it to know whether the dial it speaks of
  // is still the last one.
  unsigned DialNumber() const { return FDialNumber; }
  // True while the line watch runs: from the connected state of the last
  // dial until a hang-up or a reported drop.
  bool LineWatched() const { return FLineWatched; }

  // Dial parameters of the entry named by Entry: 0, or the RAS code of the
  // step that failed. Texts longer than their fields are cut.
  DWORD SetEntryUserName(const std::string& UserName);
  DWORD SetEntryPassword(const std::string& Password);
  // Removes the entry named by Entry; a missing entry is no error.
  void DeleteEntry();

  // 0 when an asynchronous dial started or a synchronous one connected,
  // else the RAS code. The hang-up it starts with runs the window's
  // messages: a Dial they call meanwhile is refused with
  // ERROR_DIAL_ALREADY_IN_PROGRESS (nothing is dialled, no handle is lost),
  // and after a HangUp they call this Dial dials nothing and answers
  // ERROR_USER_DISCONNECTION.
  DWORD Dial();
  // Stops the line watch, hangs up the last dial's connection and waits
  // until it is gone. Notifications that arrive meanwhile belong to the line
  // being ended: they are dropped.
  void HangUp();
  // Hangs up one connection and waits until RAS no longer knows it, running
  // the window's messages meanwhile, at most HangUpWaitLimit (a RAS that
  // never reports the line gone, such as Wine's own, would keep the program
  // from ever closing). The result of RasHangUpA. A null handle names no
  // line: nothing is waited for.
  DWORD HangUpConnection(THRasConn Handle);
  // True while Dial or HangUp runs (and so while the window's messages run
  // inside their wait).
  bool Busy() const { return FBusy > 0; }
  // True when the system has at least one RAS connection.
  bool IsConnected();
  // The text of a state in Language, or with Error not 0 the system's text
  // for the error.
  std::string GetStatusText(int State, int Error);

  // Connection statistics.
  bool EnumDialUpAdapters();
  bool ToggleStatistics(bool Start, bool Refresh);
  bool GetStatistics();
  void ResetStatistics();

  // The connection of the last dial.
  THRasConn ConnHandle() const { return FConnHandle; }

  // The wake-up of the notification hand-over and the line-watch tick.
  virtual void NotifyTimerTick();
  virtual void LineWatchTimerTick();

 private:
  // The dial parameters RAS keeps for Entry.
  DWORD GetDialParams(TRasDialParams& Params);
  DWORD SetDialParamsField(const std::string& Text, bool Password);
  std::string ErrorText(DWORD Code);
  void SetLineWatch(bool On);
  // HangUp's work: the line watch stopped, the line hung up and waited for.
  void EndLine();

  TRasLibrary& FRas;
  std::unique_ptr<IDialUpUi> FUi;
  TDialMode FDialMode = dmAsync;
  std::vector<std::string> FEntries;
  std::string FEntry;
  TLanguage FLanguage = TLanguage::English;
  std::string FServerIP;
  std::string FClientIP;
  std::unique_ptr<TDialUpStatistics> FStatistics;
  THRasConn FConnHandle = nullptr;
  unsigned FDialNumber = 0;
  bool FLineWatched = false;
  int FBusy = 0;
  int FHangingUp = 0;
  bool FDialing = false;
  // A HangUp ran inside the wait of the Dial under way.
  bool FDialCancelled = false;
  std::shared_ptr<TNotifyMailbox> FMailbox;
};

// How long a hang-up is waited for, and how often RAS is asked meanwhile.
const DWORD HangUpWaitLimit = 10000;
const DWORD HangUpPollInterval = 50;

#ifndef ERROR_DIAL_ALREADY_IN_PROGRESS
#define ERROR_DIAL_ALREADY_IN_PROGRESS 756
#endif
#ifndef ERROR_USER_DISCONNECTION
#define ERROR_USER_DISCONNECTION 631
#endif

// The type-0 notifier handed to RasDialA; RAS calls it on a thread of its
// own. It delivers to the component that started the last asynchronous dial.
VOID WINAPI RasDialNotify(UINT Msg, DWORD State, DWORD Error);
