// One change set of the journal: every start-type change Kelvane makes is
// first written down as one, with what started it and, for each service it
// is about to change, the service's start type before the change; the
// outcome of each change is added once the change is done. A deletion is
// kept with the service's configuration, for reference only.
//
// A set is one text file in code page 936 with CR LF line ends. Each changed
// service has a line in the ".svc" form, name "&" start-type word, holding
// its start type before the change, so that importing the file puts those
// start types back. Every other line starts with a backslash, which no
// service name holds, and holds no "&": the import skips them. Their fields
// are separated by tabs; "%", "&" and control bytes inside a field are
// written as "%" and two hexadecimal digits. The last line is a CRC-32 of
// everything before it.
#pragma once

#include "common/WinTypes.h"

#include <string>
#include <vector>

enum class ChangeOutcome {
  NotRecorded,  // the change was made (or stopped) before its outcome was written
  Changed,      // the start type was set and differs from the one before
  Unchanged,    // the start type was set and is the one it had
  Failed,       // the change failed with code
  Skipped,      // the service could not be opened when the change was made
  Deleted,      // the service was deleted
};

struct ServiceChange {
  std::string serviceName;
  DWORD oldStartType = 0;
  DWORD newStartType = 0;
  ChangeOutcome outcome = ChangeOutcome::NotRecorded;
  int code = 0;
};

// A deleted service's configuration as it was read before the deletion.
struct DeletedService {
  std::string serviceName;
  DWORD startType = 0;
  std::string displayName;
  std::string binaryPath;
  std::string loadOrderGroup;
  std::string accountName;
  std::string dependency;
  ChangeOutcome outcome = ChangeOutcome::NotRecorded;
  int code = 0;
};

struct ChangeSet {
  int number = 0;
  std::string time;     // local time, "2024-05-01 09:30:00"
  std::string source;   // what started it, as the user reads it
  std::string machine;  // the computer changed; empty for this one
  int undoes = 0;       // the set this one takes back; 0 for none
  std::vector<ServiceChange> changes;
  std::vector<DeletedService> deletions;

  // Whether the outcomes have been written.
  bool OutcomesRecorded() const;
};

// The largest start type a set records (SERVICE_DISABLED).
constexpr DWORD kLargestStartType = 4;

// The text of an outcome, as the history shows it ("已更改", "失败", ...).
const char* ChangeOutcomeText(ChangeOutcome outcome);

// The file of a set. Every service name is written as it is; a name that
// cannot stand in the file (a line break in it) makes a file that reads
// back as not ours, which the journal checks before it writes.
std::string FormatChangeSet(const ChangeSet& set);

// Reads a file written by FormatChangeSet; false for anything else: other
// lines, another order, a field that is no number or no start type, a
// checksum that does not match.
bool ParseChangeSet(const std::string& text, ChangeSet& set);

// CRC-32 (the one of zip files) of size bytes.
DWORD Crc32(const char* data, std::size_t size);
