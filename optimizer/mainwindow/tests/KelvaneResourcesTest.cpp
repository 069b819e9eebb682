// The built program, opened as a data file: its string table is the
// knowledge base under its fixed ids, its icon, main dialog and manifest are
// where Windows and the code look for them, and no dialog gives two of its
// controls one id.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "knowledge/KnowledgeBase.h"
#include "resource.h"

namespace {

// Reads a DIALOGEX template (as windres writes it) far enough to list the ids
// of its controls; static controls without an id (-1) are left out.
class DialogTemplateReader {
 public:
  explicit DialogTemplateReader(const std::string& strTemplate) : m_str(strTemplate) {}

  std::vector<DWORD> ControlIds() {
    m_nAt = 0;
    Skip(2 * sizeof(WORD) + 2 * sizeof(DWORD));  // version, signature, help id, extended style
    const DWORD dwStyle = Dword();
    const WORD nItems = Word();
    Skip(4 * sizeof(short));
    SkipNameOrOrdinal();  // menu
    SkipNameOrOrdinal();  // class
    SkipString();         // title
    if (dwStyle & DS_SETFONT) {
      Skip(2 * sizeof(WORD) + 2);  // point size, weight, italic, character set
      SkipString();
    }
    std::vector<DWORD> ids;
    for (WORD i = 0; i < nItems; ++i) {
      m_nAt = (m_nAt + 3) & ~static_cast<size_t>(3);
      Skip(3 * sizeof(DWORD) + 4 * sizeof(short));  // help id, extended style, style, place
      const DWORD dwId = Dword();
      SkipNameOrOrdinal();  // class
      SkipNameOrOrdinal();  // text
      Skip(Word());         // creation data
      if (LOWORD(dwId) != 0xFFFF) ids.push_back(dwId);
    }
    return ids;
  }

 private:
  WORD Word() {
    WORD w = 0;
    if (m_nAt + sizeof w <= m_str.size()) std::memcpy(&w, m_str.data() + m_nAt, sizeof w);
    m_nAt += sizeof w;
    return w;
  }
  DWORD Dword() {
    const WORD wLow = Word();
    return MAKELONG(wLow, Word());
  }
  void Skip(size_t nBytes) { m_nAt += nBytes; }
  void SkipString() {
    while (m_nAt < m_str.size() && Word() != 0) {
    }
  }
  void SkipNameOrOrdinal() {
    const WORD wFirst = Word();
    if (wFirst == 0xFFFF) {
      Word();
    } else if (wFirst != 0) {
      SkipString();
    }
  }

  const std::string& m_str;
  size_t m_nAt = 0;
};

class KelvaneResources : public ::testing::Test {
 protected:
  void SetUp() override {
    m_hModule = LoadLibraryExA(KELVANE_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m_hModule, nullptr) << "cannot open " << KELVANE_EXE << ", error " << GetLastError();
  }
  void TearDown() override {
    if (m_hModule != nullptr) FreeLibrary(m_hModule);
  }

  std::string Resource(LPCSTR pszName, LPCSTR pszType) {
    HRSRC hInfo = FindResourceA(m_hModule, pszName, pszType);
    if (hInfo == nullptr) return std::string();
    HGLOBAL hData = LoadResource(m_hModule, hInfo);
    return std::string(static_cast<const char*>(LockResource(hData)), SizeofResource(m_hModule, hInfo));
  }

  HMODULE m_hModule = nullptr;
};

TEST_F(KelvaneResources, StringTableIsTheKnowledgeBase) {
  CResourceKnowledge program(m_hModule);
  CBuiltInKnowledge builtIn;
  for (UINT nId = IDS_FIRST_SERVICE_ADVICE; nId <= IDS_LAST_WIZARD_QUESTION; ++nId) {
    std::string strProgram, strBuiltIn;
    ASSERT_TRUE(program.LoadRecord(nId, strProgram)) << nId;
    ASSERT_TRUE(builtIn.LoadRecord(nId, strBuiltIn)) << nId;
    EXPECT_EQ(strProgram, strBuiltIn) << nId;
  }
  std::optional<ServiceAdviceRecord> rpc = FindServiceAdvice("rpcss", program);
  ASSERT_TRUE(rpc.has_value());
  EXPECT_TRUE(rpc->IsProtected());
}

TEST_F(KelvaneResources, IconDialogAndManifest) {
  EXPECT_NE(FindResourceA(m_hModule, MAKEINTRESOURCEA(IDR_MAINFRAME), MAKEINTRESOURCEA(14)), nullptr)
      << "icon group 128";
  EXPECT_NE(FindResourceA(m_hModule, MAKEINTRESOURCEA(IDD_SERVICEMGR_DIALOG), MAKEINTRESOURCEA(5)), nullptr)
      << "dialog 102";
  std::string strManifest = Resource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  EXPECT_NE(strManifest.find("level=\"requireAdministrator\""), std::string::npos) << strManifest;
  EXPECT_NE(strManifest.find(">false</dpiAware>"), std::string::npos) << strManifest;
  EXPECT_NE(Resource(MAKEINTRESOURCEA(VS_VERSION_INFO), MAKEINTRESOURCEA(16)).size(), 0u) << "version";
}

// A control id names one control within its dialog (the dialogs number
// theirs each on their own, so the same number in two dialogs is fine).
TEST_F(KelvaneResources, NoDialogGivesTwoControlsOneId) {
  const struct {
    const char* pszName;
    UINT nId;
    size_t nAtLeast;  // controls with ids, so that a misread template shows
  } dialogs[] = {
      {"IDD_ABOUTBOX", IDD_ABOUTBOX, 1},          {"IDD_SERVICEMGR_DIALOG", IDD_SERVICEMGR_DIALOG, 28},
      {"IDD_PROGRESS", IDD_PROGRESS, 1},          {"IDD_QUICKCONFIG", IDD_QUICKCONFIG, 13},
      {"IDD_OPTIMIZE_WIZARD", IDD_OPTIMIZE_WIZARD, 8}, {"IDD_STARTUP", IDD_STARTUP, 4},
      {"IDD_CHANGE_HISTORY", IDD_CHANGE_HISTORY, 5},
  };
  for (const auto& dialog : dialogs) {
    const std::string strTemplate = Resource(MAKEINTRESOURCEA(dialog.nId), MAKEINTRESOURCEA(5));
    ASSERT_FALSE(strTemplate.empty()) << dialog.pszName;
    const std::vector<DWORD> ids = DialogTemplateReader(strTemplate).ControlIds();
    EXPECT_GE(ids.size(), dialog.nAtLeast) << dialog.pszName;
    std::set<DWORD> seen;
    for (DWORD id : ids) EXPECT_TRUE(seen.insert(id).second) << dialog.pszName << " has two controls " << id;
  }
}

}  // namespace
