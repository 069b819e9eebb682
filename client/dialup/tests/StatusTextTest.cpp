/*
 * Checks the texts for connection states in four languages, and the rule that a nonzero error code
 * replaces the state's text with the system's. The expected texts stand in the table as UTF-8 and
 * are converted to each language's code page while the test runs, then compared with the bytes
 * StateText returns. The ComponentStatusText tests ask through TDialUp instead, where the chosen
 * language and the fake RAS decide the answer.
 */
#include "dialup/testing/FakeRas.h"

#include "dialup/DialUp.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <iconv.h>
#endif

namespace {

// UTF-8 text in a legacy code page, converted by the platform so that the
// expected bytes do not come from the table under test.
std::string Encode(const char* utf8, int codePage) {
  std::string in(utf8);
#ifdef _WIN32
  // The length -1 makes the count include the closing null, and the call without a buffer only
  // measures. The second conversion below works the same way.
  int n = MultiByteToWideChar(CP_UTF8, 0, in.c_str(), -1, nullptr, 0);
  std::wstring wide(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, in.c_str(), -1, &wide[0], n);
  int m = WideCharToMultiByte(codePage, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(m, '\0');
  WideCharToMultiByte(codePage, 0, wide.c_str(), -1, &out[0], m, nullptr, nullptr);
  // Removes the closing null that m counts: "Spojeno" gives m = 8 and a string of 7.
  out.resize(m - 1);
  return out;
#else
  // A code page other than 1250 and 1252 is taken as GBK; the tests pass 936 for it.
  const char* name = codePage == 1250 ? "CP1250" : codePage == 1252 ? "CP1252" : "GBK";
  iconv_t cd = iconv_open(name, "UTF-8");
  // Ample room, as these code pages need no more bytes than UTF-8: four Chinese characters take 12
  // bytes in and 8 out.
  std::string out(in.size() * 2 + 1, '\0');
  char* src = &in[0];
  size_t srcLeft = in.size();
  char* dst = &out[0];
  size_t dstLeft = out.size();
  // Moves dst forward and lowers dstLeft by the bytes written, from which the final length is
  // worked out below.
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // The result -1 means that a text could not be converted, for instance a letter its code page
  // lacks; the message names the text.
  EXPECT_NE(r, static_cast<size_t>(-1)) << utf8;
  out.resize(out.size() - dstLeft);
  return out;
#endif
}

struct TRow {
  DWORD State;
  const char* English;
  const char* Czech;
  const char* Portuguese;
  const char* Chinese;
};

// clang-format off
const TRow Table[] = {
    {0, "Opening port", u8"Otevírá se port", u8"Abrindo a porta", u8"打开端口"},
    {1, "Port opened", u8"Port otevřen", u8"Porta aberta", u8"端口完成"},
    {2, "Connecting device", u8"Probíhá spojování", u8"Conectando componente", u8"连接硬件"},
    {3, "Device connected", u8"Navázáno spojení", u8"Componente conenctado", u8"硬件完成"},
    {4, "All devices connected", u8"Všechna zařízení spojena", u8"Todos componentes conectados", u8"所有硬件完成"},
    {5, "Start authenticating", u8"Začínají se ověřovat uživatelské informace", u8"Iniciando autenticaçao", u8"状态识别"},
    {6, "Authentication: notify", u8"Ověření: oznámení", u8"Autenticaçao: enviando", u8"状态: 通报"},
    {7, "Authentication: retry", u8"Ověření: opakování", u8"Autenticaçao: Reenviando", u8"状态: 重试"},
    {8, "Authentication: callback", u8"Ověření: zpětné volání", u8"Autenticaçao: Esperando", u8"状态: 回调"},
    {9, "Authentication: change password", u8"Ověření: změna hesla", u8"Autenticaçao: Senha incorreta", u8"状态: 更改密码"},
    {10, "Authentication: projecting", u8"Ověření: návrh", u8"Autenticaçao: enviando", u8"状态: 连接中..."},
    {11, "Authentication: link speed", u8"Ověření: spojovací rychlost", u8"Autenticaçao: Velocidade da linha", u8"状态: 连接速度"},
    {12, "Authentication: acknowledge", u8"Ověření: potvrzení", u8"Autenticaçao: enviando", u8"状态: 应答"},
    {13, "Authentication: reauthenticate", u8"Ověření: znovuověření", u8"Autenticaçao: Re-Autenticando", u8"状态: reauthenticate"},
    {14, "Authenticated", u8"Ověřeno", u8"Autenticado", u8"状态识别完成"},
    {15, "Preparing for callback", u8"Příprava na zpetné volání", u8"Preparando para callback", u8"预备回调"},
    {16, "Waiting for modem reset", u8"Čeká se na reset modemu", u8"Esperando Reset do modem", u8"等待Modem重设"},
    {17, "Waiting for callback", u8"Čeká se na zpětné volání", u8"Esperando callback", u8"等待回调"},
    {18, "Projected", u8"Navrhnuto", u8"Enviando", u8"设定完成"},
    {19, "Start authentication", u8"Ověřování uživatelských informací", u8"Autenticaçao iniciada", u8"状态识别中"},
    {20, "Callback complete", u8"Zpetné volání hotovo", u8"Callback completo", u8"回调完成"},
    {21, "Logging on network", u8"Připojuje se na síť", u8"Logando na rede", u8"连接网络"},
    {4096, "Interactive", u8"Interakce", u8"Modo Interativo", u8"交互中..."},
    {4097, "Retry Authentication", u8"Opakování oveření", u8"Re-autenticar", u8"重新识别状态"},
    {4098, "Callback set by caller", u8"Zpeětné volání zvoleno uživatelem", u8"Callback foi conf. pelo destino", u8"呼叫回调"},
    {4099, "Password expired", u8"Platnost hesla vypršela", u8"Senha inválida", u8"密码过期"},
    {8192, "Connected", u8"Spojeno", u8"Conectado", u8"连接完成"},
    {8193, "Disconnected", u8"Rozpojeno", u8"Desconectado", u8"断开连接"},
};
// clang-format on

TEST(StatusText, EveryStateInEveryLanguage) {
  // States 0 to 21 make 22 rows, 4096 to 4099 four more, 8192 and 8193 the last two. A row lost
  // from the table would otherwise go unnoticed, since the loop tests only what is there.
  ASSERT_EQ(sizeof Table / sizeof Table[0], 28u);
  for (const TRow& row : Table) {
    SCOPED_TRACE(row.State);
    // The std::string makes this a comparison of text, not of pointers. English needs no
    // conversion, being plain ASCII.
    EXPECT_EQ(StateText(TLanguage::English, row.State), std::string(row.English));
    EXPECT_EQ(StateText(TLanguage::Czech, row.State), Encode(row.Czech, 1250));
    EXPECT_EQ(StateText(TLanguage::Portuguese, row.State), Encode(row.Portuguese, 1252));
    EXPECT_EQ(StateText(TLanguage::ChineseGB, row.State), Encode(row.Chinese, 936));
  }
}

TEST(StatusText, StatesOutsideTheTableHaveNoText) {
  // The values lie at the edges of the three ranges: 22 follows 21, 0x0FFF and 0x1004 enclose 4096
  // to 4099, 0x1FFF and 0x2002 enclose 8192 and 8193. The answer is an empty string, not null, so
  // callers can use it directly.
  for (DWORD state : {22u, 23u, 0x0FFFu, 0x1004u, 0x1FFFu, 0x2002u, 0xFFFFFFFFu}) {
    for (TLanguage language : {TLanguage::English, TLanguage::Czech, TLanguage::Portuguese, TLanguage::ChineseGB})
      EXPECT_STREQ(StateText(language, state), "") << state;
  }
}

class ComponentStatusText : public ::testing::Test {
 protected:
  ComponentStatusText() : Ras(Fake.Loader()), Dialer(Ras, std::unique_ptr<IDialUpUi>(new TFakeUi), Registry, 2) {}
  // Declared in the order of need: the library uses the fake's loader, and the dialer uses the
  // library and the registry.
  TFakeRas Fake;
  TRasLibrary Ras;
  TEmptyRegistry Registry;
  TDialUp Dialer;
};

TEST_F(ComponentStatusText, LanguageChoosesTheColumn) {
  // No language has been set yet, so this also fixes English as the default.
  EXPECT_EQ(Dialer.GetStatusText(RASCS_Connected, 0), "Connected");
  Dialer.SetLanguage(TLanguage::ChineseGB);
  EXPECT_EQ(Dialer.GetStatusText(RASCS_Connected, 0), "连接完成");
  Dialer.SetLanguage(TLanguage::Portuguese);
  // The literal is split because "a" is a hex digit and would be read as part of the escape.
  // States 6, 10 and 12 share this one Portuguese text.
  for (int state : {6, 10, 12}) EXPECT_EQ(Dialer.GetStatusText(state, 0), "Autentica\xE7" "ao: enviando");
  EXPECT_EQ(Dialer.GetStatusText(22, 0), "");
  // With error 0 the text comes from the table alone and RAS is not asked.
  EXPECT_TRUE(Fake.Calls.empty());
}

TEST_F(ComponentStatusText, AnErrorGivesTheSystemTextWhateverTheState) {
  Dialer.SetLanguage(TLanguage::ChineseGB);
  Fake.ErrorTexts[691] = "用户名或密码错误";
  // The error wins even over RASCS_Connected, and below over state 22, which has no text of its
  // own. The system's bytes pass through unchanged.
  EXPECT_EQ(Dialer.GetStatusText(RASCS_Connected, 691), "用户名或密码错误");
  EXPECT_EQ(Dialer.GetStatusText(22, 691), "用户名或密码错误");
  // No text from the system, or one that does not fit in 100 bytes: empty.
  EXPECT_EQ(Dialer.GetStatusText(RASCS_Connected, 12345), "");
  // 100 characters need 101 bytes with the closing null, one too many; the 99 below fill the 100
  // bytes exactly.
  Fake.ErrorTexts[678] = std::string(100, 'x');
  EXPECT_EQ(Dialer.GetStatusText(RASCS_Connected, 678), "");
  Fake.ErrorTexts[678] = std::string(99, 'x');
  EXPECT_EQ(Dialer.GetStatusText(RASCS_Connected, 678), std::string(99, 'x'));
}

}  // namespace
