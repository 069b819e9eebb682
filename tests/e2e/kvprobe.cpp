// Drives a running Kelvane from outside, as the end-to-end scripts need: finds
// its main dialog, reads its service list through the list control of the
// other process (records and buffers placed in that process), compares it
// with what the service control manager enumerates, clicks rows, sends
// commands, and makes and changes throw-away services. Texts are printed as
// UTF-8; arguments arrive in the ANSI code page (Wine converts them). An ID
// is given by its name in resource.h (KelvaneIdNames.h), as the scripts do.
//
//   kvprobe wait-window SECONDS            the main dialog exists, is shown and
//                                          has listed the services (count line)
//   kvprobe check-list                     the list holds exactly the system
//                                          services, in byte order of display
//                                          name, with the count line; prints
//                                          "list ok N" or what differs
//   kvprobe row NAME                       "INDEX<TAB>col0<TAB>...col5" of the
//                                          row of service NAME, or "missing"
//   kvprobe wait-row NAME COLUMN TEXT MS   polls until the row's column reads
//                                          TEXT; prints the milliseconds taken
//   kvprobe retype-and-wait NAME START TEXT MS  changes the service's start
//                                          type, then waits as wait-row for
//                                          column 3, timed from the change
//   kvprobe click-row INDEX                a left click on the row
//   kvprobe key VK                         a key pressed in the list
//   kvprobe text ID                        the text of a control of the dialog
//   kvprobe command ID                     posts WM_COMMAND ID to the dialog
//   kvprobe wait-dialog SECONDS            another dialog of Kelvane is shown
//   kvprobe close-dialog                   presses OK (id 1) of that dialog
//   kvprobe press-dialog ID                presses button ID of that dialog
//   kvprobe dialog-text                    the texts of that dialog's controls
//   kvprobe right-click-row INDEX          a right click on the row, with the
//                                          cursor moved there first
//   kvprobe wait-popup SECONDS             a pop-up menu of Kelvane is open
//   kvprobe close-popup SECONDS            Escape to the open pop-up menu, then
//                                          polls until it is gone; fails, sending
//                                          nothing, when none is open
//   kvprobe tick-row INDEX 0|1             sets the row's tick
//   kvprobe ticked INDEX                   1 when the row is ticked, else 0
//   kvprobe click-tree-label TEXT          a click on the label of the visible
//                                          category-tree item TEXT, with the
//                                          cursor moved there first
//   kvprobe start-type-of NAME             the service's start type, or "missing"
//   kvprobe window-rect                    "x y width height" of the main dialog
//   kvprobe create-service NAME START DISPLAY [ARG]  a throw-away service; ARG
//                                          is passed to its program ("hang-stop":
//                                          its stop handler hangs 12 s), or
//                                          "missing-program": its program file
//                                          does not exist
//   kvprobe describe NAME TEXT             sets the service's description
//   kvprobe selected                       the index of the list's selected row,
//                                          or -1
//   kvprobe wait-selected INDEX SECONDS    polls until that row is the selected one
//   kvprobe scroll-bar ID                  1 when the control shows its vertical
//                                          scroll bar, else 0
//   kvprobe scroll-end ID                  scrolls the control to its last line
//   kvprobe answers MS                     the main dialog answers a message
//                                          within MS milliseconds; prints the
//                                          milliseconds taken
//   kvprobe start-type NAME START          changes its start type
//   kvprobe delete-service NAME            deletes it (no error when missing)
//   kvprobe wait-dialog-with ID SECONDS    another dialog that has control ID is shown
//   kvprobe press-in ID BUTTON             presses BUTTON of the dialog that has ID
//   kvprobe check-in ID BUTTON             ticks radio or check box BUTTON there
//   kvprobe text-in ID                     the text of control ID of that dialog
//   kvprobe type-file-name PATH            types PATH into the file dialog's name
//                                          field (id 1148) and presses its OK
//   kvprobe wait-shown SECONDS             the main dialog exists and is shown
//                                          (its list may still be empty)
//   kvprobe answers-for SECONDS LIMIT_MS   sends the main dialog WM_NULL every
//                                          20 ms for SECONDS; prints the round
//                                          trips; fails when one took over LIMIT_MS
//   kvprobe create-services PREFIX COUNT START  COUNT throw-away services
//                                          PREFIX000, PREFIX001, ...
//   kvprobe delete-services PREFIX COUNT   deletes those of them that exist
//   kvprobe rows-in ID LIST COLUMNS        the rows of list LIST of the dialog that
//                                          has ID, one a line, columns tab-separated
//   kvprobe rights PATH                    "user SID" of this program, "owner SID"
//                                          and one "allow|deny SID mask flags" line
//                                          per entry of the file or folder's access
//                                          list; 1 when Everyone, Users, Authenticated
//                                          Users or Interactive are let in, 2 when it
//                                          cannot be read
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KelvaneIdNames.h"
#include "AnsiText.h"
#include "common/SecurityDescriptor.h"

