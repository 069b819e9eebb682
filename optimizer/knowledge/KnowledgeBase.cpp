/*
 * Takes apart the text records that hold advice on services and the wizard's questions. A record
 * is loaded by id from a CKnowledgeSource and kept as one string, which the accessors parse anew
 * at each call. In both kinds '&' ends the first part. Advice records are also read from the end,
 * where a fixed tail holds one start type digit per profile, so their free text may contain marker
 * characters.
 */
#include "knowledge/KnowledgeBase.h"

#include <utility>

namespace {

// "@c#c$c%c^c": five markers, each followed by its digit.
const size_t kCodeTailLength = 10;
// Stands after the code tail when present, so it makes the tail one character longer.
const char kProtectionMark = '|';
// "您" in code page 936: the first character of every shown question.
const char kQuestionStart[] = "\xC4\xFA";

// Folds A to Z alone, whatever the locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

const char ProfileMarker[6] = "@#$%^";

ServiceAdviceRecord::ServiceAdviceRecord(std::string strRecord) : m_strRecord(std::move(strRecord)) {}

// On failure the record passed in is left as it was.
bool ServiceAdviceRecord::Load(UINT nId, ServiceAdviceRecord& record, const CKnowledgeSource& source) {
  std::string strRecord;
  if (!source.LoadRecord(nId, strRecord)) return false;
  record = ServiceAdviceRecord(std::move(strRecord));
  return true;
}

// Without '&' the whole record is the name, since substr accepts npos as a length.
std::string ServiceAdviceRecord::ServiceName() const {
  return m_strRecord.substr(0, m_strRecord.find('&'));
}

bool ServiceAdviceRecord::IsProtected() const {
  return !m_strRecord.empty() && m_strRecord.back() == kProtectionMark;
}

// For "Alerter&Text@1#2$3%3^3|" the text begins at 8 and the tail is 11 long, so 23 - 11 - 8
// leaves the 4 characters of "Text". The size check keeps that subtraction from wrapping round.
std::string ServiceAdviceRecord::AdviceText() const {
  size_t nSeparator = m_strRecord.find('&');
  if (nSeparator == std::string::npos) return std::string();
  size_t nBegin = nSeparator + 1;
  size_t nTail = kCodeTailLength + (IsProtected() ? 1 : 0);
  if (m_strRecord.size() < nBegin + nTail) return std::string();
  return m_strRecord.substr(nBegin, m_strRecord.size() - nTail - nBegin);
}

// In the same example profile 2 reads index 23 - 11 + 3 = 15, the '2', which is manual. An unknown
// digit, a profile outside 1 to 5 or a short record gives disabled.
DWORD ProfileStartType(const ServiceAdviceRecord& record, int nProfile) {
  const std::string& strRecord = record.Text();
  size_t nTail = kCodeTailLength + (record.IsProtected() ? 1 : 0);
  if (nProfile < 1 || nProfile > 5 || strRecord.size() < nTail) return KB_START_DISABLED;
  // Read from the tail's own position: marker characters may occur in the
  // description too.
  char cCode = strRecord[strRecord.size() - nTail + static_cast<size_t>(2 * nProfile - 1)];
  if (cCode == '1') return KB_START_AUTOMATIC;
  if (cCode == '2') return KB_START_MANUAL;
  return KB_START_DISABLED;
}

// Tries the ids in order and returns the first match; an id that does not load is passed over, so
// gaps do no harm.
std::optional<ServiceAdviceRecord> FindServiceAdvice(const std::string& strName,
                                                     const CKnowledgeSource& source) {
  for (UINT nId = IDS_FIRST_SERVICE_ADVICE; nId <= IDS_LAST_SERVICE_ADVICE; ++nId) {
    ServiceAdviceRecord record;
    if (ServiceAdviceRecord::Load(nId, record, source) &&
        EqualIgnoringAsciiCase(record.ServiceName(), strName)) {
      return record;
    }
  }
  return std::nullopt;
}

WizardQuestionRecord::WizardQuestionRecord(std::string strRecord) : m_strRecord(std::move(strRecord)) {}

bool WizardQuestionRecord::Load(UINT nId, WizardQuestionRecord& record, const CKnowledgeSource& source) {
  std::string strRecord;
  if (!source.LoadRecord(nId, strRecord)) return false;
  record = WizardQuestionRecord(std::move(strRecord));
  return true;
}

// Whatever stands before the first "您" is left out. The result is empty if that character is
// absent or comes after '&'.
std::string WizardQuestionRecord::QuestionText() const {
  size_t nBegin = m_strRecord.find(kQuestionStart);
  size_t nEnd = m_strRecord.find('&');
  if (nBegin == std::string::npos || (nEnd != std::string::npos && nEnd < nBegin)) return std::string();
  return m_strRecord.substr(nBegin, nEnd == std::string::npos ? std::string::npos : nEnd - nBegin);
}

// Empty names are dropped, so "&A,,B" gives A and B; spaces are kept.
std::vector<std::string> WizardQuestionRecord::ServiceNames() const {
  std::vector<std::string> names;
  size_t nSeparator = m_strRecord.find('&');
  if (nSeparator == std::string::npos) return names;
  size_t nBegin = nSeparator + 1;
  for (;;) {
    size_t nComma = m_strRecord.find(',', nBegin);
    std::string strName =
        m_strRecord.substr(nBegin, nComma == std::string::npos ? std::string::npos : nComma - nBegin);
    if (!strName.empty()) names.push_back(std::move(strName));
    if (nComma == std::string::npos) break;
    nBegin = nComma + 1;
  }
  return names;
}

// Searches the whole record, question and names included; an empty marker matches any record.
bool WizardQuestionRecord::AppliesTo(const std::string& strSystemMarker) const {
  return m_strRecord.find(strSystemMarker) != std::string::npos;
}
