/*
 * Appends each call to `events` as one line of text, which keeps the order between different kinds
 * of call. The readers rebuild typed lists by matching the start of each line, so writers and
 * readers must agree on the leading word and the space after it.
 */
#include "mainwindow/testing/RecordingServiceWindow.h"

namespace {

// The numbers after an event's name, for every event of that name.
std::vector<int> Numbers(const std::vector<std::string>& events, const std::string& name) {
  std::vector<int> numbers;
  // The space keeps a longer name with the same start from matching; "state 100" leaves "100",
  // giving 100.
  const std::string prefix = name + " ";
  for (const auto& event : events) {
    if (event.compare(0, prefix.size(), prefix) == 0) {
      numbers.push_back(std::stoi(event.substr(prefix.size())));
    }
  }
  return numbers;
}

}  // namespace

void CRecordingServiceWindow::ReportServiceError(int nCode) {
  events.push_back("error " + std::to_string(nCode));
}

void CRecordingServiceWindow::SetControlState(int nCode) {
  events.push_back("state " + std::to_string(nCode));
}

void CRecordingServiceWindow::StopRefresh() {
  refreshRunning = false;
  events.push_back("stop refresh");
}

void CRecordingServiceWindow::StartRefresh() {
  refreshRunning = true;
  events.push_back("start refresh");
}

int CRecordingServiceWindow::MessageBoxA(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  // A null text is logged as an empty box, since adding a null pointer to a std::string is
  // undefined.
  events.push_back(std::string("box ") + (lpText ? lpText : ""));
  lastCaption = lpCaption ? lpCaption : "";
  lastStyle = uType;
  return answer;
}

std::vector<int> CRecordingServiceWindow::Errors() const { return Numbers(events, "error"); }

std::vector<int> CRecordingServiceWindow::ControlStates() const {
  return Numbers(events, "state");
}

std::vector<std::string> CRecordingServiceWindow::Boxes() const {
  std::vector<std::string> boxes;
  for (const auto& event : events) {
    if (event.compare(0, 4, "box ") == 0) boxes.push_back(event.substr(4));
  }
  return boxes;
}
