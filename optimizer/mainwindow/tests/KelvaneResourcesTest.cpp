// The built program, opened as a data file: its string table is the
// knowledge base under its fixed ids, and its icon, main dialog and manifest
// are where Windows and the code look for them.
#include <gtest/gtest.h>

#include <string>

#include "knowledge/KnowledgeBase.h"
#include "resource.h"

namespace {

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

}  // namespace
