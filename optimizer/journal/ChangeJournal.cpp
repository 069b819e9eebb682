/*
 * Keeps change sets as numbered files in one folder below the application data of all users.
 * Before files are listed, read or written, the folder's owner and access list are checked;
 * reading a set also checks its file's rights, size, format and number. Write takes the next
 * number and drops the oldest sets over the limit, while Rewrite replaces one set through a
 * partial file. System calls go through m_files, and a failed public call leaves its message in
 * m_strError.
 */
#include "journal/ChangeJournal.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr char kSetExtension[] = ".svc";
constexpr char kPartialExtension[] = ".new";
// A minimum width: 17 gives "000017", and a number of seven digits is written in full.
constexpr int kNumberDigits = 6;
// Another Kelvane may take the next number at the same moment.
constexpr int kNumberAttempts = 10;
constexpr DWORD kReadChunk = 64 * 1024;

std::string Join(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

std::string Code(DWORD code) { return std::to_string(code); }

std::string FolderText(const std::string& folder, const std::string& what) {
  return "更改记录文件夹 " + folder + " " + what;
}

// The number of a file name of a set ("000017.svc"), or 0.
int SetNumber(const std::string& name) {
  // The extension is taken to be the last four characters: "000017.svc" has ten, so dot is 6.
  // Names of four characters or fewer give 0 and are turned down.
  const std::size_t dot = name.size() > 4 ? name.size() - 4 : 0;
  // At most nine digits, so the sum below stays under 1000000000 and fits an int.
  if (dot == 0 || dot > 9) return 0;
  std::string extension = name.substr(dot);
  for (char& c : extension) {
    // Windows file names ignore case, so "000017.SVC" counts as well.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension != kSetExtension) return 0;
  int number = 0;
  for (std::size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

std::string TimeText(const SYSTEMTIME& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth,
                time.wDay, time.wHour, time.wMinute, time.wSecond);
  return text;
}

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace

std::string ChangeSetFileName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "%0*d%s", kNumberDigits, number, kSetExtension);
  return name;
}

// Returns what is wrong with the rights, or an empty string if only the system, the administrators
// and trustedUser have access.
std::string JournalRightsProblem(const SecurityDescriptorInfo& info, const std::string& trustedUser) {
  auto trusted = [&trustedUser](const std::string& sid) {
    // An empty trustedUser matches nobody; without that test an entry with an empty SID would pass
    // as the user.
    return sid == kSystemSid || sid == kAdministratorsSid || (!trustedUser.empty() && sid == trustedUser);
  };
  // In Windows a missing access list grants everyone full access, unlike an empty one, which
  // grants none.
  if (!info.daclPresent) return "任何人都可以访问";
  if (info.owner.empty()) return "没有所有者";
  // The owner matters even without an entry of its own, because an owner may change the access
  // list.
  if (!trusted(info.owner)) return "所有者为 " + info.owner;
  for (const SecurityEntry& entry : info.entries) {
    // Deny entries only take access away, so it does not matter whom they name.
    if (entry.type == kAccessDeniedEntry) continue;
    // Entries of other kinds may grant access in ways not understood here, so they count against
    // the file.
    if (entry.type != kAccessAllowedEntry) return "有无法识别的访问控制项";
    // A mask of 0 grants nothing and is let through for anyone.
    if (entry.mask != 0 && !trusted(entry.sid)) return entry.sid + " 可以访问";
  }
  return std::string();
}

std::string CChangeJournal::Folder() {
  char path[MAX_PATH + 1] = {};
  if (m_files.SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK ||
      path[0] == '\0') {
    return std::string();
  }
  std::string folder = path;
  // Join adds its own backslash, so one at the end, as in "C:\", would be doubled.
  if (folder.back() == '\\') folder.pop_back();
  return Join(folder, kJournalFolderName);
}

// Returns false so that callers can store the message and leave in one statement.
bool CChangeJournal::Fail(const std::string& strError) {
  m_strError = strError;
  return false;
}

const std::string& CChangeJournal::TrustedUser() {
  if (m_strTrustedUser.empty()) {
    std::vector<BYTE> sid;
    // A failed lookup leaves the string empty: until a later call succeeds, only the system and
    // the administrators are trusted.
    if (m_files.GetCurrentUserSid(sid) == ERROR_SUCCESS) m_strTrustedUser = SidText(sid.data(), sid.size());
  }
  return m_strTrustedUser;
}

std::string CChangeJournal::RightsProblem(const std::string& path, DWORD& code) {
  code = 0;
  const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  std::vector<BYTE> descriptor(256);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (m_files.GetFileSecurityA(path.c_str(), wanted, descriptor.data(),
                                 static_cast<DWORD>(descriptor.size()), &needed)) {
      SecurityDescriptorInfo info;
      if (!ReadSecurityDescriptor(descriptor.data(), descriptor.size(), info)) return "权限信息无法识别";
      return JournalRightsProblem(info, TrustedUser());
    }
    code = m_files.GetLastError();
    if (code != ERROR_INSUFFICIENT_BUFFER || needed <= descriptor.size()) break;
    descriptor.assign(needed, 0);
  }
  // Callers recognise an unreadable descriptor by a code other than 0, so a failure without a last
  // error still gets one.
  if (code == 0) code = ERROR_INVALID_PARAMETER;
  return "无法读取权限";
}

