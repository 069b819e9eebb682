// Knowledge-base records are read from the program's string table, which a
// resource editor can change. The input is one record, read both as service
// advice and as a wizard question; split at line feeds it is also a whole
// table that a name is looked up in.
#include "knowledge/KnowledgeBase.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace {

class CFuzzKnowledge final : public CKnowledgeSource {
 public:
  bool LoadRecord(UINT nId, std::string& strRecord) const override {
    auto it = records.find(nId);
    if (it == records.end()) return false;
    strRecord = it->second;
    return true;
  }
  std::map<UINT, std::string> records;
};

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  const ServiceAdviceRecord advice(text);
  const std::string name = advice.ServiceName();
  FUZZ_CHECK(text.compare(0, name.size(), name) == 0);
  FUZZ_CHECK(name.find('&') == std::string::npos);
  const std::string shown = advice.AdviceText();
  FUZZ_CHECK(shown.empty() || text.find(shown, name.size()) != std::string::npos);
  FUZZ_CHECK(advice.IsProtected() == (!text.empty() && text.back() == '|'));
  for (int profile = 0; profile <= 6; ++profile) {
    const DWORD startType = ProfileStartType(advice, profile);
    FUZZ_CHECK(startType == KB_START_AUTOMATIC || startType == KB_START_MANUAL ||
               startType == KB_START_DISABLED);
  }

  const WizardQuestionRecord question(text);
  const std::string asked = question.QuestionText();
  FUZZ_CHECK(asked.empty() || text.find(asked) != std::string::npos);
  FUZZ_CHECK(asked.find('&') == std::string::npos);
  for (const std::string& service : question.ServiceNames()) {
    FUZZ_CHECK(!service.empty());
    FUZZ_CHECK(service.find(',') == std::string::npos);
  }
  for (const char* marker : {"@", "#", "$", ""}) (void)question.AppliesTo(marker);

  // The same bytes as a table of records, one per line from id 102 on.
  CFuzzKnowledge table;
  UINT id = IDS_FIRST_SERVICE_ADVICE;
  for (size_t start = 0; start <= text.size() && id <= IDS_LAST_WIZARD_QUESTION; ++id) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    table.records[id] = text.substr(start, end - start);
    start = end + 1;
  }
  const std::string wanted = LowerAscii(name);
  const std::optional<ServiceAdviceRecord> found = FindServiceAdvice(wanted, table);
  if (table.records.count(IDS_FIRST_SERVICE_ADVICE) &&
      ServiceAdviceRecord(table.records[IDS_FIRST_SERVICE_ADVICE]).ServiceName() == name) {
    FUZZ_CHECK(found.has_value());
  }
  if (found) FUZZ_CHECK(LowerAscii(found->ServiceName()) == wanted);
  return 0;
}
