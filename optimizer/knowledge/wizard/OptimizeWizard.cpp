/*
 * Walks the questions that apply to one system marker and collects the answers as "service&word"
 * lines in a temporary file. Begin creates the file and writes the starting lines, each Next
 * appends the lines of the question shown and moves on, and once Next returns false the caller
 * runs Finish, which applies the file and discards it. Lines are only appended, so a service may
 * stand in the file several times. A failed write does not stop the questions: CAnswerFile
 * remembers it, and Finish then applies nothing.
 */
#include "knowledge/wizard/OptimizeWizard.h"

#include <cstdio>
#include <utility>

namespace {

// Profile 4 ("游戏配置") is where the wizard starts from.
const int kStartingProfile = 4;
// Attempts at a name of the temporary folder that no file has yet.
const int kNameAttempts = 16;

// Any start type other than automatic and manual gets the disabled word.
const char* StartTypeWord(DWORD dwStartType) {
  if (dwStartType == KB_START_AUTOMATIC) return "自动";
  if (dwStartType == KB_START_MANUAL) return "手动";
  return "已禁用";
}

// A record that cannot be loaded counts as not applying, so gaps in the id range are skipped by
// the callers' loops.
bool Applies(UINT nId, const std::string& strSystemMarker, const CKnowledgeSource& source) {
  WizardQuestionRecord record;
  return WizardQuestionRecord::Load(nId, record, source) && record.AppliesTo(strSystemMarker);
}

std::string Hex(DWORD dwValue) {
  // Eight hex digits and the terminating null fill the nine bytes exactly: 255 gives "000000FF".
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(dwValue));
  return text;
}

}  // namespace

const char kWizardBackupQuestion[] = "建议您在使用此配置前，备份您的当前服务配置！";
const char kWizardCaption[] = "提示";
const char kAnswerFileCreateFailed[] =
    "无法在临时文件夹中创建向导的配置文件，向导不能继续，服务配置未作任何更改！";
const char kAnswerFileWriteFailed[] = "向导的配置文件写入失败，服务配置未作任何更改！";

const char* WizardChoiceWord(WizardChoice choice) {
  switch (choice) {
    case kWizardChoiceYes: return "自动";
    case kWizardChoiceLater: return "手动";
    case kWizardChoiceNo: return "已禁用";
  }
  // Reached only by a value outside the three enumerators, such as one cast from another number.
  return "已禁用";
}

std::vector<UINT> WizardQuestionIds(const std::string& strSystemMarker,
                                    const CKnowledgeSource& source) {
  std::vector<UINT> ids;
  for (UINT nId = IDS_FIRST_WIZARD_QUESTION; nId <= IDS_LAST_WIZARD_QUESTION; ++nId) {
    if (Applies(nId, strSystemMarker, source)) ids.push_back(nId);
  }
  return ids;
}

UINT NextWizardQuestion(UINT nQuestion, const std::string& strSystemMarker,
                        const CKnowledgeSource& source) {
  for (UINT nId = nQuestion + 1; nId <= IDS_LAST_WIZARD_QUESTION; ++nId) {
    if (Applies(nId, strSystemMarker, source)) return nId;
  }
  return 0;
}

UINT PreviousWizardQuestion(UINT nQuestion, const std::string& strSystemMarker,
                            const CKnowledgeSource& source) {
  // The id is lowered inside the body, so the test must be "greater than": from 213 the loop tries
  // 212 and stops. When no lower id applies, nQuestion comes back unchanged, which Previous takes
  // as "no move".
  for (UINT nId = nQuestion; nId > IDS_FIRST_WIZARD_QUESTION;) {
    --nId;
    if (Applies(nId, strSystemMarker, source)) return nId;
  }
  return nQuestion;
}

std::string WizardStartingLines(const CKnowledgeSource& source) {
  std::string strLines;
  for (UINT nId = IDS_FIRST_SERVICE_ADVICE; nId <= IDS_LAST_SERVICE_ADVICE; ++nId) {
    ServiceAdviceRecord record;
    if (!ServiceAdviceRecord::Load(nId, record, source)) continue;
    // The files are Windows text files: CR LF ends every line.
    strLines += record.ServiceName() + "&" +
                StartTypeWord(ProfileStartType(record, kStartingProfile)) + "\r\n";
  }
  return strLines;
}

std::string WizardAnswerLines(const WizardQuestionRecord& question, WizardChoice choice) {
  std::string strLines;
  // A question naming A and B, answered with kWizardChoiceLater, gives "A&手动" and "B&手动", each on
  // its own line.
  for (const std::string& strName : question.ServiceNames()) {
    strLines += strName + "&" + WizardChoiceWord(choice) + "\r\n";
  }
  return strLines;
}

WizardQuestionTexts DescribeWizardQuestion(const WizardQuestionRecord& question,
                                           CServiceManager& manager) {
  WizardQuestionTexts texts;
  texts.question = question.QuestionText();
  for (const std::string& strName : question.ServiceNames()) {
    std::string strShown = strName;
    // Zero means success here. The service is closed only after a successful open, whether or not
    // the query worked.
    if (manager.OpenServiceByName(strName, kAccessRead) == 0) {
      ServiceConfig config;
      if (manager.QueryConfig(&config) == 0) strShown = config.displayName;
      manager.CloseService();
    }
    if (!texts.services.empty()) texts.services += ",";
    texts.services += strShown;
  }
  return texts;
}

CAnswerFile::CAnswerFile(IAnswerFileApi& files) : m_files(files) {}

CAnswerFile::~CAnswerFile() { Discard(); }

