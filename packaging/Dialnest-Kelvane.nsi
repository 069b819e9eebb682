; The installer of Dialnest and Kelvane, made by packaging/CMakeLists.txt:
;
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.2.3 -DVERSION_NUMBERS=1.2.3.0
;            -DARCH=x86|amd64 -DSTAGE=<dir of the shipped files> -DICON=<.ico>
;            -DOUTFILE=<setup.exe> Dialnest-Kelvane.nsi
;
; ARCH x86 is the shipped installer of the 32-bit programs. ARCH amd64 makes
; the same installer of a 64-bit build, for hosts that cannot run 32-bit code.
; Each installer works in the registry view and Program Files folder of its
; programs: a 32-bit one on 64-bit Windows installs under "Program Files (x86)"
; and writes its entries where Windows and the 32-bit Dialnest look for them.

!if "${ARCH}" == "x86"
  Target x86-unicode
  !define PROGRAMS_FOLDER "$PROGRAMFILES"
  !define REG_VIEW 32
!else if "${ARCH}" == "amd64"
  Target amd64-unicode
  !define PROGRAMS_FOLDER "$PROGRAMFILES64"
  !define REG_VIEW 64
!else
  !error "ARCH must be x86 or amd64"
!endif

!define PRODUCT "Dialnest 与 Kelvane"
!define PUBLISHER "Mirvok"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\DialnestKelvane"
; What Dialnest remembers: server address, account, password and options.
!define SETTINGS_KEY "SOFTWARE\Mirvok\Dialnest"
!define SETTINGS_PARENT "SOFTWARE\Mirvok"
!define MENU_FOLDER "$SMPROGRAMS\Dialnest 与 Kelvane"
!define DIALNEST_LINK "Dialnest VPN 拨号客户端.lnk"
!define KELVANE_LINK "Kelvane 系统服务优化工具.lnk"
!define UNINSTALL_LINK "卸载 Dialnest 与 Kelvane.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "${PROGRAMS_FOLDER}\Dialnest Kelvane"
; Both programs' manifests ask for administrators too: they change the
; phone book, the routing table and the service database.
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright (c) 2026 the Dialnest and Kelvane authors"

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_UNCOMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  SetShellVarContext all
  SetRegView ${REG_VIEW}
FunctionEnd

Section "-Programs"
  SetOutPath "$INSTDIR"
  File "${STAGE}\Dialnest.exe"
  File "${STAGE}\Kelvane.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  ; The route list is the user's to edit: installing again keeps it.
  SetOverwrite off
  File "${STAGE}\RouteTable.tab"
  SetOverwrite on
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\${DIALNEST_LINK}" "$INSTDIR\Dialnest.exe"
  CreateShortcut "${MENU_FOLDER}\${KELVANE_LINK}" "$INSTDIR\Kelvane.exe"
  CreateShortcut "${MENU_FOLDER}\${UNINSTALL_LINK}" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Dialnest.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In kilobytes, as the control panel shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "un.程序文件和快捷方式" SecRemovePrograms
  SectionIn RO
  Delete "$INSTDIR\Dialnest.exe"
  Delete "$INSTDIR\Kelvane.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\RouteTable.tab"
  Delete "$INSTDIR\uninstall.exe"
  ; Not /r: files the user put here stay, and so does the folder then.
  RMDir "$INSTDIR"

  Delete "${MENU_FOLDER}\${DIALNEST_LINK}"
  Delete "${MENU_FOLDER}\${KELVANE_LINK}"
  Delete "${MENU_FOLDER}\${UNINSTALL_LINK}"
  RMDir "${MENU_FOLDER}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.删除用户设置（帐号、记住的密码和选项）" SecRemoveSettings
  DeleteRegKey HKLM "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKLM "${SETTINGS_PARENT}"
SectionEnd

; After the sections: it names one of them.
Function un.onInit
  SetShellVarContext all
  SetRegView ${REG_VIEW}
  ; The settings stay unless asked for: the box on the components page, or
  ; /REMOVESETTINGS on the command line (also with /S).
  ${un.GetParameters} $0
  ClearErrors
  ${un.GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecRemoveSettings}
  ${EndIf}
FunctionEnd
