// The window runs its connected steps on the dial-up component's own text of
// the connected state, whatever that text is, and on no other state's text.
#include <gtest/gtest.h>

#include <string>

#include "dialup/RasTypes.h"
#include "window/MainWindowLogic.h"

namespace {

TEST(ConnectedStateTextTest, IsTheComponentsTextOfTheConnectedStateAlone) {
  EXPECT_TRUE(IsConnectedStateText(StateText(StatusLanguage, RASCS_Connected)));
  for (DWORD State = 0; State <= RASCS_Disconnected; ++State) {
    std::string Text = StateText(StatusLanguage, State);
    if (State != RASCS_Connected && !Text.empty()) {
      EXPECT_FALSE(IsConnectedStateText(Text)) << State;
    }
  }
  EXPECT_FALSE(IsConnectedStateText(""));
}

TEST(ConnectedStateTextTest, FollowsAChangedTable) {
  TStateTextLookup Changed = [](TLanguage Language, DWORD State) -> const char* {
    return State == RASCS_Connected ? "已连接" : StateText(Language, State);
  };
  EXPECT_TRUE(IsConnectedStateText("已连接", Changed));
  EXPECT_FALSE(IsConnectedStateText(StateText(StatusLanguage, RASCS_Connected), Changed));
}

}  // namespace
