#include <algorithm>
#include <vector>

#include "knowledge/KnowledgeBase.h"
#include "knowledge/KnowledgeTable.h"

bool CBuiltInKnowledge::LoadRecord(UINT nId, std::string& strRecord) const {
  const KnowledgeString* pEnd = g_knowledgeStrings + g_knowledgeStringCount;
  const KnowledgeString* pFound = std::lower_bound(
      g_knowledgeStrings, pEnd, nId,
      [](const KnowledgeString& s, UINT id) { return s.nId < id; });
  if (pFound == pEnd || pFound->nId != nId) return false;
  strRecord = pFound->pszText;
  return true;
}

#ifdef _WIN32
CResourceKnowledge::CResourceKnowledge(HINSTANCE hModule) : m_hModule(hModule) {}

bool CResourceKnowledge::LoadRecord(UINT nId, std::string& strRecord) const {
  // LoadStringA copies at most size - 1 bytes and gives no other hint of a
  // cut; a result that fills the buffer is read again with a larger one.
  std::vector<char> buffer(1024);
  for (;;) {
    int nLength = LoadStringA(m_hModule, nId, buffer.data(), static_cast<int>(buffer.size()));
    if (nLength <= 0) return false;
    if (static_cast<size_t>(nLength) < buffer.size() - 1) {
      strRecord.assign(buffer.data(), static_cast<size_t>(nLength));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

const CKnowledgeSource& ProgramKnowledge() {
  static const CResourceKnowledge source(GetModuleHandleA(nullptr));
  return source;
}
#else
const CKnowledgeSource& ProgramKnowledge() {
  static const CBuiltInKnowledge source;
  return source;
}
#endif