namespace {

constexpr int kListId = IDC_SERVICE_LIST;
constexpr int kCategoryTreeId = IDC_CATEGORY_TREE;
constexpr int kPanelTextId = IDC_PANEL_TEXT;
constexpr int kColumns = 6;

struct DialogSearch {
  HWND hMain;
  HWND hFound;
  int nControl = 0;  // when not 0: a control the dialog must have
  const char* pszClass = "#32770";  // a dialog; "#32768" for a pop-up menu
};

// A named CALLBACK: a lambda does not convert to the 32-bit stdcall form.
BOOL CALLBACK MatchMainDialog(HWND hWnd, LPARAM lParam) {
  char szClass[64] = {}, szText[64] = {};
  GetClassNameA(hWnd, szClass, sizeof szClass);
  GetWindowTextA(hWnd, szText, sizeof szText);
  if (lstrcmpA(szClass, "#32770") == 0 && lstrcmpA(szText, "Kelvane") == 0 && GetDlgItem(hWnd, kListId)) {
    reinterpret_cast<DialogSearch*>(lParam)->hFound = hWnd;
    return FALSE;
  }
  return TRUE;
}

// Another shown window of the search's class in the main dialog's process (the
// About dialog, a message box, a pop-up menu).
BOOL CALLBACK MatchOtherDialog(HWND hWnd, LPARAM lParam) {
  auto* search = reinterpret_cast<DialogSearch*>(lParam);
  char szClass[64] = {};
  GetClassNameA(hWnd, szClass, sizeof szClass);
  DWORD dwMain = 0, dwThis = 0;
  GetWindowThreadProcessId(search->hMain, &dwMain);
  GetWindowThreadProcessId(hWnd, &dwThis);
  if (hWnd != search->hMain && dwThis == dwMain && lstrcmpA(szClass, search->pszClass) == 0 && IsWindowVisible(hWnd) &&
      (search->nControl == 0 || GetDlgItem(hWnd, search->nControl))) {
    search->hFound = hWnd;
    return FALSE;
  }
  return TRUE;
}

HWND FindOtherDialog();

HWND FindMainDialog() {
  DialogSearch search = {nullptr, nullptr};
  EnumWindows(MatchMainDialog, reinterpret_cast<LPARAM>(&search));
  return search.hFound;
}

HWND RequireMainDialog() {
  HWND hDlg = FindMainDialog();
  if (!hDlg) {
    std::fprintf(stderr, "no Kelvane window\n");
    std::exit(1);
  }
  return hDlg;
}

// Memory of the list's process for one record and its text buffer.
class CRemote {
 public:
  explicit CRemote(HWND hWnd) {
    DWORD dwProcess = 0;
    GetWindowThreadProcessId(hWnd, &dwProcess);
    m_hProcess = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, dwProcess);
    m_pMemory = m_hProcess ? static_cast<char*>(VirtualAllocEx(m_hProcess, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE))
                           : nullptr;
    if (!m_pMemory) {
      std::fprintf(stderr, "cannot reach the list's process: %lu\n", GetLastError());
      std::exit(1);
    }
  }
  ~CRemote() {
    VirtualFreeEx(m_hProcess, m_pMemory, 0, MEM_RELEASE);
    CloseHandle(m_hProcess);
  }
  char* Address(size_t nOffset) const { return m_pMemory + nOffset; }
  void Write(size_t nOffset, const void* pData, size_t cb) {
    WriteProcessMemory(m_hProcess, m_pMemory + nOffset, pData, cb, nullptr);
  }
  void Read(size_t nOffset, void* pData, size_t cb) const {
    ReadProcessMemory(m_hProcess, m_pMemory + nOffset, pData, cb, nullptr);
  }
  static constexpr size_t kTextOffset = 512;
  static constexpr size_t kTextSize = 1024;

 private:
  static constexpr size_t kSize = kTextOffset + kTextSize;
  HANDLE m_hProcess = nullptr;
  char* m_pMemory = nullptr;
};

