// The built-in knowledge base of Kelvane: 93 service records and 17 wizard
// questions, read-only, carried as the program's string table with fixed ids
// (102-194 services, 195-211 unused "Wait" placeholders, 212-228 questions).
// Every record is fetched whole by its id each time it is needed.
//
// Records are code page 936 byte strings. A service record reads
//   name "&" advice-text code-tail ["|"]
// with a ten-character code tail "@c#c$c%c^c" (one start-type digit per
// profile 1-5) and an optional protection mark. A question record reads
//   system-markers question-text "&" name{","name}
// with one to three of "@" (Windows 2000), "#" (XP), "$" (Server 2003).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/WinTypes.h"

enum : UINT {
  IDS_FIRST_SERVICE_ADVICE = 102,
  IDS_LAST_SERVICE_ADVICE = 194,
  IDS_FIRST_KNOWLEDGE_PLACEHOLDER = 195,
  IDS_LAST_KNOWLEDGE_PLACEHOLDER = 211,
  IDS_FIRST_WIZARD_QUESTION = 212,
  IDS_LAST_WIZARD_QUESTION = 228,
};

// Start types as the service control manager numbers them.
enum : DWORD {
  KB_START_AUTOMATIC = 2,  // SERVICE_AUTO_START
  KB_START_MANUAL = 3,     // SERVICE_DEMAND_START
  KB_START_DISABLED = 4,   // SERVICE_DISABLED
};

// The profile markers of the code tail, profile 1 to 5 in order.
extern const char ProfileMarker[6];  // "@#$%^"

// Where the records come from. The program reads its own string table; the
// host build, which has no resources, reads the table generated from the same
// data file.
class CKnowledgeSource {
 public:
  virtual ~CKnowledgeSource() = default;
  // The whole record of string id nId; false when the id holds no string.
  virtual bool LoadRecord(UINT nId, std::string& strRecord) const = 0;
};

// The records as compiled into the program's code.
class CBuiltInKnowledge final : public CKnowledgeSource {
 public:
  bool LoadRecord(UINT nId, std::string& strRecord) const override;
};

#ifdef _WIN32
// The string table of a module, read with LoadStringA (so converted to the
// ANSI code page, which is 936 on the systems this program is made for).
class CResourceKnowledge final : public CKnowledgeSource {
 public:
  explicit CResourceKnowledge(HINSTANCE hModule);
  bool LoadRecord(UINT nId, std::string& strRecord) const override;

 private:
  HINSTANCE m_hModule;
};
#endif

// The source every reader uses: the running program's string table on
// Windows, the built-in table elsewhere.
const CKnowledgeSource& ProgramKnowledge();

class ServiceAdviceRecord {
 public:
  ServiceAdviceRecord() = default;
  explicit ServiceAdviceRecord(std::string strRecord);

  // Reads record nId (102-194); false when the source has no such string.
  static bool Load(UINT nId, ServiceAdviceRecord& record,
                   const CKnowledgeSource& source = ProgramKnowledge());

  const std::string& Text() const { return m_strRecord; }
  // The service key name: the text before the first "&".
  std::string ServiceName() const;
  // What the detail pane shows: the text after the first "&" without the
  // code tail and the protection mark.
  std::string AdviceText() const;
  // True when the record ends with "|": the service must not be deleted.
  bool IsProtected() const;

 private:
  std::string m_strRecord;
};

// The start type of profile nProfile (1-5), read from the code tail: "1"
// automatic, "2" manual, anything else disabled.
DWORD ProfileStartType(const ServiceAdviceRecord& record, int nProfile);

// The first record of ids 102-194 whose service name equals strName with
// ASCII letters lowered on both sides; nothing when no record matches.
std::optional<ServiceAdviceRecord> FindServiceAdvice(
    const std::string& strName, const CKnowledgeSource& source = ProgramKnowledge());

class WizardQuestionRecord {
 public:
  WizardQuestionRecord() = default;
  explicit WizardQuestionRecord(std::string strRecord);

  // Reads record nId (212-228); false when the source has no such string.
  static bool Load(UINT nId, WizardQuestionRecord& record,
                   const CKnowledgeSource& source = ProgramKnowledge());

  const std::string& Text() const { return m_strRecord; }
  // The shown question: from the first "您" up to the first "&".
  std::string QuestionText() const;
  // The service key names after the first "&", split at ",".
  std::vector<std::string> ServiceNames() const;
  // True when strSystemMarker ("@", "#", "$") occurs in the record; an empty
  // marker (an unrecognised Windows version) matches every question.
  bool AppliesTo(const std::string& strSystemMarker) const;

 private:
  std::string m_strRecord;
};
