; What the installer (Dialnest-Kelvane.nsi) and the uninstaller
; (uninstall.nsi) share: the machine, the names and keys, the exit codes and
; the check that neither program is running. Both are made with the same
; -D definitions (see Dialnest-Kelvane.nsi).
;
; ARCH x86 is the shipped 32-bit pair. ARCH amd64 makes the same pair for a
; 64-bit build, for hosts that cannot run 32-bit code. Each works in the
; registry view and Program Files folder of its programs without asking for
; them: the default view of a 32-bit process on 64-bit Windows is the 32-bit
; one, where the 32-bit Dialnest reads its settings, and a 64-bit process's is
; the 64-bit one. Neither calls SetRegView: the view flags it adds to every
; registry call are refused on Windows 2000 (access denied).

!if "${ARCH}" == "x86"
  Target x86-unicode
  !define PROGRAMS_FOLDER "$PROGRAMFILES"
!else if "${ARCH}" == "amd64"
  Target amd64-unicode
  !define PROGRAMS_FOLDER "$PROGRAMFILES64"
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

; Exit codes besides NSIS's own (0 done, 1 cancelled by the user, 2 aborted).
; Dialnest or Kelvane is running: nothing was changed.
!define EXIT_PROGRAMS_RUNNING 3
; Some installed files could not be removed; the uninstall entry stays.
!define EXIT_FILES_LEFT 4

; Both programs' manifests ask for administrators too: they change the
; phone book, the routing table and the service database.
RequestExecutionLevel admin
SetCompressor /SOLID lzma
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright (c) 2026 the Dialnest and Kelvane authors"

!include LogicLib.nsh

; A running program's file cannot be opened for writing (Windows holds the
; image of a started program), and neither replaced nor deleted. Opening
; each program for writing, changing nothing, finds exactly the programs
; that would stop an install or an uninstall, wherever they were started
; from. A read-only file would look the same: it loses that attribute first.
!macro _PROGRAM_IN_USE FILE NAME
  ${If} ${FileExists} "${FILE}"
    SetFileAttributes "${FILE}" NORMAL
    ClearErrors
    FileOpen $R7 "${FILE}" a
    ${If} ${Errors}
      ${If} $R8 != ""
        StrCpy $R8 "$R8 和 "
      ${EndIf}
      StrCpy $R8 "$R8${NAME}"
    ${Else}
      FileClose $R7
    ${EndIf}
  ${EndIf}
!macroend

; ProgramsClosed (un.ProgramsClosed): $R9 is 1 once neither installed
; program runs; while one does, the user is asked to close it (retry) or to
; give up (cancel, and $R9 is 0). A silent run gives up at once.
!macro PROGRAMS_CLOSED_FUNCTION UN WHAT
Function ${UN}ProgramsClosed
  ${Do}
    StrCpy $R8 ""
    !insertmacro _PROGRAM_IN_USE "$INSTDIR\Dialnest.exe" "Dialnest"
    !insertmacro _PROGRAM_IN_USE "$INSTDIR\Kelvane.exe" "Kelvane"
    ${If} $R8 == ""
      StrCpy $R9 1
      Return
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "$R8 正在运行，无法${WHAT}。$\r$\n$\r$\n请先关闭（Dialnest 连接后隐藏在通知区域），然后按“重试”；按“取消”放弃${WHAT}，不更改任何文件。" \
      /SD IDCANCEL IDRETRY retry
    StrCpy $R9 0
    Return
    retry:
  ${Loop}
FunctionEnd
!macroend