std::string RemoteItemText(HWND hList, CRemote& remote, int nRow, int nColumn) {
  LVITEMA item = {};
  item.iSubItem = nColumn;
  item.pszText = remote.Address(CRemote::kTextOffset);
  item.cchTextMax = CRemote::kTextSize;
  remote.Write(0, &item, sizeof item);
  LRESULT nLength = SendMessageA(hList, LVM_GETITEMTEXTA, nRow, reinterpret_cast<LPARAM>(remote.Address(0)));
  std::string text(static_cast<size_t>(std::max<LRESULT>(nLength, 0)), '\0');
  if (!text.empty()) remote.Read(CRemote::kTextOffset, &text[0], text.size());
  return text;
}

std::vector<std::vector<std::string>> ReadListRows(HWND hList, int nColumns) {
  CRemote remote(hList);
  std::vector<std::vector<std::string>> rows;
  const int nCount = static_cast<int>(SendMessageA(hList, LVM_GETITEMCOUNT, 0, 0));
  for (int nRow = 0; nRow < nCount; ++nRow) {
    std::vector<std::string> row;
    for (int nColumn = 0; nColumn < nColumns; ++nColumn) row.push_back(RemoteItemText(hList, remote, nRow, nColumn));
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::vector<std::string>> ReadRows(HWND hDlg) { return ReadListRows(GetDlgItem(hDlg, kListId), kColumns); }

std::string ControlText(HWND hDlg, int nId) {
  char sz[4096] = {};
  GetDlgItemTextA(hDlg, nId, sz, sizeof sz);
  return sz;
}

std::vector<std::string> SystemServiceNames() {
  std::vector<std::string> names;
  SC_HANDLE hManager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE);
  if (!hManager) return names;
  DWORD cbNeeded = 0, nReturned = 0, dwResume = 0;
  std::vector<BYTE> buffer(64 * 1024);
  for (;;) {
    BOOL bDone = EnumServicesStatusA(hManager, SERVICE_WIN32, SERVICE_STATE_ALL,
                                     reinterpret_cast<ENUM_SERVICE_STATUSA*>(buffer.data()),
                                     static_cast<DWORD>(buffer.size()), &cbNeeded, &nReturned, &dwResume);
    auto* entries = reinterpret_cast<ENUM_SERVICE_STATUSA*>(buffer.data());
    // A service created without a display name is listed by its service name.
    for (DWORD i = 0; i < nReturned; ++i) {
      const char* pszName = entries[i].lpDisplayName && *entries[i].lpDisplayName ? entries[i].lpDisplayName
                                                                                  : entries[i].lpServiceName;
      names.push_back(pszName ? pszName : "");
    }
    if (bDone || GetLastError() != ERROR_MORE_DATA) break;
  }
  CloseServiceHandle(hManager);
  return names;
}

int CheckList() {
  HWND hDlg = RequireMainDialog();
  std::vector<std::string> expected = SystemServiceNames();
  // Byte order: std::string compares its bytes unsigned.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> listed;
  for (const auto& row : ReadRows(hDlg)) listed.push_back(row[0]);
  int nStatus = 0;
  if (listed != expected) {
    std::printf("list differs: %zu rows, %zu services\n", listed.size(), expected.size());
    for (size_t i = 0; i < std::max(listed.size(), expected.size()); ++i) {
      std::printf("  %s | %s\n", i < listed.size() ? ToUtf8(listed[i]).c_str() : "-",
                  i < expected.size() ? ToUtf8(expected[i]).c_str() : "-");
    }
    nStatus = 1;
  }
  char szLine[128];
  std::snprintf(szLine, sizeof szLine, "共有%d项全部系统服务", static_cast<int>(expected.size()));
  const std::string strPanel = ControlText(hDlg, kPanelTextId);
  if (strPanel != szLine) {
    std::printf("count line [%s], expected [%s]\n", ToUtf8(strPanel).c_str(), ToUtf8(szLine).c_str());
    nStatus = 1;
  }
  if (nStatus == 0) std::printf("list ok %zu\n", listed.size());
  return nStatus;
}

int FindRow(const std::vector<std::vector<std::string>>& rows, const std::string& strName) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i][1] == strName) return static_cast<int>(i);
  }
  return -1;
}

int PrintRow(const std::string& strName) {
  auto rows = ReadRows(RequireMainDialog());
  int nRow = FindRow(rows, strName);
  if (nRow < 0) {
    std::printf("missing\n");
    return 1;
  }
  std::printf("%d", nRow);
  for (const auto& text : rows[nRow]) std::printf("\t%s", ToUtf8(text).c_str());
  std::printf("\n");
  return 0;
}

int ServiceCommand(const std::string& strVerb, const std::string& strName, DWORD dwStart, const std::string& strDisplay,
                   const std::string& strArgument);

