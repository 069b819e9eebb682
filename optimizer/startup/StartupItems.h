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
extern const char kStartupCaption[];

// List columns of dialog 177.
enum RunColumn { kRunColumnName = 0, kRunColumnCommand = 1, kRunColumnLocation = 2 };

struct RunEntry {
  std::string strName;      // the value's name; empty for the default value
  std::string strCommand;   // the value's data up to its first NUL byte
  std::string strLocation;  // root name, "\" and kRunKeyPath
};

// "HKEY_CURRENT_USER\SOFTWARE\..." or "HKEY_LOCAL_MACHINE\SOFTWARE\...";
// empty for any other root.
std::string RunKeyLocation(HKEY hRoot);

// The values of one root's Run key, in the registry's order. A key that
// cannot be opened or queried gives none. A value that grew after its key
// was measured is read again, whole, with larger buffers.
std::vector<RunEntry> LoadRunEntries(IRunRegistry& registry, HKEY hRoot);
// The current user's entries, then the machine's.
std::vector<RunEntry> LoadAllRunEntries(IRunRegistry& registry);

// The file whose icon stands for a command: up to and including the first
// ".exe", or else the first ".dll" (both searched case-sensitively), from
// the drive letter before ":\" on when there is one. Empty when the command
// names neither: the row then shows the title icon.
std::string RunIconPath(const std::string& strCommand);

// The text of static 1013 for a row; empty parts for no row.
std::string RunEntryDetail(const std::string& strName, const std::string& strCommand,
                           const std::string& strLocation);

// How the deletion of one entry ended.
enum class RunDeleteResult {
  kDeleted,         // the value is gone
  kAlreadyGone,     // no such value any more: nothing left to delete
  kUnknownRoot,     // the location names no Run key of ours
  kKeyNotWritable,  // the key cannot be opened for setting values
  kDeleteRefused,   // RegDeleteValueA failed
};
struct RunDeleteOutcome {
  RunDeleteResult result;
  LONG lCode;  // the registry's code for the two failures, else 0
};
RunDeleteOutcome DeleteRunEntry(IRunRegistry& registry, const std::string& strLocation,
                                const std::string& strName);

// The rows of list 1039 as the delete sees them.
class IStartupRows {
 public:
  virtual ~IStartupRows() = default;
  virtual int Count() const = 0;
  virtual std::string Text(int nRow, int nColumn) const = 0;
  virtual bool IsTicked(int nRow) const = 0;
  virtual void Remove(int nRow) = 0;
};

// "删除": every ticked row, from the last to the first. A row leaves the
// list when its value is gone; a row whose deletion failed stays, and one
// message names each such entry and why. Returns the number of rows removed.
int DeleteTickedRunEntries(IRunRegistry& registry, IStartupRows& rows, IMessageBoxApi& messages);
