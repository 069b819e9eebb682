// The journal of the change sets: one file per set, "000017.svc" for set
// 17, in the folder Kelvane of the all-users application data folder. The
// folder and the files get an access list that lets only SYSTEM and the
// Administrators group in, with that group as owner: a set is the input of
// an undo, which changes services, so no other user may write one.
//
// What is read back must be ours: a folder or file whose owner, or anyone
// its access list lets in, is not SYSTEM, the Administrators group or the
// user this program runs as is refused, and so is a file that is not a set
// as FormatChangeSet writes it, or whose number is not the one in its name.
// A refused file is named with the reason and never applied.
//
// The newest kMaxChangeSets sets are kept; writing a set removes the older
// ones.
#pragma once

#include "common/SecurityDescriptor.h"
#include "journal/ChangeSet.h"
#include "journal/JournalFiles.h"

#include <string>
#include <vector>

constexpr int kMaxChangeSets = 100;
// Larger files are no sets of ours: every service of a system fits in far less.
constexpr DWORD kMaxChangeSetSize = 1024 * 1024;
constexpr char kJournalFolderName[] = "Kelvane";

// Why a descriptor read back is not ours; empty when it is. trustedUser is
// the SID (text) of the user this program runs as.
std::string JournalRightsProblem(const SecurityDescriptorInfo& info, const std::string& trustedUser);

// One file of the journal as the history lists it.
struct JournalEntry {
  int number = 0;
  bool trusted = false;
  std::string refusal;  // why it is refused, when it is not trusted
  ChangeSet set;        // when trusted
};

class CChangeJournal {
 public:
  explicit CChangeJournal(IJournalFiles& files) : m_files(files) {}

  // Every set, newest first; refused files among them with their reason.
  // A journal never written is empty. False, with Error(), when the folder
  // cannot be read or is refused.
  bool List(std::vector<JournalEntry>& entries);
  // Set number; false, with Error(), when it is missing or refused.
  bool Read(int number, ChangeSet& set);
  // Writes set as the next set: its number and time are filled in here. The
  // folder is made when missing. False, with Error(), when nothing could be
  // written; the journal is then as it was.
  bool Write(ChangeSet& set);
  // Writes set over the file of its number (with its outcomes): a complete
  // new file takes the old one's place. False, with Error(), when it cannot;
  // the old file stays.
  bool Rewrite(const ChangeSet& set);

  // The journal's folder; empty when the system names no application data
  // folder.
  std::string Folder();
  const std::string& Error() const { return m_strError; }

 private:
  enum class FolderState { Missing, Ours, Refused };
  FolderState CheckFolder(const std::string& folder);
  // The rights problem of a file or folder; empty when ours.
  std::string RightsProblem(const std::string& path, DWORD& code);
  const std::string& TrustedUser();
  // Numbers of the set files in the folder, ascending.
  bool Numbers(const std::string& folder, std::vector<int>& numbers);
  bool ReadFileText(const std::string& path, std::string& text);
  // Creates path with the journal's rights and writes text into it; the file
  // is removed again when any step fails. The failing call's code, or 0.
  DWORD WriteNewFile(const std::string& path, const std::string& text);
  bool ReadChecked(const std::string& folder, int number, ChangeSet& set);
  bool Fail(const std::string& strError);

  IJournalFiles& m_files;
  std::string m_strTrustedUser;
  std::string m_strError;
};

// The file name of set number ("000017.svc").
std::string ChangeSetFileName(int number);
