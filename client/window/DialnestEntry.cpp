// The program entry of the client: the application object, its title (also
// the tip of the notification icon), the main window and the message loop.
#include <windows.h>

#include "forms/Application.h"
#include "window/DialnestMain.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  forms::Application.Initialize();
  forms::Application.SetTitle("Dialnest");
  TFrm_Main Frm_Main(SystemPlatform());
  Frm_Main.Show();
  forms::Application.Run();
  return 0;
}
