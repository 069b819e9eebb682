#include "dialup/StatusText.h"

#include <iterator>

namespace {

struct TStateTexts {
  DWORD state;
  const char* english;
  const char* czech;       // windows-1250
  const char* portuguese;  // windows-1252
  const char* chinese;     // code page 936
};

// clang-format off
const TStateTexts StateTable[] = {
    {0, "Opening port",
     "Otev\xEDr\xE1 se port",  // Otevírá se port
     "Abrindo a porta",
     "打开端口"},  // RASCS_OpenPort
    {1, "Port opened",
     "Port otev\xF8" "en",  // Port otevřen
     "Porta aberta",
     "端口完成"},  // RASCS_PortOpened
    {2, "Connecting device",
     "Prob\xEDh\xE1 spojov\xE1n\xED",  // Probíhá spojování
     "Conectando componente",
     "连接硬件"},  // RASCS_ConnectDevice
    {3, "Device connected",
     "Nav\xE1z\xE1no spojen\xED",  // Navázáno spojení
     "Componente conenctado",
     "硬件完成"},  // RASCS_DeviceConnected
    {4, "All devices connected",
     "V\x9A" "echna za\xF8\xEDzen\xED spojena",  // Všechna zařízení spojena
     "Todos componentes conectados",
     "所有硬件完成"},  // RASCS_AllDevicesConnected
    {5, "Start authenticating",
     "Za\xE8\xEDnaj\xED se ov\xEC\xF8ovat u\x9Eivatelsk\xE9 informace",  // Začínají se ověřovat uživatelské informace
     "Iniciando autentica\xE7" "ao",  // Iniciando autenticaçao
     "状态识别"},  // RASCS_Authenticate
    {6, "Authentication: notify",
     "Ov\xEC\xF8" "en\xED: ozn\xE1men\xED",  // Ověření: oznámení
     "Autentica\xE7" "ao: enviando",  // Autenticaçao: enviando
     "状态: 通报"},  // RASCS_AuthNotify
    {7, "Authentication: retry",
     "Ov\xEC\xF8" "en\xED: opakov\xE1n\xED",  // Ověření: opakování
     "Autentica\xE7" "ao: Reenviando",  // Autenticaçao: Reenviando
     "状态: 重试"},  // RASCS_AuthRetry
    {8, "Authentication: callback",
     "Ov\xEC\xF8" "en\xED: zp\xECtn\xE9 vol\xE1n\xED",  // Ověření: zpětné volání
     "Autentica\xE7" "ao: Esperando",  // Autenticaçao: Esperando
     "状态: 回调"},  // RASCS_AuthCallback
    {9, "Authentication: change password",
     "Ov\xEC\xF8" "en\xED: zm\xECna hesla",  // Ověření: změna hesla
     "Autentica\xE7" "ao: Senha incorreta",  // Autenticaçao: Senha incorreta
     "状态: 更改密码"},  // RASCS_AuthChangePassword
    {10, "Authentication: projecting",
     "Ov\xEC\xF8" "en\xED: n\xE1vrh",  // Ověření: návrh
     "Autentica\xE7" "ao: enviando",  // Autenticaçao: enviando
     "状态: 连接中..."},  // RASCS_AuthProject
    {11, "Authentication: link speed",
     "Ov\xEC\xF8" "en\xED: spojovac\xED rychlost",  // Ověření: spojovací rychlost
     "Autentica\xE7" "ao: Velocidade da linha",  // Autenticaçao: Velocidade da linha
     "状态: 连接速度"},  // RASCS_AuthLinkSpeed
    {12, "Authentication: acknowledge",
     "Ov\xEC\xF8" "en\xED: potvrzen\xED",  // Ověření: potvrzení
     "Autentica\xE7" "ao: enviando",  // Autenticaçao: enviando
     "状态: 应答"},  // RASCS_AuthAck
    {13, "Authentication: reauthenticate",
     "Ov\xEC\xF8" "en\xED: znovuov\xEC\xF8" "en\xED",  // Ověření: znovuověření
     "Autentica\xE7" "ao: Re-Autenticando",  // Autenticaçao: Re-Autenticando
     "状态: reauthenticate"},  // RASCS_ReAuthenticate
    {14, "Authenticated",
     "Ov\xEC\xF8" "eno",  // Ověřeno
     "Autenticado",
     "状态识别完成"},  // RASCS_Authenticated
    {15, "Preparing for callback",
     "P\xF8\xEDprava na zpetn\xE9 vol\xE1n\xED",  // Příprava na zpetné volání
     "Preparando para callback",
     "预备回调"},  // RASCS_PrepareForCallback
    {16, "Waiting for modem reset",
     "\xC8" "ek\xE1 se na reset modemu",  // Čeká se na reset modemu
     "Esperando Reset do modem",
     "等待Modem重设"},  // RASCS_WaitForModemReset
    {17, "Waiting for callback",
     "\xC8" "ek\xE1 se na zp\xECtn\xE9 vol\xE1n\xED",  // Čeká se na zpětné volání
     "Esperando callback",
     "等待回调"},  // RASCS_WaitForCallback
    {18, "Projected",
     "Navrhnuto",
     "Enviando",
     "设定完成"},  // RASCS_Projected
    {19, "Start authentication",
     "Ov\xEC\xF8ov\xE1n\xED u\x9Eivatelsk\xFD" "ch informac\xED",  // Ověřování uživatelských informací
     "Autentica\xE7" "ao iniciada",  // Autenticaçao iniciada
     "状态识别中"},  // RASCS_StartAuthentication
    {20, "Callback complete",
     "Zpetn\xE9 vol\xE1n\xED hotovo",  // Zpetné volání hotovo
     "Callback completo",
     "回调完成"},  // RASCS_CallbackComplete
    {21, "Logging on network",
     "P\xF8ipojuje se na s\xED\x9D",  // Připojuje se na síť
     "Logando na rede",
     "连接网络"},  // RASCS_LogonNetwork
    {0x1000, "Interactive",
     "Interakce",
     "Modo Interativo",
     "交互中..."},  // RASCS_Interactive
    {0x1001, "Retry Authentication",
     "Opakov\xE1n\xED ove\xF8" "en\xED",  // Opakování oveření
     "Re-autenticar",
     "重新识别状态"},  // RASCS_RetryAuthentication
    {0x1002, "Callback set by caller",
     "Zpe\xECtn\xE9 vol\xE1n\xED zvoleno u\x9Eivatelem",  // Zpeětné volání zvoleno uživatelem
     "Callback foi conf. pelo destino",
     "呼叫回调"},  // RASCS_CallbackSetByCaller
    {0x1003, "Password expired",
     "Platnost hesla vypr\x9A" "ela",  // Platnost hesla vypršela
     "Senha inv\xE1lida",  // Senha inválida
     "密码过期"},  // RASCS_PasswordExpired
    {0x2000, "Connected",
     "Spojeno",
     "Conectado",
     "连接完成"},  // RASCS_Connected
    {0x2001, "Disconnected",
     "Rozpojeno",
     "Desconectado",
     "断开连接"},  // RASCS_Disconnected
};
// clang-format on

}  // namespace

const char* StateText(TLanguage language, DWORD state) {
  for (const TStateTexts& row : StateTable) {
    if (row.state != state) continue;
    switch (language) {
      case TLanguage::Czech: return row.czech;
      case TLanguage::Portuguese: return row.portuguese;
      case TLanguage::ChineseGB: return row.chinese;
      default: return row.english;
    }
  }
  return "";
}