// Polls until the row's cell reads strWanted, for at most dwLimit ms
// counted from the end of beforeWaiting(), which runs once the row is found.
template <typename Action>
int WaitRow(const std::string& strName, int nColumn, const std::string& strWanted, DWORD dwLimit,
            Action beforeWaiting) {
  HWND hDlg = RequireMainDialog();
  // The row is found once and then only its one cell is read, so that the
  // reading leaves the window's thread free for its timer.
  const int nRow = FindRow(ReadRows(hDlg), strName);
  if (nRow < 0) {
    std::printf("no row for %s\n", strName.c_str());
    return 1;
  }
  if (beforeWaiting() != 0) return 1;
  const DWORD dwStart = GetTickCount();
  HWND hList = GetDlgItem(hDlg, kListId);
  CRemote remote(hList);
  std::string strSeen;
  for (;;) {
    strSeen = RemoteItemText(hList, remote, nRow, nColumn);
    const DWORD dwTaken = GetTickCount() - dwStart;
    if (strSeen == strWanted) {
      std::printf("%lu\n", static_cast<unsigned long>(dwTaken));
      return 0;
    }
    if (dwTaken > dwLimit) break;
    Sleep(20);
  }
  std::printf("column %d of %s reads [%s]\n", nColumn, strName.c_str(), ToUtf8(strSeen).c_str());
  return 1;
}

// Moves the cursor to a point of a control and posts a click there.
void ClickAt(HWND hControl, POINT point, bool bRight) {
  POINT screen = point;
  ClientToScreen(hControl, &screen);
  SetCursorPos(screen.x, screen.y);
  const LPARAM lPoint = MAKELPARAM(point.x, point.y);
  PostMessageA(hControl, bRight ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, bRight ? MK_RBUTTON : MK_LBUTTON, lPoint);
  PostMessageA(hControl, bRight ? WM_RBUTTONUP : WM_LBUTTONUP, 0, lPoint);
}

int ClickRow(int nRow, bool bRight) {
  HWND hList = GetDlgItem(RequireMainDialog(), kListId);
  CRemote remote(hList);
  RECT rect = {LVIR_LABEL, 0, 0, 0};
  remote.Write(0, &rect, sizeof rect);
  if (!SendMessageA(hList, LVM_GETITEMRECT, nRow, reinterpret_cast<LPARAM>(remote.Address(0)))) return 1;
  remote.Read(0, &rect, sizeof rect);
  ClickAt(hList, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, bRight);
  return 0;
}

int TickRow(int nRow, bool bTicked) {
  HWND hList = GetDlgItem(RequireMainDialog(), kListId);
  CRemote remote(hList);
  LVITEMA item = {};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(bTicked ? 2 : 1);
  remote.Write(0, &item, sizeof item);
  return SendMessageA(hList, LVM_SETITEMSTATE, nRow, reinterpret_cast<LPARAM>(remote.Address(0))) ? 0 : 1;
}

int Ticked(int nRow) {
  HWND hList = GetDlgItem(RequireMainDialog(), kListId);
  const UINT nState = static_cast<UINT>(SendMessageA(hList, LVM_GETITEMSTATE, nRow, LVIS_STATEIMAGEMASK));
  std::printf("%d\n", (nState >> 12) == 2 ? 1 : 0);
  return 0;
}

