; The per-user installer of Tikora, made by scripts/package.sh with makensis.
;
; Tikora keeps its data beside itself ("config.db", "config.ini", bak\), so it
; is installed where the user may write without elevation: by default
; %LOCALAPPDATA%\Programs\Tikora, registered under HKCU only.
;
; Defined by scripts/package.sh:
;   VERSION           the project's version, four numbers: 1.0.0.1
;   VERSION_RESOURCE  the same as the program's version resource writes it
;   COMPANY, COPYRIGHT  as in the program's version resource
;   PROGRAM_KB        the size of the program file, in KB
;   STAGE             a folder holding the program's files to install
;   ICON              the program's icon
;   OUTFILE           the installer to write

Unicode true
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tikora"
; The autorun value, exactly as the program's own switch writes it.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Orbqikey"
!define EXE "Orbqikey.exe"
!define START_MENU_LINK "$SMPROGRAMS\Tikora.lnk"
!define DESKTOP_LINK "$DESKTOP\Tikora.lnk"

Name "Tikora"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tikora"
; An upgrade goes where the last install went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Tikora ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
; The progress pages stay until the user goes on, so what was done can be read.
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_UNFINISHPAGE_NOAUTOCLOSE

!define MUI_WELCOMEPAGE_TEXT "此程序将引导你完成 Tikora ${VERSION} 的安装。$\r$\n$\r$\nTikora 只为你自己安装，不需要管理员权限。如果 Tikora 正在运行，安装程序会先让它退出；你的快捷键、定时任务和设置都会保留。$\r$\n$\r$\n点击 [下一步(N)] 继续。"
!insertmacro MUI_PAGE_WELCOME
!define MUI_DIRECTORYPAGE_TEXT_TOP "Tikora 将安装在下面的文件夹中，只供当前用户使用，不需要管理员权限。$\r$\n程序的数据（config.db、config.ini 和 bak 文件夹）也保存在这个文件夹中，升级时保留不动。"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE OptionsFromInstalledCopy
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "选项"
!define MUI_PAGE_HEADER_SUBTEXT "选择快捷方式和启动方式。"
!define MUI_COMPONENTSPAGE_TEXT_TOP "勾选要为 Tikora 创建的项目，然后点击“安装”。"
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "选项："
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "运行 Tikora"
!insertmacro MUI_PAGE_FINISH

UninstPage custom un.DataPageShow un.DataPageLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

; The same version resource as the program's.
VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "Tikora 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION_RESOURCE}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "Tikora"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION_RESOURCE}"

Var DeleteData
Var DeleteDataBox

; Asks a running Tikora to quit through the program's own exit command, run
; from `exe`, which waits up to 5 s. While one still runs, the user is told
; and may retry; a silent run, or a cancel, ends the whole run (exit code 2).
!macro QuitRunningCopy exe what
  DetailPrint "正在让运行中的 Tikora 退出……"
  ${Do}
    ClearErrors
    StrCpy $0 0
    SetDetailsPrint none
    ExecWait '"${exe}" -exit' $0
    SetDetailsPrint both
    ${If} ${Errors}
    ${OrIf} $0 == 0
      ${Break}
    ${EndIf}
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Tikora 仍在运行，无法${what}。$\r$\n$\r$\n请在 Tikora 托盘图标的菜单中选择“退出”，然后点击“重试”。" /SD IDCANCEL IDRETRY +2
    Abort "Tikora 仍在运行，未能${what}。"
  ${Loop}
!macroend

; The Run value names this install's program in any of the forms the
; program has written (quoted or not, with or without " -s").
!macro RunValueNamesThisCopy result
  StrCpy ${result} 0
  ReadRegStr $1 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $1 == '"$INSTDIR\${EXE}" -s'
  ${OrIf} $1 == '"$INSTDIR\${EXE}"'
  ${OrIf} $1 == "$INSTDIR\${EXE} -s"
  ${OrIf} $1 == "$INSTDIR\${EXE}"
    StrCpy ${result} 1
  ${EndIf}
!macroend

Section "-Tikora" SecProgram
  ; The new program's own exit command, so that it also reaches a copy of
  ; an older version that does not know it yet.
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  File "${STAGE}\${EXE}"
  !insertmacro QuitRunningCopy "$PLUGINSDIR\${EXE}" "更新它的文件"

  ; Only the program's files: the user's data beside them is never in the
  ; package, so nothing of it is replaced.
  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "${STAGE}\${EXE}"
  !if /FileExists "${STAGE}\OrbUpdate.exe"
    File "${STAGE}\OrbUpdate.exe"
  !endif
  File "${STAGE}\readme.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tikora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; The program's files as installed, in KB (the section's own size would
  ; also count the copy that only ran the exit command).
  ${GetSize} "$INSTDIR" "/M=*.exe /S=0K /G=0" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The options: the sections below only carry the choice; the last, hidden
; section applies all three, so that an option turned off on an upgrade is
; also taken away.
Section "开始菜单快捷方式" SecStartMenu
SectionEnd
Section /o "桌面快捷方式" SecDesktop
SectionEnd
Section /o "开机启动" SecAutorun
SectionEnd

