// The service list of the main window: which services a category keeps,
// the count line, the order of the rows, the 500 ms refresh and the
// enabling of the start, pause and stop commands. Written against the rows
// seam and the service slot, so it runs against the fake service manager
// as well as in the window. What a fill or a refresh reads comes from
// CServiceListReader (ServiceListReader.h); this writes it into the rows.
#pragma once

#include "common/WinTypes.h"
#include "mainwindow/RefreshCompare.h"
#include "mainwindow/ServiceListReader.h"
#include "mainwindow/ServiceRows.h"
#include "mainwindow/ServiceSlot.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Item values of the category tree: 1000-1009 list system services,
// 1010-1018 drivers.
enum ServiceCategory : int {
  kCategoryAllServices = 1000,
  kCategoryRunningServices = 1001,
  kCategoryPausedServices = 1002,
  kCategoryStoppedServices = 1003,
  kCategoryAutoServices = 1004,
  kCategoryManualServices = 1005,
  kCategoryDisabledServices = 1006,
  kCategoryLocalSystem = 1007,
  kCategoryLocalService = 1008,
  kCategoryNetworkService = 1009,
  kCategoryAllDrivers = 1010,
  kCategoryRunningDrivers = 1011,
  kCategoryPausedDrivers = 1012,
  kCategoryStoppedDrivers = 1013,
  kCategoryAutoDrivers = 1014,
  kCategoryManualDrivers = 1015,
  kCategoryDisabledDrivers = 1016,
  kCategorySystemStartDrivers = 1017,
  kCategoryBootStartDrivers = 1018,
};

// Codes of SetControlState: which of start, pause and stop are enabled.
enum ControlState : int {
  kControlNone = 0,          // nothing can be done
  kControlStopOnly = 1,      // running (or start pending), stop only
  kControlPauseStop = 9,     // running and pausable
  kControlStart = 100,       // stopped and startable
  kControlContinueStop = 101,  // paused: Start continues
};

// Start means button 1005 and menu item 32778, pause 1006 and 32774, stop
// 1008 and 32775.
struct CommandEnabling {
  bool start;
  bool pause;
  bool stop;
};

// The enabling a control-state code stands for; nothing for any other code,
// which changes nothing.
std::optional<CommandEnabling> CommandsEnabledBy(int nControlState);

// The control-state rule, from a row's status text (column 2), start-type
// text (column 3) and the service's accepted controls (SERVICE_ACCEPT_*).
int ControlStateFor(const std::string& strStateText, const std::string& strStartTypeText,
                    DWORD dwControlsAccepted);

// True for 1000-1018.
bool IsServiceCategory(int nCategory);
// kListSystemServices or kListDrivers; 0 for a value that is no category.
DWORD CategoryServiceType(int nCategory);
// The category's name in the count line ("全部系统", "本地", ...); empty
// for a value that is no category.
std::string CategoryName(int nCategory);
// Whether the category keeps a service of its type with this state, start
// type and logon text (LogonTypeName of the account). Pending states match
// no state category.
bool CategoryKeeps(int nCategory, DWORD dwCurrentState, DWORD dwStartType,
                   const std::string& strLogonText);
// "共有%d项%s服务" filled with the row count and the category's name.
std::string CountLine(int nRows, int nCategory);

// Display names as byte strings, each byte unsigned; a prefix sorts first.
// Negative, zero or positive like strcmp.
int CompareByDisplayName(const std::string& strLeft, const std::string& strRight);

// The service names and start-type texts of the rows, for a refresh's read.
std::vector<ListedRow> ListRows(const IServiceRows& rows);
// What the rows show, for a refresh's compare.
ShownRow ShownRowAt(const IServiceRows& rows, int nRow);
std::vector<ShownRow> ShownRows(const IServiceRows& rows);

// Writes a fill into the rows: the services its category keeps, in byte
// order of display name, and the count line for static 1013 in
// *pCountLine. Every failure it met is reported through
// window.ReportServiceError (each code once per service); a service whose
// open failed is listed with what the enumeration gave. Holds the slot
// throughout.
void ApplyFill(const ListFill& fill, CServiceSlot& slot, IServiceRows& rows,
               IServiceWindow& window, std::string* pCountLine);

// ApplyFill a part at a time, so that the window can handle its input
// between the parts: each list write takes the window's thread a while
// under Wine, and a fill makes six per row.
class CFillWriter {
 public:
  explicit CFillWriter(ListFill fill);
  // The first call empties the rows and reports the failures; every call
  // writes rows until keepGoing() says no (at least one row per call). True
  // once every row is written (then *pCountLine is set); the slot is held
  // during each call only.
  bool Write(CServiceSlot& slot, IServiceRows& rows, IServiceWindow& window,
             const std::function<bool()>& keepGoing, std::string* pCountLine);

 private:
  ListFill m_fill;
  std::vector<std::size_t> m_kept;  // the services the category keeps, in row order
  bool m_bStarted = false;
  std::size_t m_nWritten = 0;
  std::size_t m_nPartStart = 0;
};

// Writes a refresh's news into the rows it was read for, as CompareRefresh
// says: exactly the rows whose status or start type changed are rewritten;
// then the control state of row nSelectedItem is set (when it is not -1; 0
// when its service could not be queried). A failure already reported for a
// service is not reported again while it keeps repeating. A row whose
// service no longer exists is removed without a message; nSelectedItem
// follows the rows, and becomes -1 (control state 0) when its own row is
// removed. News of a row that no longer holds the service it was read for
// is passed over: false then, and the reader is to look at every key on its
// next pass. Holds the slot throughout.
bool ApplyRefresh(const RefreshNews& news, CServiceSlot& slot, IServiceRows& rows,
                  IServiceWindow& window, int& nSelectedItem);

// The list's two entry points, named apart from the window's commands of
// the same names.
namespace servicelist {

// Reads and writes a fill at once, on the calling thread. A value outside
// 1000-1018 returns false and leaves the rows and *pCountLine as they were.
bool FillServiceList(int nCategory, CServiceListReader& reader, CServiceSlot& slot,
                     IServiceRows& rows, IServiceWindow& window, std::string* pCountLine);

// One tick of the 500 ms refresh, read and written at once on the calling
// thread. Skips the whole tick, returning false, while the slot is held (an
// operation or an earlier tick is waiting in a message box).
bool RefreshRows(CServiceListReader& reader, CServiceSlot& slot, IServiceRows& rows,
                 IServiceWindow& window, int& nSelectedItem);

}  // namespace servicelist