int ClickTreeLabel(const std::string& strText) {
  HWND hTree = GetDlgItem(RequireMainDialog(), kCategoryTreeId);
  CRemote remote(hTree);
  auto hItem = reinterpret_cast<HTREEITEM>(SendMessageA(hTree, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
  for (; hItem; hItem = reinterpret_cast<HTREEITEM>(
                    SendMessageA(hTree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(hItem)))) {
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = hItem;
    item.pszText = remote.Address(CRemote::kTextOffset);
    item.cchTextMax = CRemote::kTextSize;
    remote.Write(0, &item, sizeof item);
    SendMessageA(hTree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote.Address(0)));
    char szText[256] = {};
    remote.Read(CRemote::kTextOffset, szText, sizeof szText - 1);
    if (strText != szText) continue;
    // The message takes the item in the rectangle's place and gives back the label's rectangle.
    RECT rect = {};
    std::memcpy(&rect, &hItem, sizeof hItem);
    remote.Write(0, &rect, sizeof rect);
    SendMessageA(hTree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(remote.Address(0)));
    remote.Read(0, &rect, sizeof rect);
    ClickAt(hTree, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, false);
    return 0;
  }
  std::printf("no visible item %s\n", ToUtf8(strText).c_str());
  return 1;
}

int DialogText() {
  HWND hOther = FindOtherDialog();
  if (!hOther) return 1;
  for (HWND h = GetWindow(hOther, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    char sz[1024] = {};
    GetWindowTextA(h, sz, sizeof sz);
    if (sz[0]) std::printf("%s\n", ToUtf8(sz).c_str());
  }
  return 0;
}

int Key(int nKey) {
  HWND hList = GetDlgItem(RequireMainDialog(), kListId);
  PostMessageA(hList, WM_KEYDOWN, nKey, 1);
  PostMessageA(hList, WM_KEYUP, nKey, 0xC0000001);
  return 0;
}

HWND FindOtherDialog(int nControl) {
  DialogSearch search = {FindMainDialog(), nullptr, nControl};
  if (search.hMain) EnumWindows(MatchOtherDialog, reinterpret_cast<LPARAM>(&search));
  return search.hFound;
}

HWND FindOtherDialog() { return FindOtherDialog(0); }

HWND FindPopupMenu() {
  DialogSearch search = {FindMainDialog(), nullptr, 0, "#32768"};
  if (search.hMain) EnumWindows(MatchOtherDialog, reinterpret_cast<LPARAM>(&search));
  return search.hFound;
}

int WaitPopup(bool bOpen, int nSeconds) {
  for (int i = 0; i < nSeconds * 20; ++i) {
    if ((FindPopupMenu() != nullptr) == bOpen) return 0;
    Sleep(50);
  }
  return 1;
}

// The menu's own loop takes every key of its thread. The key goes to the menu
// only once it is open: an Escape that reached the main dialog first would
// close the program.
int ClosePopup(int nSeconds) {
  HWND hMenu = FindPopupMenu();
  if (!hMenu) {
    std::fprintf(stderr, "no pop-up menu is open\n");
    return 1;
  }
  PostMessageA(hMenu, WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageA(hMenu, WM_KEYUP, VK_ESCAPE, 0xC0000001);
  return WaitPopup(false, nSeconds);
}

int WaitDialogWith(int nControl, int nSeconds) {
  for (int i = 0; i < nSeconds * 20; ++i) {
    if (FindOtherDialog(nControl)) return 0;
    Sleep(50);
  }
  return 1;
}

constexpr int kFileNameId = cmb13;

// The name goes in by WM_SETTEXT, which carries its text to the other
// process; OK is posted as a click of the dialog's own button.
int TypeFileName(const std::string& strPath) {
  HWND hDialog = FindOtherDialog(kFileNameId);
  if (!hDialog) return 1;
  SetDlgItemTextA(hDialog, kFileNameId, strPath.c_str());
  PostMessageA(hDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDialog, IDOK)));
  return 0;
}

int WaitShown(int nSeconds) {
  for (int i = 0; i < nSeconds * 50; ++i) {
    HWND hMain = FindMainDialog();
    if (hMain && IsWindowVisible(hMain)) return 0;
    Sleep(20);
  }
  return 1;
}

// Round trips of WM_NULL to the main dialog, as a user's input waits for
// the window's thread.
int AnswersFor(int nSeconds, int nLimitMs) {
  HWND hDlg = RequireMainDialog();
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> trips;
  const DWORD dwEnd = GetTickCount() + static_cast<DWORD>(nSeconds) * 1000;
  bool bHung = false;
  while (GetTickCount() < dwEnd && !bHung) {
    DWORD_PTR result = 0;
    QueryPerformanceCounter(&start);
    bHung = !SendMessageTimeoutA(hDlg, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(nLimitMs), &result);
    QueryPerformanceCounter(&now);
    trips.push_back(static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
                    static_cast<double>(frequency.QuadPart));
    Sleep(20);
  }
  std::sort(trips.begin(), trips.end());
  std::printf("%zu round trips: median %.2f ms, p99 %.2f ms, max %.2f ms\n", trips.size(), trips[trips.size() / 2],
              trips[std::min(trips.size() - 1, trips.size() * 99 / 100)], trips.back());
  if (bHung) std::printf("the window did not answer within %d ms\n", nLimitMs);
  return bHung || trips.back() > nLimitMs ? 1 : 0;
}

int WaitWindow(int nSeconds, bool bOther) {
  for (int i = 0; i < nSeconds * 20; ++i) {
    HWND hMain = FindMainDialog();
    // The main dialog counts once its list is filled, which it does after
    // it has been shown: the count line is written then.
    if (hMain && (bOther ? FindOtherDialog() != nullptr
                         : IsWindowVisible(hMain) != FALSE && !ControlText(hMain, kPanelTextId).empty())) {
      return 0;
    }
    Sleep(50);
  }
  return 1;
}

int SelectedRow() {
  HWND hList = GetDlgItem(RequireMainDialog(), kListId);
  return static_cast<int>(SendMessageA(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int WaitSelected(int nRow, int nSeconds) {
  for (int i = 0; i < nSeconds * 20; ++i) {
    if (SelectedRow() == nRow) return 0;
    Sleep(50);
  }
  std::printf("row %d is selected, not %d\n", SelectedRow(), nRow);
  return 1;
}

// A message the window's thread must take from its queue and answer.
int Answers(DWORD dwLimit) {
  HWND hDlg = RequireMainDialog();
  const DWORD dwStart = GetTickCount();
  DWORD_PTR nResult = 0;
  if (!SendMessageTimeoutA(hDlg, WM_NULL, 0, 0, SMTO_NORMAL, dwLimit, &nResult)) {
    std::printf("no answer within %lu ms\n", static_cast<unsigned long>(dwLimit));
    return 1;
  }
  std::printf("%lu\n", static_cast<unsigned long>(GetTickCount() - dwStart));
  return 0;
}

std::string ThrowawayProgram() {
  char szSelf[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, szSelf, MAX_PATH);
  std::string strSelf = szSelf;
  return strSelf.substr(0, strSelf.find_last_of('\\') + 1) + "kv_throwaway_service.exe";
}

int ServiceCommand(const std::string& strVerb, const std::string& strName, DWORD dwStart, const std::string& strDisplay,
                   const std::string& strArgument) {
  SC_HANDLE hManager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!hManager) return 1;
  int nStatus = 0;
  if (strVerb == "create-service") {
    std::string strProgram = ThrowawayProgram();
    if (strArgument == "missing-program") strProgram.insert(strProgram.size() - 4, "-missing");
    std::string strPath = "\"" + strProgram + "\" " + strName;
    if (!strArgument.empty() && strArgument != "missing-program") strPath += " " + strArgument;
    SC_HANDLE hService = CreateServiceA(hManager, strName.c_str(), strDisplay.c_str(), SERVICE_ALL_ACCESS,
                                        SERVICE_WIN32_OWN_PROCESS, dwStart, SERVICE_ERROR_IGNORE, strPath.c_str(),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    nStatus = hService ? 0 : 1;
    if (hService) CloseServiceHandle(hService);
  } else {
    SC_HANDLE hService = OpenServiceA(hManager, strName.c_str(), SERVICE_ALL_ACCESS);
    if (strVerb == "describe") {
      SERVICE_DESCRIPTIONA description = {const_cast<char*>(strDisplay.c_str())};
      nStatus = hService && ChangeServiceConfig2A(hService, SERVICE_CONFIG_DESCRIPTION, &description) ? 0 : 1;
    } else if (strVerb == "start-type") {
      nStatus = hService && ChangeServiceConfigA(hService, SERVICE_NO_CHANGE, dwStart, SERVICE_NO_CHANGE, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
                    ? 0
                    : 1;
    } else if (hService) {
      SERVICE_STATUS status;
      ControlService(hService, SERVICE_CONTROL_STOP, &status);
      DeleteService(hService);
    }
    if (hService) CloseServiceHandle(hService);
  }
  CloseServiceHandle(hManager);
  if (nStatus) std::fprintf(stderr, "%s %s failed: %lu\n", strVerb.c_str(), strName.c_str(), GetLastError());
  return nStatus;
}

std::string NumberedName(const std::string& strPrefix, int i) {
  char szNumber[16];
  std::snprintf(szNumber, sizeof szNumber, "%03d", i);
  return strPrefix + szNumber;
}

int ServiceCommands(const std::string& strVerb, const std::string& strPrefix, int nCount, DWORD dwStart) {
  for (int i = 0; i < nCount; ++i) {
    const std::string strName = NumberedName(strPrefix, i);
    if (ServiceCommand(strVerb, strName, dwStart, strName, std::string()) != 0) return 1;
  }
  return 0;
}

int PrintStartType(const std::string& strName) {
  SC_HANDLE hManager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE hService = hManager ? OpenServiceA(hManager, strName.c_str(), SERVICE_QUERY_CONFIG) : nullptr;
  std::vector<BYTE> buffer(8192);
  DWORD cbNeeded = 0;
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
  if (hService && QueryServiceConfigA(hService, config, static_cast<DWORD>(buffer.size()), &cbNeeded)) {
    std::printf("%lu\n", static_cast<unsigned long>(config->dwStartType));
  } else {
    std::printf("missing\n");
  }
  if (hService) CloseServiceHandle(hService);
  if (hManager) CloseServiceHandle(hManager);
  return 0;
}

int PrintRights(const std::string& strPath) {
  HANDLE hToken = nullptr;
  BYTE user[256] = {};
  DWORD cbUser = 0;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken) &&
      GetTokenInformation(hToken, TokenUser, user, sizeof user, &cbUser)) {
    PSID pSid = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
    std::printf("user %s\n", SidText(static_cast<BYTE*>(pSid), GetLengthSid(pSid)).c_str());
  }
  if (hToken) CloseHandle(hToken);
  const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD cbNeeded = 0;
  GetFileSecurityA(strPath.c_str(), wanted, nullptr, 0, &cbNeeded);
  std::vector<BYTE> descriptor(cbNeeded ? cbNeeded : 1);
  SecurityDescriptorInfo info;
  if (!GetFileSecurityA(strPath.c_str(), wanted, descriptor.data(), cbNeeded, &cbNeeded) ||
      !ReadSecurityDescriptor(descriptor.data(), descriptor.size(), info)) {
    std::printf("the rights of %s cannot be read: %lu\n", strPath.c_str(), GetLastError());
    return 2;
  }
  std::printf("owner %s\n", info.owner.c_str());
  if (!info.daclPresent) std::printf("allow S-1-1-0 everything (no list)\n");
  const char* const others[] = {"S-1-1-0", "S-1-5-32-545", "S-1-5-11", "S-1-5-4"};
  int nOthers = info.daclPresent ? 0 : 1;
  for (const SecurityEntry& entry : info.entries) {
    const bool bAllow = entry.type == kAccessAllowedEntry;
    std::printf("%s %s 0x%08lX 0x%02X\n", bAllow ? "allow" : "deny", entry.sid.c_str(),
                static_cast<unsigned long>(entry.mask), entry.flags);
    for (const char* other : others) {
      if (bAllow && entry.mask != 0 && entry.sid == other) ++nOthers;
    }
  }
  return nOthers ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // The verbs read ids as numbers: a named id is turned into its number first.
  std::vector<std::string> args(argv, argv + argc);
  for (int i = 2; i < argc; ++i) {
    if (!LooksLikeIdName(args[i])) continue;
    const int nId = IdOfName(args[i]);
    if (nId < 0) {
      std::fprintf(stderr, "kvprobe: unknown id name %s\n", argv[i]);
      return 2;
    }
    args[i] = std::to_string(nId);
    argv[i] = &args[i][0];
  }
  const std::string strVerb = argv[1];
  auto arg = [&](int i) { return i < argc ? std::string(argv[i]) : std::string(); };
  if (strVerb == "wait-window") return WaitWindow(std::atoi(arg(2).c_str()), false);
  if (strVerb == "wait-dialog") return WaitWindow(std::atoi(arg(2).c_str()), true);
  if (strVerb == "check-list") return CheckList();
  if (strVerb == "row") return PrintRow(arg(2));
  if (strVerb == "wait-row") {
    return WaitRow(arg(2), std::atoi(arg(3).c_str()), arg(4), std::atoi(arg(5).c_str()), [] { return 0; });
  }
  if (strVerb == "retype-and-wait") {
    const DWORD dwStart = static_cast<DWORD>(std::atoi(arg(3).c_str()));
    return WaitRow(arg(2), 3, arg(4), std::atoi(arg(5).c_str()),
                   [&] { return ServiceCommand("start-type", arg(2), dwStart, "", std::string()); });
  }
  if (strVerb == "click-row") return ClickRow(std::atoi(arg(2).c_str()), false);
  if (strVerb == "right-click-row") return ClickRow(std::atoi(arg(2).c_str()), true);
  if (strVerb == "wait-popup") return WaitPopup(true, std::atoi(arg(2).c_str()));
  if (strVerb == "close-popup") return ClosePopup(std::atoi(arg(2).c_str()));
  if (strVerb == "tick-row") return TickRow(std::atoi(arg(2).c_str()), arg(3) == "1");
  if (strVerb == "ticked") return Ticked(std::atoi(arg(2).c_str()));
  if (strVerb == "click-tree-label") return ClickTreeLabel(arg(2));
  if (strVerb == "dialog-text") return DialogText();
  if (strVerb == "wait-dialog-with") return WaitDialogWith(std::atoi(arg(2).c_str()), std::atoi(arg(3).c_str()));
  if (strVerb == "type-file-name") return TypeFileName(arg(2));
  if (strVerb == "rights") return PrintRights(arg(2));
  if (strVerb == "rows-in") {
    HWND hOther = FindOtherDialog(std::atoi(arg(2).c_str()));
    if (!hOther) return 1;
    for (const auto& row : ReadListRows(GetDlgItem(hOther, std::atoi(arg(3).c_str())), std::atoi(arg(4).c_str()))) {
      std::string line;
      for (const auto& text : row) line += (line.empty() ? "" : "\t") + ToUtf8(text);
      std::printf("%s\n", line.c_str());
    }
    return 0;
  }
  if (strVerb == "press-in" || strVerb == "check-in" || strVerb == "text-in") {
    HWND hOther = FindOtherDialog(std::atoi(arg(2).c_str()));
    if (!hOther) return 1;
    if (strVerb == "text-in") {
      std::printf("%s\n", ToUtf8(ControlText(hOther, std::atoi(arg(2).c_str()))).c_str());
    } else if (strVerb == "press-in") {
      const int nButton = std::atoi(arg(3).c_str());
      PostMessageA(hOther, WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hOther, nButton)));
    } else {
      SendDlgItemMessageA(hOther, std::atoi(arg(3).c_str()), BM_SETCHECK, BST_CHECKED, 0);
    }
    return 0;
  }
  if (strVerb == "press-dialog") {
    HWND hOther = FindOtherDialog();
    if (hOther) PostMessageA(hOther, WM_COMMAND, std::atoi(arg(2).c_str()), 0);
    return hOther ? 0 : 1;
  }
  if (strVerb == "key") return Key(std::atoi(arg(2).c_str()));
  if (strVerb == "text") {
    std::printf("%s\n", ToUtf8(ControlText(RequireMainDialog(), std::atoi(arg(2).c_str()))).c_str());
    return 0;
  }
  if (strVerb == "close-dialog") {
    HWND hOther = FindOtherDialog();
    if (hOther) PostMessageA(hOther, WM_COMMAND, IDOK, 0);
    return hOther ? 0 : 1;
  }
  if (strVerb == "window-rect") {
    RECT rc;
    GetWindowRect(RequireMainDialog(), &rc);
    std::printf("%ld %ld %ld %ld\n", static_cast<long>(rc.left), static_cast<long>(rc.top),
                static_cast<long>(rc.right - rc.left), static_cast<long>(rc.bottom - rc.top));
    return 0;
  }
  if (strVerb == "command") {
    PostMessageA(RequireMainDialog(), WM_COMMAND, std::atoi(arg(2).c_str()), 0);
    return 0;
  }
  if (strVerb == "start-type-of") return PrintStartType(arg(2));
  if (strVerb == "wait-shown") return WaitShown(std::atoi(arg(2).c_str()));
  if (strVerb == "answers-for") return AnswersFor(std::atoi(arg(2).c_str()), std::atoi(arg(3).c_str()));
  if (strVerb == "create-services") {
    return ServiceCommands("create-service", arg(2), std::atoi(arg(3).c_str()), static_cast<DWORD>(std::atoi(arg(4).c_str())));
  }
  if (strVerb == "delete-services") return ServiceCommands("delete-service", arg(2), std::atoi(arg(3).c_str()), 0);
  if (strVerb == "create-service" || strVerb == "start-type" || strVerb == "delete-service") {
    return ServiceCommand(strVerb, arg(2), static_cast<DWORD>(std::atoi(arg(3).c_str())), arg(4), arg(5));
  }
  if (strVerb == "describe") return ServiceCommand(strVerb, arg(2), 0, arg(3), std::string());
  if (strVerb == "selected") {
    std::printf("%d\n", SelectedRow());
    return 0;
  }
  if (strVerb == "wait-selected") return WaitSelected(std::atoi(arg(2).c_str()), std::atoi(arg(3).c_str()));
  if (strVerb == "scroll-bar") {
    HWND hControl = GetDlgItem(RequireMainDialog(), std::atoi(arg(2).c_str()));
    std::printf("%d\n", (GetWindowLongA(hControl, GWL_STYLE) & WS_VSCROLL) ? 1 : 0);
    return 0;
  }
  if (strVerb == "scroll-end") {
    SendMessageA(GetDlgItem(RequireMainDialog(), std::atoi(arg(2).c_str())), WM_VSCROLL, SB_BOTTOM, 0);
    return 0;
  }
  if (strVerb == "answers") return Answers(static_cast<DWORD>(std::atoi(arg(2).c_str())));
  return 2;
}