CChangeJournal::FolderState CChangeJournal::CheckFolder(const std::string& folder) {
  DWORD code = 0;
  const std::string problem = RightsProblem(folder, code);
  // Missing sets no message, and callers rely on that: an empty m_strError after this call tells
  // them to supply their own.
  if (code != 0 && IsMissing(code)) return FolderState::Missing;
  if (code != 0) {
    Fail(FolderText(folder, "的权限无法读取(错误 " + Code(code) + ")。"));
    return FolderState::Refused;
  }
  if (!problem.empty()) {
    Fail(FolderText(folder, "的权限不正确(" + problem + "), 不能使用。"));
    return FolderState::Refused;
  }
  return FolderState::Ours;
}

bool CChangeJournal::Numbers(const std::string& folder, std::vector<int>& numbers) {
  numbers.clear();
  WIN32_FIND_DATAA found = {};
  HANDLE hFind = m_files.FindFirstFileA(Join(folder, "*").c_str(), &found);
  if (hFind == INVALID_HANDLE_VALUE) {
    const DWORD code = m_files.GetLastError();
    // Finding nothing is an empty journal, not a failure.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return true;
    return Fail(FolderText(folder, "无法读取(错误 " + Code(code) + ")。"));
  }
  do {
    const int number = SetNumber(found.cFileName);
    // Other files, such as partial ones ending in .new, give number 0 and are passed over, as are
    // folders.
    if (number > 0 && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) numbers.push_back(number);
  } while (m_files.FindNextFileA(hFind, &found));
  m_files.FindClose(hFind);
  // The order of a directory search is not guaranteed. Write needs the largest number last, and
  // List walks the result backwards.
  std::sort(numbers.begin(), numbers.end());
  return true;
}

bool CChangeJournal::ReadFileText(const std::string& path, std::string& text) {
  text.clear();
  // Sharing for reading only keeps other programs from writing to or deleting the file while it is
  // read.
  HANDLE hFile = m_files.CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return false;
  std::vector<char> chunk(kReadChunk);
  bool bRead = true;
  for (;;) {
    DWORD got = 0;
    if (!m_files.ReadFile(hFile, chunk.data(), kReadChunk, &got, nullptr)) {
      bRead = false;
      break;
    }
    // A successful read of 0 bytes is the end of the file.
    if (got == 0) break;
    text.append(chunk.data(), got);
    // Read no further: the size alone refuses it.
    if (text.size() > kMaxChangeSetSize) break;
  }
  m_files.CloseHandle(hFile);
  return bRead;
}

