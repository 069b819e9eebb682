/*
 * Turns a change set into the text of its journal file and back, and refuses text that departs
 * from the written form. FormatChangeSet puts out the lines in a fixed order and closes them with
 * a CRC-32 of every byte before the checksum line. ParseChangeSet checks that sum first, cuts the
 * text into lines and then walks them in the same order, so a change to one of the two needs its
 * match in the other. Encode and Decode are the pair for text fields, Line and Fields the pair for
 * tagged lines. No state is kept between calls.
 */
#include "journal/ChangeSet.h"

#include "service/ServiceTexts.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Compared as a whole when a file is read, so changing this text makes every file already written
// unreadable.
constexpr char kFirstLine[] = "\\Kelvane 更改记录 1";
// The leading backslash of a tag is what ends the loop over the services in ParseChangeSet; a new
// tag needs it too.
constexpr char kNumberTag[] = "\\编号";
constexpr char kTimeTag[] = "\\时间";
constexpr char kSourceTag[] = "\\来源";
constexpr char kMachineTag[] = "\\计算机";
constexpr char kUndoesTag[] = "\\撤销";
constexpr char kServiceTag[] = "\\服务";
constexpr char kDeletedTag[] = "\\删除";
constexpr char kOutcomeTag[] = "\\结果";
constexpr char kChecksumTag[] = "\\校验";
constexpr char kLineEnd[] = "\r\n";

// NotRecorded is left out on purpose of reading: ParseOutcome searches this table, so an outcome
// line with its text is refused.
constexpr ChangeOutcome kOutcomes[] = {ChangeOutcome::Changed, ChangeOutcome::Unchanged,
                                       ChangeOutcome::Failed,  ChangeOutcome::Skipped,
                                       ChangeOutcome::Deleted};

// Testing single bytes is enough in code page 936: the second byte of a two-byte character is 0x40
// or higher and not 0x7F, so none of these values can be half of a character.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%' || c == '&'; }

