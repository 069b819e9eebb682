// A change set file of the journal and the security descriptor its folder
// and file come with are read back from the disk before anything is undone.
// The first byte of the input picks the reader, the rest is its input. A
// file the journal accepts is exactly the file it would write for what it
// read; a descriptor is read within its bytes.
#include "common/SecurityDescriptor.h"
#include "journal/ChangeJournal.h"
#include "journal/ChangeSet.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  if (data[0] & 1) {
    SecurityDescriptorInfo info;
    if (ReadSecurityDescriptor(body, length, info)) {
      for (const SecurityEntry& entry : info.entries) FUZZ_CHECK(entry.sid.empty() || entry.sid.rfind("S-1-", 0) == 0);
      JournalRightsProblem(info, "S-1-5-21-1-2-3-1000");
    }
    return 0;
  }
  const std::string text(reinterpret_cast<const char*>(body), length);
  ChangeSet set;
  if (ParseChangeSet(text, set)) {
    FUZZ_CHECK(FormatChangeSet(set) == text);
    FUZZ_CHECK(!set.changes.empty() || !set.deletions.empty());
  }
  return 0;
}
