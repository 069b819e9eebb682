// The file handling the ".svc" export and the command line's report share:
// a file is replaced only by a complete new one (written beside it under a
// name no file there has, then moved into its place), and every failure
// keeps the system's code, so that the message can name the reason.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The system's code for the last failed file call of this thread (the C
// runtime's own record of it on Windows, errno elsewhere); forget it first
// with ForgetFileError. 0 when none is known.
void ForgetFileError();
int LastFileError();
// The system's text for such a code (or for any other system error code on
// Windows), without its line break; empty for 0.
std::string SystemErrorText(int code);

// Opens path for reading bytes; null with error set when it cannot.
File OpenForReading(const std::string& path, int& error);

// False, with error set, when path names a file that cannot be replaced
// (read-only, held open by another program) or a folder. A missing file
// can be; whether its folder takes a new file shows when the file beside it
// is made.
bool TargetWritable(const std::string& path, int& error);

// A new file in the folder of a target, under a name no file there has,
// that takes the target's place once it is complete. Until then the target
// stays as it was; a file never put in place is removed.
class CFileBeside {
 public:
  CFileBeside() = default;
  ~CFileBeside();
  CFileBeside(const CFileBeside&) = delete;
  CFileBeside& operator=(const CFileBeside&) = delete;

  // Makes the new file for target; false, with error set, when it cannot.
  bool Create(const std::string& target, int& error);
  std::FILE* Get() const { return m_file.get(); }
  // Closes the file and moves it in place of the target; false, with
  // error set, when the last of it cannot be written or it cannot be moved
  // (it is then removed).
  bool PutInPlace(int& error);

 private:
  void Remove();

  File m_file;
  std::string m_target;
  std::string m_name;
};

// Writes all of text to file and flushes it to the system; false, with
// error set, when any of it could not be written.
bool WriteAndFlush(std::FILE* file, const std::string& text, int& error);

// True when two paths name the same file as the file system compares
// names: both made full (relative to the current folder, "." and ".."
// resolved, short names made long where the file exists), then compared
// without regard to letter case.
bool SameFilePath(const std::string& a, const std::string& b);
