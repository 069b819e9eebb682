// The startup-items tool without its window: the entries of both Run keys,
// the file a command's icon is taken from, the detail text, and the delete
// of the ticked entries. Nothing here runs or opens what a command names.
#pragma once

#include <string>
#include <vector>

#include "common/WinTypes.h"
#include "framework/MessageBoxApi.h"
#include "startup/RunRegistry.h"

extern const char kRunKeyPath[];  // "SOFTWARE\Microsoft\Windows\CurrentVersion\Run"
extern const char kStartupTitle[];

// List columns of dialog 177.
enum RunColumn { kRunColumnName = 0, kRunColumnCommand = 1, kRunColumnLocation = 2 };

// A value name exactly as the registry keeps it (UTF-16; it may hold NUL
// characters).
using RunValueName = std::basic_string<WCHAR>;

struct RunEntry {
  HKEY hRoot = nullptr;       // HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE
  RunValueName valueName;     // the name the delete uses; empty for the default value
  DWORD dwType = REG_NONE;
  std::string strName;        // the name as shown: code page 936, a NUL shown as "\0"
  std::string strCommand;     // a string value's data up to its first NUL; another type's name
  std::string strLocation;    // root name, "\" and kRunKeyPath

  // A string value, whose data is a command.
  bool IsCommand() const { return dwType == REG_SZ || dwType == REG_EXPAND_SZ; }
};

// "HKEY_CURRENT_USER\SOFTWARE\..." or "HKEY_LOCAL_MACHINE\SOFTWARE\...";
// empty for any other root.
std::string RunKeyLocation(HKEY hRoot);

// What a value that holds no text shows in place of a command, e.g.
// "(非字符串值: REG_BINARY)".
std::string RunValueTypeText(DWORD dwType);

// The values of one root's Run key, in the registry's order. A key that
// cannot be opened or queried gives none. A value that grew after its key
// was measured is read again, whole, with larger buffers.
std::vector<RunEntry> LoadRunEntries(IRunRegistry& registry, HKEY hRoot);
// The current user's entries, then the machine's.
std::vector<RunEntry> LoadAllRunEntries(IRunRegistry& registry);

// The file whose icon stands for a command: up to and including the first
// ".exe", or else the first ".dll" (both searched case-sensitively), from
// the drive letter before ":\" on when there is one. Empty when the command
// names neither, or names a file on another machine (a UNC path or a URL),
// whose look-up would reach that machine: the row then shows the title
// icon.
std::string RunIconPath(const std::string& strCommand);

// The text of the detail (IDC_RUN_DETAIL) for a row; empty parts for no row.
std::string RunEntryDetail(const std::string& strName, const std::string& strCommand,
                           const std::string& strLocation);

// How the deletion of one entry ended.
enum class RunDeleteResult {
  kDeleted,         // the value is gone
  kAlreadyGone,     // no value of that name any more: nothing was deleted
  kKeyNotWritable,  // the key cannot be opened for setting values
  kDeleteRefused,   // the delete failed
};
struct RunDeleteOutcome {
  RunDeleteResult result;
  LONG lCode;  // the registry's code (or ntdll's status) for the two failures, else 0
};
// Deletes exactly the entry's value: RegDeleteValueW, or NtDeleteValueKey
// for a name with a NUL inside.
RunDeleteOutcome DeleteRunEntry(IRunRegistry& registry, const RunEntry& entry);

// The rows of the list (IDC_RUN_LIST) as the delete sees them: each row's entry.
class IStartupRows {
 public:
  virtual ~IStartupRows() = default;
  virtual int Count() const = 0;
  virtual const RunEntry& Entry(int nRow) const = 0;
  virtual bool IsTicked(int nRow) const = 0;
  virtual void Remove(int nRow) = 0;
};

struct RunDeleteCounts {
  int nDeleted = 0;
  int nGone = 0;    // already gone; their rows left the list too
  int nKept = 0;    // could not be deleted; their rows stay
};

// "删除": every ticked row, from the last to the first. A row leaves the
// list when its value is gone; a row whose deletion failed stays. One
// message names each entry that could not be deleted and why, and each
// that was gone already.
RunDeleteCounts DeleteTickedRunEntries(IRunRegistry& registry, IStartupRows& rows,
                                       IMessageBoxApi& messages);
