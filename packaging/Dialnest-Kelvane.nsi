; The installer of Dialnest and Kelvane, made by packaging/CMakeLists.txt:
;
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.2.3 -DVERSION_NUMBERS=1.2.3.0
;            -DARCH=x86|amd64 -DSTAGE=<dir of the shipped files> -DICON=<.ico>
;            -DUNINSTALLER=<uninstall.exe made from uninstall.nsi>
;            -DOUTFILE=<setup.exe> Dialnest-Kelvane.nsi
;
; uninstall.nsi is made with the same definitions (but UNINSTALLER), before
; this one, which installs it as uninstall.exe.

!include Product.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "${PROGRAMS_FOLDER}\Dialnest Kelvane"
; A second install goes where the first one is, wherever the user put it:
; the uninstall entry names that folder. /D= still chooses another.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"

!include MUI2.nsh
!include FileFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_LANGUAGE "SimpChinese"

Function .onInit
  SetShellVarContext all
FunctionEnd

; An upgrade does not ask for a folder: a second one would leave the
; programs of the first behind, with no entry to remove them.
Function SkipFolderOnUpgrade
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 == $INSTDIR
    Abort
  ${EndIf}
FunctionEnd

!insertmacro PROGRAMS_CLOSED_FUNCTION "" "安装"

Section "-Programs"
  ; A program that runs could not be replaced: the old one would stay.
  Call ProgramsClosed
  ${If} $R9 != 1
    SetErrorLevel ${EXIT_PROGRAMS_RUNNING}
    Abort
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${STAGE}\Dialnest.exe"
  File "${STAGE}\Kelvane.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  ; The route list is the user's to edit: installing again keeps it.
  SetOverwrite off
  File "${STAGE}\RouteTable.tab"
  SetOverwrite on
  File "/oname=uninstall.exe" "${UNINSTALLER}"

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
