// A main window for tests: what the list logic asks of it (failure
// reports, control states, refresh stop and start) and the message boxes it
// shows go into one ordered event log.
//   "error 5", "state 100", "stop refresh", "start refresh", "box 删除成功!"
#pragma once

#include "mainwindow/ServiceRows.h"
#include "framework/MessageBoxApi.h"

#include <string>
#include <vector>

class CRecordingServiceWindow : public IServiceWindow, public IMessageBoxApi {
 public:
  void ReportServiceError(int nCode) override;
  void SetControlState(int nCode) override;
  void StopRefresh() override;
  void StartRefresh() override;
  // Records the box and gives `answer`.
  int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) override;

  std::vector<int> Errors() const;
  std::vector<int> ControlStates() const;
  std::vector<std::string> Boxes() const;
  void Clear() { events.clear(); }

  std::vector<std::string> events;
  bool refreshRunning = true;
  int answer = IDOK;
  // Caption and style of the last box.
  std::string lastCaption;
  UINT lastStyle = 0;
};