bool CAnswerFile::Create() {
  // A file left from an earlier Create is removed first, or its handle and path would be
  // overwritten and the file left behind.
  Discard();
  char szFolder[MAX_PATH + 1] = {};
  DWORD nLength = m_files.GetTempPathA(sizeof szFolder, szFolder);
  // On success the length leaves out the terminating null, so it is below the buffer size. A
  // buffer that is too small returns the size needed, and 0 means failure.
  if (nLength == 0 || nLength >= sizeof szFolder) return false;
  std::string strFolder(szFolder, nLength);
  if (strFolder.back() != '\\') strFolder += '\\';

  const std::string strPrefix = strFolder + "kvwizard-" + Hex(m_files.GetCurrentProcessId()) + "-";
  DWORD dwSeed = m_files.GetTickCount();
  for (int nAttempt = 0; nAttempt < kNameAttempts; ++nAttempt) {
    // With process id 0x1A2C and tick count 0x10000 the first name is
    // "kvwizard-00001A2C-00010000.svc" and the second ends in "00010001.svc".
    std::string strPath = strPrefix + Hex(dwSeed + static_cast<DWORD>(nAttempt)) + ".svc";
    // Never an existing file, and while it is open others may read it (the
    // apply reads it by name) but neither write, replace nor delete it.
    HANDLE hFile = m_files.CreateFileA(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile != INVALID_HANDLE_VALUE) {
      m_hFile = hFile;
      m_strPath = std::move(strPath);
      m_bIntact = true;
      return true;
    }
    DWORD dwError = m_files.GetLastError();
    // Only a name already taken is worth another attempt. Other errors, such as a folder that
    // denies access, would meet the next name too.
    if (dwError != ERROR_FILE_EXISTS && dwError != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool CAnswerFile::Append(const std::string& strText) {
  if (!IsOpen()) {
    m_bIntact = false;
    return false;
  }
  size_t nDone = 0;
  while (nDone < strText.size()) {
    DWORD dwWritten = 0;
    DWORD dwChunk = static_cast<DWORD>(strText.size() - nDone);
    // A write may take fewer bytes than offered: if 60 of 100 are written, the next call offers 40
    // from offset 60. A successful write of zero bytes counts as a failure, since the loop would
    // otherwise never end.
    if (!m_files.WriteFile(m_hFile, strText.data() + nDone, dwChunk, &dwWritten, nullptr) ||
        dwWritten == 0) {
      m_bIntact = false;
      return false;
    }
    nDone += dwWritten;
  }
  return true;
}

void CAnswerFile::Discard() {
  if (!IsOpen()) return;
  // The handle must be closed before the delete, because the file was opened without delete
  // sharing. Resetting m_hFile makes a second call return at once.
  m_files.CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  m_files.DeleteFileA(m_strPath.c_str());
  m_strPath.clear();
}

COptimizeWizard::COptimizeWizard(IAnswerFileApi& files, std::string strSystemMarker,
                                 const CKnowledgeSource& source)
    : m_answers(files), m_strSystemMarker(std::move(strSystemMarker)), m_source(source) {}

bool COptimizeWizard::Begin(IMessageBoxApi& messages) {
  m_nQuestion = IDS_FIRST_WIZARD_QUESTION;
  if (!m_answers.Create()) {
    messages.MessageBoxA(nullptr, kAnswerFileCreateFailed, kWizardCaption,
                         MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The result is not needed here: a failed write clears Intact(), which Finish checks.
  m_answers.Append(WizardStartingLines(m_source));
  return true;
}

WizardQuestionRecord COptimizeWizard::QuestionRecord() const {
  WizardQuestionRecord record;
  WizardQuestionRecord::Load(m_nQuestion, record, m_source);
  return record;
}

bool COptimizeWizard::Next(WizardChoice choice) {
  // The answer is written before the next question is looked for, so the last question's lines are
  // in the file when this returns false. Answering a question again after Previous adds new lines
  // below the old ones.
  m_answers.Append(WizardAnswerLines(QuestionRecord(), choice));
  UINT nNext = NextWizardQuestion(m_nQuestion, m_strSystemMarker, m_source);
  if (nNext == 0) return false;
  m_nQuestion = nNext;
  return true;
}

bool COptimizeWizard::Previous() {
  UINT nPrevious = PreviousWizardQuestion(m_nQuestion, m_strSystemMarker, m_source);
  if (nPrevious == m_nQuestion) return false;
  m_nQuestion = nPrevious;
  return true;
}

void COptimizeWizard::Finish(IConfigurationHost& host, IMessageBoxApi& messages) {
  // The open test also covers a Finish after Exit or after a Begin that failed.
  if (!m_answers.IsOpen() || !m_answers.Intact()) {
    // A file cut short would apply only part of the answers.
    messages.MessageBoxA(nullptr, kAnswerFileWriteFailed, kWizardCaption,
                         MB_OK | MB_ICONEXCLAMATION);
    m_answers.Discard();
    return;
  }
  // The reply decides only about the export; on No the file is still applied. The export has to
  // come before the apply, which changes the configuration.
  if (messages.MessageBoxA(nullptr, kWizardBackupQuestion, kWizardCaption,
                           MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
    host.ExportConfiguration();
  }
  // Still open and locked against writers: what is applied is what the
  // wizard wrote.
  host.ApplyConfigurationFile(m_answers.Path());
  // Discard deletes the file and clears its path, so it must wait until the apply has returned.
  m_answers.Discard();
}

void COptimizeWizard::Exit() { m_answers.Discard(); }
