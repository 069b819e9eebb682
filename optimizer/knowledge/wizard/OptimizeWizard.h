// The optimization wizard without its window: which questions a system is
// asked and in what order, the answer file the answers go to, and the
// finish that backs up and applies it.
//
// The answer file is a ".svc" file of the user's own temporary folder with a
// name no other file has: created only when no file of that name exists,
// and held open with no one else allowed to write or delete it until it has
// been applied. It is deleted after the apply, on Exit, and when the wizard
// is left in any other way.
#pragma once

#include <string>
#include <vector>

#include "common/WinTypes.h"
#include "knowledge/ConfigurationHost.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/wizard/AnswerFileApi.h"
#include "framework/MessageBoxApi.h"
#include "service/ServiceManager.h"

// The three choices (control ids of dialog 173) and the words they write.
enum WizardChoice : UINT {
  kWizardChoiceYes = 1028,    // "是": "自动"
  kWizardChoiceNo = 1029,     // "否": "已禁用"
  kWizardChoiceLater = 1030,  // "最近将配置": "手动"
};
const char* WizardChoiceWord(WizardChoice choice);

extern const char kWizardBackupQuestion[];
// Shown when the answer file cannot be created; the wizard then ends.
extern const char kAnswerFileCreateFailed[];
// Shown at the finish when the answers could not all be written; nothing is
// applied.
extern const char kAnswerFileWriteFailed[];

// The questions the system of strSystemMarker is asked, in order.
std::vector<UINT> WizardQuestionIds(const std::string& strSystemMarker,
                                    const CKnowledgeSource& source = ProgramKnowledge());
// The smallest id above nQuestion, at most 228, that applies; 0 when none.
UINT NextWizardQuestion(UINT nQuestion, const std::string& strSystemMarker,
                        const CKnowledgeSource& source = ProgramKnowledge());
// The largest id below nQuestion that applies; nQuestion itself on 212.
UINT PreviousWizardQuestion(UINT nQuestion, const std::string& strSystemMarker,
                            const CKnowledgeSource& source = ProgramKnowledge());

// The first lines of every answer file: each known service with its
// profile-4 start type, in id order.
std::string WizardStartingLines(const CKnowledgeSource& source = ProgramKnowledge());
// The lines one answer appends: every service of the question with the
// choice's word.
std::string WizardAnswerLines(const WizardQuestionRecord& question, WizardChoice choice);

// What the wizard shows for a question: its text, and the display names of
// its services joined by "," (a service that cannot be opened or queried is
// shown by the name the question gives).
struct WizardQuestionTexts {
  std::string question;
  std::string services;
};
WizardQuestionTexts DescribeWizardQuestion(const WizardQuestionRecord& question,
                                           CServiceManager& manager);

// The answer file: created in the temporary folder, written, kept open, and
// removed. Only a file this object created is ever deleted.
class CAnswerFile {
 public:
  explicit CAnswerFile(IAnswerFileApi& files);
  ~CAnswerFile();
  CAnswerFile(const CAnswerFile&) = delete;
  CAnswerFile& operator=(const CAnswerFile&) = delete;

  // Creates a new file of a unique name in the temporary folder; false when
  // none could be created (the path is then empty).
  bool Create();
  bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }
  const std::string& Path() const { return m_strPath; }
  // Appends text; false when the file is not open or the write failed or
  // fell short, which is remembered.
  bool Append(const std::string& strText);
  // Every append so far was written whole.
  bool Intact() const { return m_bIntact; }
  // Closes and deletes the file, once.
  void Discard();

 private:
  IAnswerFileApi& m_files;
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  std::string m_strPath;
  bool m_bIntact = true;
};

class COptimizeWizard {
 public:
  COptimizeWizard(IAnswerFileApi& files, std::string strSystemMarker,
                  const CKnowledgeSource& source = ProgramKnowledge());

  // Creates the answer file and writes its starting lines. False when the
  // file cannot be created: the user has been told and the wizard ends with
  // nothing applied.
  bool Begin(IMessageBoxApi& messages);

  UINT Question() const { return m_nQuestion; }
  const std::string& SystemMarker() const { return m_strSystemMarker; }
  const std::string& AnswerPath() const { return m_answers.Path(); }
  // The record of the question shown.
  WizardQuestionRecord QuestionRecord() const;

  // "下一步": records choice for the question shown and moves to the next
  // question. False when there is none: the wizard finishes.
  bool Next(WizardChoice choice);
  // "上一步": moves back; false on the first question, where nothing moves.
  bool Previous();
  // Offers the backup, applies the answer file while it is still held
  // open, then deletes it.
  void Finish(IConfigurationHost& host, IMessageBoxApi& messages);
  // "退出": deletes the answer file; nothing is applied.
  void Exit();

 private:
  CAnswerFile m_answers;
  std::string m_strSystemMarker;
  const CKnowledgeSource& m_source;
  UINT m_nQuestion = IDS_FIRST_WIZARD_QUESTION;
};
