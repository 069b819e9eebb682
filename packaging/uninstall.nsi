; The uninstaller of Dialnest and Kelvane, made by packaging/CMakeLists.txt
; with the installer's definitions (see Dialnest-Kelvane.nsi) and installed
; as uninstall.exe.
;
; An uninstaller as NSIS makes it copies itself into the temporary folder,
; starts the copy and ends at once with code 0, whatever the copy does then:
; "uninstall.exe /S" could never tell an administrator that it removed
; nothing. So uninstall.exe is an ordinary NSIS program that carries the
; uninstaller. It writes the uninstaller into a folder of its own in the
; temporary folder, runs it on the installed folder (_?=, which also keeps
; it from copying itself once more), waits for it and ends with its code.
; The uninstaller removes everything but uninstall.exe, which is still
; running; once it has succeeded, uninstall.exe starts it again with /FINISH
; to remove uninstall.exe and the folder as soon as uninstall.exe has ended.

!include Product.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
ShowUninstDetails show
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 卸载程序"

!include MUI2.nsh
!include FileFunc.nsh
!include Sections.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_UNCOMPONENTSPAGE_NODESC

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

; uninstall.exe itself: it shows nothing of its own and does all its work
; in .onInit, which always quits.
Section
SectionEnd

Function .onInit
  ${GetParameters} $R0
  ClearErrors
  ; A fresh name in the temporary folder, made a folder.
  GetTempFileName $R1
  Delete $R1
  CreateDirectory $R1
  WriteUninstaller "$R1\uninstall.exe"
  ${IfNot} ${Errors}
    ExecWait '"$R1\uninstall.exe" $R0 _?=$EXEDIR' $R2
  ${EndIf}
  ${If} ${Errors}
    RMDir /r $R1
    MessageBox MB_OK|MB_ICONSTOP "无法在临时文件夹中启动卸载程序：$R1" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ${If} $R2 == 0
    Exec '"$R1\uninstall.exe" /FINISH _?=$EXEDIR'
  ${Else}
    RMDir /r $R1
  ${EndIf}
  SetErrorLevel $R2
  Quit
FunctionEnd

; The uninstaller.

!insertmacro PROGRAMS_CLOSED_FUNCTION "un." "卸载"

; $R2 is 1 when the files $R0 and $R1 hold the same bytes.
Function un.SameFile
  StrCpy $R2 0
  ClearErrors
  FileOpen $R3 $R0 r
  ${If} ${Errors}
    Return
  ${EndIf}
  FileOpen $R4 $R1 r
  ${IfNot} ${Errors}
    FileSeek $R3 0 END $R5
    FileSeek $R4 0 END $R6
    ${If} $R5 == $R6
      FileSeek $R3 0 SET
      FileSeek $R4 0 SET
      ${Do}
        ClearErrors
        FileReadByte $R3 $R5
        ${If} ${Errors}
          StrCpy $R2 1
          ${Break}
        ${EndIf}
        FileReadByte $R4 $R6
        ${IfThen} $R5 != $R6 ${|} ${Break} ${|}
      ${Loop}
    ${EndIf}
    FileClose $R4
  ${EndIf}
  FileClose $R3
FunctionEnd

Section "un.程序文件和快捷方式" SecRemovePrograms
  SectionIn RO
  ; A program may have been started while the pages were shown.
  Call un.ProgramsClosed
  ${If} $R9 != 1
    SetErrorLevel ${EXIT_PROGRAMS_RUNNING}
    Abort
  ${EndIf}

  ; The route list goes with the programs when it is the shipped one. One
  ; the user has changed stays, as the settings do, unless those go too.
  StrCpy $R2 0
  ${If} ${FileExists} "$INSTDIR\RouteTable.tab"
    InitPluginsDir
    File "/oname=$PLUGINSDIR\RouteTable.tab" "${STAGE}\RouteTable.tab"
    StrCpy $R0 "$INSTDIR\RouteTable.tab"
    StrCpy $R1 "$PLUGINSDIR\RouteTable.tab"
    Call un.SameFile
  ${EndIf}

  ClearErrors
  Delete "$INSTDIR\Dialnest.exe"
  Delete "$INSTDIR\Kelvane.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  ${If} $R2 == 1
    Delete "$INSTDIR\RouteTable.tab"
  ${ElseIf} ${FileExists} "$INSTDIR\RouteTable.tab"
    DetailPrint "保留修改过的路由表：$INSTDIR\RouteTable.tab"
  ${EndIf}
  ; Files left behind keep the uninstall entry, the shortcuts and
  ; uninstall.exe, so that the uninstall can be run again.
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "有文件无法删除，卸载没有完成。请关闭使用 $INSTDIR 中文件的程序，然后再次卸载。" /SD IDOK
    SetErrorLevel ${EXIT_FILES_LEFT}
    Abort
  ${EndIf}

  Delete "${MENU_FOLDER}\${DIALNEST_LINK}"
  Delete "${MENU_FOLDER}\${KELVANE_LINK}"
  Delete "${MENU_FOLDER}\${UNINSTALL_LINK}"
  RMDir "${MENU_FOLDER}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.删除用户设置（帐号、记住的密码、选项和修改过的路由表）" SecRemoveSettings
  Delete "$INSTDIR\RouteTable.tab"
  DeleteRegKey HKLM "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKLM "${SETTINGS_PARENT}"
SectionEnd

; Run with /FINISH once uninstall.exe has ended or is about to: removes it
; and then the folder, unless the programs are still there (the uninstall
; did not take place).
Function un.Finish
  ${If} ${FileExists} "$INSTDIR\Dialnest.exe"
  ${OrIf} ${FileExists} "$INSTDIR\Kelvane.exe"
    Return
  ${EndIf}
  ; Up to half a minute for uninstall.exe to end.
  ${For} $0 1 300
    Delete "$INSTDIR\uninstall.exe"
    ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
      ${Break}
    ${EndIf}
    Sleep 100
  ${Next}
  ; Not /r: files the user put here stay, and so does the folder then.
  RMDir "$INSTDIR"
  ; This copy itself goes when Windows starts again, as NSIS's own copies do.
  Delete /REBOOTOK "$EXEPATH"
  RMDir /REBOOTOK "$EXEDIR"
FunctionEnd

; After the sections: it names one of them.
Function un.onInit
  SetShellVarContext all
  ${un.GetParameters} $0
  ClearErrors
  ${un.GetOptions} $0 "/FINISH" $1
  ${IfNot} ${Errors}
    Call un.Finish
    Quit
  ${EndIf}
  ; The settings stay unless asked for: the box on the components page, or
  ; /REMOVESETTINGS on the command line (also with /S).
  ClearErrors
  ${un.GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecRemoveSettings}
  ${EndIf}
  Call un.ProgramsClosed
  ${If} $R9 != 1
    SetErrorLevel ${EXIT_PROGRAMS_RUNNING}
    Quit
  ${EndIf}
FunctionEnd