bool CChangeJournal::ReadChecked(const std::string& folder, int number, ChangeSet& set) {
  const std::string path = Join(folder, ChangeSetFileName(number));
  DWORD code = 0;
  // The rights are judged before a byte of the file is read; content that others could have
  // written is not parsed.
  const std::string problem = RightsProblem(path, code);
  if (code != 0 && IsMissing(code)) return Fail("没有编号为 " + std::to_string(number) + " 的更改记录。");
  if (code != 0) {
    return Fail("更改记录 " + std::to_string(number) + " 的权限无法读取(错误 " + Code(code) + ")。");
  }
  if (!problem.empty()) {
    return Fail("更改记录 " + std::to_string(number) + " 的权限不正确(" + problem + "), 已拒绝。");
  }
  std::string text;
  if (!ReadFileText(path, text)) {
    return Fail("更改记录 " + std::to_string(number) + " 无法读取(错误 " + Code(m_files.GetLastError()) + ")。");
  }
  // The number inside must match the file name, so 000017.svc copied to 000018.svc is refused.
  if (text.size() > kMaxChangeSetSize || !ParseChangeSet(text, set) || set.number != number) {
    return Fail("更改记录 " + std::to_string(number) + " 不是本程序写入的或已被改动, 已拒绝。");
  }
  return true;
}

bool CChangeJournal::List(std::vector<JournalEntry>& entries) {
  m_strError.clear();
  entries.clear();
  const std::string folder = Folder();
  if (folder.empty()) return Fail("找不到所有用户的应用程序数据文件夹。");
  switch (CheckFolder(folder)) {
    // No folder means that nothing has been recorded yet: success with an empty list.
    case FolderState::Missing: return true;
    case FolderState::Refused: return false;
    case FolderState::Ours: break;
  }
  std::vector<int> numbers;
  if (!Numbers(folder, numbers)) return false;
  // The numbers are ascending, so going backwards lists the newest set first.
  for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
    JournalEntry entry;
    entry.number = *it;
    entry.trusted = ReadChecked(folder, *it, entry.set);
    if (!entry.trusted) {
      entry.refusal = m_strError;
      // A refused file stays in the list with its reason, but whatever was parsed from it is
      // dropped.
      entry.set = ChangeSet();
    }
    entries.push_back(entry);
  }
  // The last refusal belongs to its entry; left here it would look like a failure of the whole
  // call.
  m_strError.clear();
  return true;
}

bool CChangeJournal::Read(int number, ChangeSet& set) {
  m_strError.clear();
  const std::string folder = Folder();
  if (folder.empty()) return Fail("找不到所有用户的应用程序数据文件夹。");
  switch (CheckFolder(folder)) {
    case FolderState::Missing: return Fail("没有编号为 " + std::to_string(number) + " 的更改记录。");
    case FolderState::Refused: return false;
    case FolderState::Ours: break;
  }
  return ReadChecked(folder, number, set);
}

