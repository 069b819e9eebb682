// The application object: title and icon of the program, the message loop,
// minimising and restoring the program's main form, and the default report
// of a failure that a handler did not catch.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>

namespace forms {

class TForm;
class TSkinMessage;

// Name of the icon resource the application object shows for the program.
inline const char ApplicationIconName[] = "MAINICON";

class TApplication {
public:
  // Registers the window classes of the forms layer and loads the common controls.
  void Initialize();

  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Title) { FTitle = Title; }
  // The program's icon resource, or the system's application icon when the
  // program has none.
  HICON Icon();

  // The first form created becomes the main form; closing it ends Run.
  TForm* MainForm() const { return FMainForm; }
  void FormCreated(TForm& Form);
  void FormDestroyed(TForm& Form);

  // Runs the message loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Handles every message waiting in the queue, then returns.
  void ProcessMessages();

  // Minimises the main form and raises OnMinimize.
  void Minimize();
  // Brings a minimised main form back to its normal size.
  void Restore();
  void BringToFront();
  std::function<void()> OnMinimize;

  // Runs Action; whatever it throws is reported by ShowException and goes no
  // further (no exception may unwind into the system's window code).
  template <class F>
  void Guard(F&& Action) noexcept {
    try {
      Action();
    } catch (const std::exception& Failure) {
      ShowException(Failure.what());
    } catch (...) {
      ShowException("Unknown failure");
    }
  }
  // The default report of a failure: its text in a message box.
  void ShowException(const std::string& Text) noexcept;
  // The box of that report; without one, a box captioned with the title.
  void SetErrorMessage(TSkinMessage* Box) { FErrorMessage = Box; }

private:
  // Keyboard handling the forms share: Enter runs the default button,
  // Tab moves between controls. True when Msg was used up.
  bool PreTranslate(MSG& Msg);
  void HandleMessage(MSG& Msg);

  std::string FTitle;
  HICON FIcon = nullptr;
  TForm* FMainForm = nullptr;
  TSkinMessage* FErrorMessage = nullptr;
  bool FRunning = false;
  bool FTerminated = false;
};

extern TApplication Application;

}  // namespace forms