std::string Encode(const std::string& text) {
  std::string out;
  // The unsigned type matters: as a signed char, a byte of a Chinese character would be negative,
  // pass the test for control bytes and be escaped.
  for (unsigned char c : text) {
    if (NeedsEscape(c)) {
      // Room for "%", two digits and the terminating zero: "A&B" becomes "A%26B", and "%" itself
      // becomes "%25".
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Small letters give -1, so "%0A" decodes and "%0a" does not.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only what Encode writes decodes: an escape in capitals for a byte that
// needs one, every other byte as it is.
bool Decode(const std::string& field, std::string& text) {
  text.clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    if (c != '%') {
      if (NeedsEscape(c)) return false;
      text += static_cast<char>(c);
      continue;
    }
    // Both digits must be there before they are read: for "%2" at i = 0, 0 + 2 >= 2 refuses the
    // field.
    if (i + 2 >= field.size()) return false;
    const int high = HexDigit(field[i + 1]);
    const int low = high < 0 ? -1 : HexDigit(field[i + 2]);
    if (low < 0) return false;
    const unsigned char decoded = static_cast<unsigned char>(high * 16 + low);
    // "%41" gives 4 * 16 + 1 = 65, the letter A, which Encode writes plainly; it is refused so
    // that a text has just one encoded form.
    if (!NeedsEscape(decoded)) return false;
    text += static_cast<char>(decoded);
    i += 2;
  }
  return true;
}

// Decimal digits without a leading zero, at most max.
bool ParseNumber(const std::string& text, DWORD max, DWORD& value) {
  // Ten digits are enough for the largest DWORD, 4294967295, and cannot overflow the 64-bit sum
  // below, so the range is checked once after the loop. "0" passes, "007" does not.
  if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
  unsigned long long number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number > max) return false;
  value = static_cast<DWORD>(number);
  return true;
}

// The limit of nine digits keeps the value inside an int. Zero passes; a caller that cannot use it
// must refuse it itself.
bool ParseCount(const std::string& text, int& value) {
  DWORD number = 0;
  if (!ParseNumber(text, 999999999, number)) return false;
  value = static_cast<int>(number);
  return true;
}

bool ParseStartType(const std::string& text, DWORD& value) {
  return ParseNumber(text, kLargestStartType, value);
}

// A tab goes before each field, so an empty one still leaves its tab and is counted when Fields
// splits the line.
std::string Line(const char* tag, std::initializer_list<std::string> fields) {
  std::string line = tag;
  for (const std::string& field : fields) line += "\t" + field;
  return line + kLineEnd;
}

// The name stands here unescaped, as the import expects it. ParseChangeSet builds the same line
// again to compare it with the one in the file.
std::string ImportLine(const ServiceChange& change) {
  return change.serviceName + "&" + StartTypeName(change.oldStartType);
}

// The fields after tag, when line is tag and its fields; false otherwise.
bool Fields(const std::string& line, const char* tag, std::size_t count,
            std::vector<std::string>& fields) {
  const std::size_t length = std::strlen(tag);
  if (line.compare(0, length, tag) != 0 || line.size() == length || line[length] != '\t') {
    return false;
  }
  fields.clear();
  std::size_t at = length + 1;
  // Empty fields are kept: "a", two tabs and "b" give the three fields "a", "" and "b".
  for (;;) {
    const std::size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  return fields.size() == count;
}

// One decoded text field.
bool TextField(const std::string& line, const char* tag, std::string& text) {
  std::vector<std::string> fields;
  return Fields(line, tag, 1, fields) && Decode(fields[0], text);
}

// Needs the three fields Fields has counted. The name must be that of the service whose turn it
// is, so an outcome cannot land on its neighbour; outcome and code are set only on success.
bool ParseOutcome(const std::vector<std::string>& fields, const std::string& name,
                  ChangeOutcome& outcome, int& code) {
  std::string read;
  if (!Decode(fields[0], read) || read != name) return false;
  DWORD number = 0;
  if (!ParseNumber(fields[2], 0xFFFFFFFF, number)) return false;
  for (ChangeOutcome candidate : kOutcomes) {
    if (fields[1] == ChangeOutcomeText(candidate)) {
      outcome = candidate;
      code = static_cast<int>(number);
      return true;
    }
  }
  return false;
}

}  // namespace

// One recorded outcome is enough for true, and FormatChangeSet then writes a line for every
// service. Fill in all outcomes before formatting: a NotRecorded one among them makes a file that
// ParseChangeSet refuses.
bool ChangeSet::OutcomesRecorded() const {
  for (const ServiceChange& change : changes) {
    if (change.outcome != ChangeOutcome::NotRecorded) return true;
  }
  for (const DeletedService& deleted : deletions) {
    if (deleted.outcome != ChangeOutcome::NotRecorded) return true;
  }
  return false;
}

// These texts are also part of the file format, since ParseOutcome finds the outcome by comparing
// them.
const char* ChangeOutcomeText(ChangeOutcome outcome) {
  switch (outcome) {
    case ChangeOutcome::Changed: return "已更改";
    case ChangeOutcome::Unchanged: return "未变";
    case ChangeOutcome::Failed: return "失败";
    case ChangeOutcome::Skipped: return "跳过";
    case ChangeOutcome::Deleted: return "已删除";
    case ChangeOutcome::NotRecorded: break;
  }
  return "未记录";
}

// Works bit by bit without a table: when the lowest bit is set, 0 - 1 gives a mask of all ones and
// the polynomial is applied, otherwise the mask is 0. "123456789" gives CBF43926, no bytes give 0.
DWORD Crc32(const char* data, std::size_t size) {
  DWORD crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= static_cast<unsigned char>(data[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

std::string FormatChangeSet(const ChangeSet& set) {
  std::string text = std::string(kFirstLine) + kLineEnd;
  text += Line(kNumberTag, {std::to_string(set.number)});
  text += Line(kTimeTag, {Encode(set.time)});
  text += Line(kSourceTag, {Encode(set.source)});
  text += Line(kMachineTag, {Encode(set.machine)});
  if (set.undoes) text += Line(kUndoesTag, {std::to_string(set.undoes)});
  for (const ServiceChange& change : set.changes) {
    text += ImportLine(change) + kLineEnd;
    text += Line(kServiceTag, {Encode(change.serviceName), std::to_string(change.oldStartType),
                               std::to_string(change.newStartType)});
  }
  for (const DeletedService& deleted : set.deletions) {
    text += Line(kDeletedTag, {Encode(deleted.serviceName), std::to_string(deleted.startType),
                               Encode(deleted.displayName), Encode(deleted.binaryPath),
                               Encode(deleted.loadOrderGroup), Encode(deleted.accountName),
                               Encode(deleted.dependency)});
  }
  if (set.OutcomesRecorded()) {
    auto outcome = [&text](const std::string& name, ChangeOutcome result, int code) {
      // The code goes through DWORD so that no minus sign is written: -1 becomes 4294967295, which
      // ParseOutcome turns back into -1.
      text += Line(kOutcomeTag, {Encode(name), ChangeOutcomeText(result),
                                 std::to_string(static_cast<DWORD>(code))});
    };
    for (const ServiceChange& change : set.changes) {
      outcome(change.serviceName, change.outcome, change.code);
    }
    for (const DeletedService& deleted : set.deletions) {
      outcome(deleted.serviceName, deleted.outcome, deleted.code);
    }
  }
  char checksum[16];
  std::snprintf(checksum, sizeof checksum, "%08lX",
                static_cast<unsigned long>(Crc32(text.data(), text.size())));
  // The sum was taken before this line is added, so it does not cover itself.
  return text + Line(kChecksumTag, {checksum});
}

// The set is emptied first and filled while reading; after false it may hold part of a file and
// must not be used.
bool ParseChangeSet(const std::string& text, ChangeSet& set) {
  set = ChangeSet();
  // The checksum line ends the file and covers everything before it.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, kLineEnd) != 0) return false;
  const std::string body = text.substr(0, text.size() - 2);
  // Finds the start of the last line: with this line end at 200, checksumAt is 202 and bytes 0 to
  // 201 are summed.
  const std::size_t lastEnd = body.rfind(kLineEnd);
  if (lastEnd == std::string::npos) return false;
  const std::size_t checksumAt = lastEnd + 2;
  std::vector<std::string> fields;
  char expected[16];
  std::snprintf(expected, sizeof expected, "%08lX",
                static_cast<unsigned long>(Crc32(text.data(), checksumAt)));
  if (!Fields(body.substr(checksumAt), kChecksumTag, 1, fields) || fields[0] != expected) {
    return false;
  }

  std::vector<std::string> lines;
  // The bytes just before checksumAt are a line end, so find succeeds on each pass and the last
  // one stops exactly there.
  for (std::size_t at = 0; at < checksumAt;) {
    const std::size_t end = text.find(kLineEnd, at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  // A CR or LF left inside a line is not a line end as written here; a service name holding one
  // shows up in its import line and is refused.
  for (const std::string& line : lines) {
    if (line.find_first_of("\r\n") != std::string::npos) return false;
  }
  std::size_t i = 0;
  auto next = [&lines, &i]() -> const std::string* { return i < lines.size() ? &lines[i++] : nullptr; };
  const std::string* line = next();
  if (!line || *line != kFirstLine) return false;
  if (!(line = next()) || !Fields(*line, kNumberTag, 1, fields) || !ParseCount(fields[0], set.number)) {
    return false;
  }
  if (!(line = next()) || !TextField(*line, kTimeTag, set.time)) return false;
  if (!(line = next()) || !TextField(*line, kSourceTag, set.source)) return false;
  if (!(line = next()) || !TextField(*line, kMachineTag, set.machine)) return false;
  // This line is optional. When it is not there, line stays where it is and is read as the first
  // service or deletion.
  line = next();
  if (line && Fields(*line, kUndoesTag, 1, fields)) {
    if (!ParseCount(fields[0], set.undoes) || set.undoes == 0) return false;
    line = next();
  }
  // The services, each as its ".svc" line and its own line; then the deletions.
  while (line && (*line)[0] != '\\') {
    // The reference stays good while line moves on, because the vector no longer grows.
    const std::string& importLine = *line;
    ServiceChange change;
    if (!(line = next()) || !Fields(*line, kServiceTag, 3, fields) ||
        !Decode(fields[0], change.serviceName) || change.serviceName.empty() ||
        !ParseStartType(fields[1], change.oldStartType) ||
        !ParseStartType(fields[2], change.newStartType) || importLine != ImportLine(change)) {
      return false;
    }
    set.changes.push_back(change);
    line = next();
  }
  while (line && Fields(*line, kDeletedTag, 7, fields)) {
    DeletedService deleted;
    if (!Decode(fields[0], deleted.serviceName) || deleted.serviceName.empty() ||
        !ParseStartType(fields[1], deleted.startType) ||
        !Decode(fields[2], deleted.displayName) || !Decode(fields[3], deleted.binaryPath) ||
        !Decode(fields[4], deleted.loadOrderGroup) || !Decode(fields[5], deleted.accountName) ||
        !Decode(fields[6], deleted.dependency)) {
      return false;
    }
    set.deletions.push_back(deleted);
    line = next();
  }
  // Callers may rely on this: a set that was read and has no changes has deletions.
  if (set.changes.empty() && set.deletions.empty()) return false;
  // The outcomes: none yet, or one for every service in the order above.
  if (line) {
    // Once a single line is left, every service must have its outcome, changes before deletions;
    // running out of lines early is a refusal.
    for (ServiceChange& change : set.changes) {
      if (!line || !Fields(*line, kOutcomeTag, 3, fields) ||
          !ParseOutcome(fields, change.serviceName, change.outcome, change.code)) {
        return false;
      }
      line = next();
    }
    for (DeletedService& deleted : set.deletions) {
      if (!line || !Fields(*line, kOutcomeTag, 3, fields) ||
          !ParseOutcome(fields, deleted.serviceName, deleted.outcome, deleted.code)) {
        return false;
      }
      line = next();
    }
  }
  // Anything left over, such as one outcome too many, refuses the file.
  return line == nullptr;
}