Section "-Options"
  SetOutPath "$INSTDIR"
  ${If} ${SectionIsSelected} ${SecStartMenu}
    CreateShortCut "${START_MENU_LINK}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
  ${Else}
    Delete "${START_MENU_LINK}"
  ${EndIf}
  ${If} ${SectionIsSelected} ${SecDesktop}
    CreateShortCut "${DESKTOP_LINK}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
  ${Else}
    Delete "${DESKTOP_LINK}"
  ${EndIf}

  ; The program applies its "autorun" setting at every start and removes a
  ; Run value the setting does not ask for, so both are written together.
  ; An unchanged choice leaves "config.ini" alone.
  ReadINIStr $2 "$INSTDIR\config.ini" "basic" "autorun"
  ${If} ${SectionIsSelected} ${SecAutorun}
    WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\${EXE}" -s'
    ${If} $2 != "1"
      WriteINIStr "$INSTDIR\config.ini" "basic" "autorun" "1"
    ${EndIf}
  ${ElseIf} $2 == "1"
    WriteINIStr "$INSTDIR\config.ini" "basic" "autorun" "0"
    !insertmacro RunValueNamesThisCopy $3
    ${If} $3 == 1
      DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${EndIf}
  ${EndIf}
SectionEnd

; Over an installed copy the options start as that copy has them.
Function OptionsFromInstalledCopy
  ${IfNot} ${FileExists} "$INSTDIR\${EXE}"
    Return
  ${EndIf}
  ${If} ${FileExists} "${START_MENU_LINK}"
    !insertmacro SelectSection ${SecStartMenu}
  ${Else}
    !insertmacro UnselectSection ${SecStartMenu}
  ${EndIf}
  ${If} ${FileExists} "${DESKTOP_LINK}"
    !insertmacro SelectSection ${SecDesktop}
  ${Else}
    !insertmacro UnselectSection ${SecDesktop}
  ${EndIf}
  ReadINIStr $0 "$INSTDIR\config.ini" "basic" "autorun"
  ${If} $0 == "1"
    !insertmacro SelectSection ${SecAutorun}
  ${Else}
    !insertmacro UnselectSection ${SecAutorun}
  ${EndIf}
FunctionEnd

Function .onInit
  ; The copy that only runs the exit command is not part of what is installed.
  SectionGetSize ${SecProgram} $0
  IntOp $0 $0 - ${PROGRAM_KB}
  SectionSetSize ${SecProgram} $0
  ; Pages do not run in a silent install, so the folder is known here.
  Call OptionsFromInstalledCopy
FunctionEnd

; The uninstaller's one page: what goes, and whether the user's data goes too.
Function un.DataPageShow
  !insertmacro MUI_HEADER_TEXT "卸载 Tikora" "从你的电脑中删除 Tikora。"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "将从下面的文件夹中删除 Tikora 的程序文件、开始菜单和桌面快捷方式以及开机启动项：$\r$\n$INSTDIR"
  Pop $0
  ${NSD_CreateLabel} 0 44u 100% 30u "你的快捷键、定时任务和设置（config.db、config.ini 和 bak 文件夹）默认保留，重新安装后可以继续使用。"
  Pop $0
  ${NSD_CreateCheckbox} 0 82u 100% 12u "同时删除我的数据"
  Pop $DeleteDataBox
  ${NSD_SetState} $DeleteDataBox $DeleteData
  nsDialogs::Show
FunctionEnd

Function un.DataPageLeave
  ${NSD_GetState} $DeleteDataBox $DeleteData
FunctionEnd

Function un.onInit
  StrCpy $DeleteData ${BST_UNCHECKED}
FunctionEnd

Section "Uninstall"
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    !insertmacro QuitRunningCopy "$INSTDIR\${EXE}" "卸载"
  ${EndIf}

  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\OrbUpdate.exe"
  Delete "$INSTDIR\OrbUpdate.exe.dl"
  ; The program's download of a new updater, its partial file, and the
  ; updater it replaces until the new one has verified.
  Delete "$INSTDIR\OrbUpdate.exe.new"
  Delete "$INSTDIR\OrbUpdate.exe.new.dl"
  Delete "$INSTDIR\OrbUpdate.exe.old"
  ; What the updater wrote about its last run, not the user's data.
  Delete "$INSTDIR\OrbUpdate.log"
  Delete "$INSTDIR\readme.txt"
  Delete "$INSTDIR\uninstall.exe"
  Delete "${START_MENU_LINK}"
  Delete "${DESKTOP_LINK}"
  !insertmacro RunValueNamesThisCopy $3
  ${If} $3 == 1
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
  ; Another install of Tikora may have registered itself since.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}

  ${If} $DeleteData == ${BST_CHECKED}
    ; The database with SQLite's side files and the store's probe, the
    ; settings, and a restore waiting for the next start (also half copied).
    Delete "$INSTDIR\config.db"
    Delete "$INSTDIR\config.db-journal"
    Delete "$INSTDIR\config.db-wal"
    Delete "$INSTDIR\config.db-shm"
    Delete "$INSTDIR\config.db-probe"
    Delete "$INSTDIR\config.ini"
    Delete "$INSTDIR\config.obbak"
    Delete "$INSTDIR\config.obbak.part"
    RMDir /r "$INSTDIR\bak"
  ${EndIf}
  ; Only when nothing else is left in it.
  RMDir "$INSTDIR"
SectionEnd