// Returns 0 or a Windows error code and leaves the message to the caller, since Write treats
// ERROR_FILE_EXISTS as a reason to go on.
DWORD CChangeJournal::WriteNewFile(const std::string& path, const std::string& text) {
  std::vector<BYTE> descriptor;
  if (const LONG built = m_files.BuildJournalSecurity(false, descriptor)) return static_cast<DWORD>(built);
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.data(), FALSE};
  // CREATE_NEW never opens a file that is already there. The rights are given at creation, so the
  // file does not exist for a moment with inherited ones.
  HANDLE hFile = m_files.CreateFileA(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return m_files.GetLastError();
  DWORD code = 0;
  DWORD written = 0;
  if (!m_files.WriteFile(hFile, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size() || !m_files.FlushFileBuffers(hFile)) {
    code = m_files.GetLastError();
    // A short write that the system calls success is a full disk.
    if (code == 0) code = ERROR_DISK_FULL;
  }
  m_files.CloseHandle(hFile);
  // Reached only when this call created the file, so a file of the same name made by someone else
  // is not deleted.
  if (code != 0) m_files.DeleteFileA(path.c_str());
  return code;
}

bool CChangeJournal::Write(ChangeSet& set) {
  m_strError.clear();
  const std::string folder = Folder();
  if (folder.empty()) return Fail("找不到所有用户的应用程序数据文件夹。");
  std::vector<BYTE> descriptor;
  if (const LONG built = m_files.BuildJournalSecurity(true, descriptor)) {
    return Fail("更改记录的权限无法设置(错误 " + Code(static_cast<DWORD>(built)) + ")。");
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.data(), FALSE};
  if (!m_files.CreateDirectoryA(folder.c_str(), &attributes)) {
    const DWORD code = m_files.GetLastError();
    // An existing folder is the usual case. Its rights are not changed here; CheckFolder decides
    // whether it can be used.
    if (code != ERROR_ALREADY_EXISTS) {
      return Fail(FolderText(folder, "无法建立(错误 " + Code(code) + ")。"));
    }
  }
  if (CheckFolder(folder) != FolderState::Ours) {
    if (m_strError.empty()) Fail(FolderText(folder, "无法建立。"));
    return false;
  }
  std::vector<int> numbers;
  if (!Numbers(folder, numbers)) return false;
  SYSTEMTIME now = {};
  m_files.GetLocalTime(&now);
  set.time = TimeText(now);
  // Counts on from the largest number and does not fill gaps: after 3 and 5 comes 6.
  int number = numbers.empty() ? 1 : numbers.back() + 1;
  for (int attempt = 0;; ++attempt, ++number) {
    // The number is part of the text, so each attempt formats the set again.
    set.number = number;
    const std::string text = FormatChangeSet(set);
    ChangeSet check;
    // The text is parsed back before it is written, so that a set which could not be read later is
    // reported now.
    if (!ParseChangeSet(text, check)) return Fail("更改记录无法写入: 服务名中有无法记录的字符。");
    const DWORD code = WriteNewFile(Join(folder, ChangeSetFileName(number)), text);
    if (code == 0) break;
    // Only a taken number is worth another try: with ten attempts, numbers 6 to 15 are tried
    // before giving up.
    if (code != ERROR_FILE_EXISTS || attempt + 1 == kNumberAttempts) {
      return Fail("更改记录无法写入(错误 " + Code(code) + ")。");
    }
  }
  numbers.push_back(set.number);
  std::sort(numbers.begin(), numbers.end());
  // Deletes from the oldest end: with one set over the limit only i = 0 passes. Adding on the left
  // avoids an unsigned subtraction, which would wrap while there are few sets. A failed deletion
  // is ignored, as the new set is already stored.
  for (std::size_t i = 0; i + kMaxChangeSets < numbers.size(); ++i) {
    m_files.DeleteFileA(Join(folder, ChangeSetFileName(numbers[i])).c_str());
  }
  return true;
}

bool CChangeJournal::Rewrite(const ChangeSet& set) {
  m_strError.clear();
  const std::string folder = Folder();
  if (folder.empty()) return Fail("找不到所有用户的应用程序数据文件夹。");
  if (CheckFolder(folder) != FolderState::Ours) {
    if (m_strError.empty()) Fail(FolderText(folder, "不存在。"));
    return false;
  }
  const std::string text = FormatChangeSet(set);
  ChangeSet check;
  if (!ParseChangeSet(text, check)) return Fail("更改记录无法写入: 服务名中有无法记录的字符。");
  const std::string final = Join(folder, ChangeSetFileName(set.number));
  // Cuts off the four characters of the extension: 000017.svc is first written as 000017.new, in
  // the same folder.
  const std::string partial = final.substr(0, final.size() - 4) + kPartialExtension;
  // A partial file left by an interrupted run would make CREATE_NEW fail.
  m_files.DeleteFileA(partial.c_str());
  DWORD code = WriteNewFile(partial, text);
  // The old set stays in place until the new one is complete and flushed; the move then replaces
  // it.
  if (code == 0 &&
      !m_files.MoveFileExA(partial.c_str(), final.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Read before the deletion, which may change the last error.
    code = m_files.GetLastError();
    m_files.DeleteFileA(partial.c_str());
  }
  if (code != 0) return Fail("更改记录无法写入(错误 " + Code(code) + ")。");
  return true;
}
