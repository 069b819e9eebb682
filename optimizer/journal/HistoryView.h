// The history dialog ("更改记录") without its window: the texts of its two
// lists, its note, the question before an undo and the report after it.
#pragma once

#include "journal/Undo.h"

#include <string>
#include <vector>

extern const char kHistoryTitle[];         // "更改记录"
extern const char kHistoryUndoButton[];    // "撤销此次更改"

// One row of the list of sets: number, time, source, number of services.
// A refused file shows its number and, as its source, that it is refused.
std::vector<std::string> HistorySetTexts(const JournalEntry& entry);

// The rows of the services of a set: name, "自动 → 已禁用", outcome (with
// the failure's code).
std::vector<std::vector<std::string>> HistoryServiceTexts(const JournalEntry& entry);

// What the note under the lists says of a set: why it is refused, that
// deletions cannot be undone, that it takes back another set, or that its
// outcomes were not written.
std::string HistoryNote(const JournalEntry& entry);

// Whether "撤销此次更改" can take the set back.
bool HistoryCanUndo(const JournalEntry& entry);

// What the history dialog asks of the main window: an undo, run as every
// change of start types is (in the progress dialog, the refresh waiting).
class IChangeHistoryHost {
 public:
  virtual ~IChangeHistoryHost() = default;
  virtual UndoResult UndoChangeSet(int number) = 0;
};

// The Yes/No question before an undo.
std::string UndoQuestion(const JournalEntry& entry);

// What an undo did, for a message box: how many services got their type of
// before back, which ones were changed again since (and left alone), which
// failed; or why nothing was changed.
std::string UndoReport(int number, const UndoResult& result);
