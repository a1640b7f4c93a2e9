; The per-user installer of Tikora, made by scripts/package.sh with makensis.
;
; Tikora keeps its data beside itself ("config.db", "config.ini", bak\), so it
; is installed where the user may write without elevation: by default
; %LOCALAPPDATA%\Programs\Tikora, registered under HKCU only.
;
; Defined by scripts/package.sh:
;   VERSION           the project's version, four numbers: 1.0.0.1
;   COMPANY, COPYRIGHT  as in the program's version resource
;   PROGRAM_KB        the size of the program file, in KB
;   STAGE             a folder holding the program's files to install
;   ICON              the program's icon
;   OUTFILE           the installer to write
;   README            the read-me's file name
;   GUIDE             the user's guide's file name (an HTML page)
;   UPDATE_FOLDER     the updater's folder in the user's temporary folder
;   WEBSITE           (optional) the website the Uninstall entry links to
;   SIGN_COMMAND      (optional) a command that Authenticode-signs the file
;                     named after it in place (scripts/sign-authenticode.sh)

Unicode true
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel user
; A drive root is refused with the reason (FolderRefusal), not replaced by the
; default folder without a word: an update of a copy there would go elsewhere.
AllowRootDirInstall true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include Sections.nsh
!include WordFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tikora"
; The autorun value, exactly as the program's own switch writes it.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Orbqikey"
!define EXE "Orbqikey.exe"
!define START_MENU_LINK "$SMPROGRAMS\Tikora.lnk"
!define DESKTOP_LINK "$DESKTOP\Tikora.lnk"
; The names of the files this install wrote into its folder, one a line
; (UTF-16 with its mark), so that its uninstaller and the next install remove
; those and never a file that was there before.
!define FILE_LIST "install.lst"
; The read-me's name before it took its own; another program's read-me is
; readme.txt too.
!define OLD_README "readme.txt"
; The exit code of a silent install refused its folder.
!define REFUSED_FOLDER_EXIT 3
; The exit code of a silent install refused because the folder holds a newer
; Tikora than this installer's.
!define REFUSED_DOWNGRADE_EXIT 4

; Runs `action` with the name of each file the installer writes into its folder.
!macro ForEachProgramFile action
  !insertmacro ${action} "${EXE}"
  !if /FileExists "${STAGE}\OrbUpdate.exe"
    !insertmacro ${action} "OrbUpdate.exe"
  !endif
  !insertmacro ${action} "Orbstatistics.exe"
  !insertmacro ${action} "${README}"
  !insertmacro ${action} "${GUIDE}"
  !insertmacro ${action} "uninstall.exe"
  !insertmacro ${action} "${FILE_LIST}"
!macroend
; Runs `action` with the name of each file the program writes beside itself
; when it runs: the user's data (the database with SQLite's side files and the
; store's probe, the settings, a restore waiting for the next start, also half
; copied, the backups, the program's log and its crash reports) and what
; the updater writes about its work.
!macro ForEachDataFile action
  !insertmacro ${action} "config.db"
  !insertmacro ${action} "config.db-journal"
  !insertmacro ${action} "config.db-wal"
  !insertmacro ${action} "config.db-shm"
  !insertmacro ${action} "config.db-probe"
  !insertmacro ${action} "config.ini"
  !insertmacro ${action} "config.obbak"
  !insertmacro ${action} "config.obbak.part"
  ; An imported holiday calendar, which the scheduler reads at its start.
  !insertmacro ${action} "holidays.ics"
  !insertmacro ${action} "bak"
  ; Usage reports not sent yet: the user's feedback among them.
  !insertmacro ${action} "Orbstatistics.queue"
  !insertmacro ${action} "Orbstatistics.queue.new"
  ; What unsent feedback carries beside its text (the log, a crash report).
  !insertmacro ${action} "Orbstatistics.attachments"
  !insertmacro ${action} "Tikora.log"
  !insertmacro ${action} "Tikora.1.log"
  !insertmacro ${action} "Tikora.2.log"
  !insertmacro ${action} "crash"
!macroend
!macro ForEachUpdaterFile action
  !insertmacro ${action} "OrbUpdate.exe.dl"
  ; The program's download of a new updater, its partial file, and the
  ; updater it replaces until the new one has verified.
  !insertmacro ${action} "OrbUpdate.exe.new"
  !insertmacro ${action} "OrbUpdate.exe.new.dl"
  !insertmacro ${action} "OrbUpdate.exe.old"
  !insertmacro ${action} "OrbUpdate.log"
  ; The updater keeps its last runs' logs beside the newest.
  !insertmacro ${action} "OrbUpdate.1.log"
  !insertmacro ${action} "OrbUpdate.2.log"
  !insertmacro ${action} "OrbUpdate.3.log"
  !insertmacro ${action} "OrbUpdate.4.log"
!macroend
; What the statistics program writes about its work.
!macro ForEachReportFile action
  !insertmacro ${action} "Orbstatistics.log"
  !insertmacro ${action} "Orbstatistics.log.old"
!macroend

Name "Tikora"
OutFile "${OUTFILE}"
!ifdef SIGN_COMMAND
  ; The uninstaller is signed as it is made, before it is packed into the
  ; installer, which is signed last: both are the user's to check.
  !uninstfinalize '${SIGN_COMMAND} "%1"' = 0
  !finalize '${SIGN_COMMAND} "%1"' = 0
!endif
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
!define FOLDER_PAGE_TEXT "Tikora 将安装在下面的文件夹中，只供当前用户使用，不需要管理员权限。$\r$\n程序的数据（config.db、config.ini 和 bak 文件夹）也保存在这个文件夹中，升级时保留不动。"
!define MUI_DIRECTORYPAGE_TEXT_TOP "${FOLDER_PAGE_TEXT}"
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FolderPageShow
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE FolderPageLeave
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
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "Tikora"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"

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

; Takes the line end off `var` (uses $R9).
!macro TrimLineEnd var
  ${Do}
    StrCpy $R9 ${var} 1 -1
    ${If} $R9 == "$\r"
    ${OrIf} $R9 == "$\n"
      StrCpy ${var} ${var} -1
    ${Else}
      ${Break}
    ${EndIf}
  ${Loop}
!macroend

; Takes a trailing "\" off the full path in `var` (uses $R9).
!macro StripTrailingSlash var
  ${Do}
    StrCpy $R9 ${var} 1 -1
    ${If} $R9 != "\"
      ${Break}
    ${EndIf}
    StrCpy ${var} ${var} -1
  ${Loop}
!macroend

; Makes the path in `var` full as Windows does ("." and ".." resolved, "/" as
; "\"), whether or not it exists (uses $R8, $R9).
!macro FullPath var
  StrCpy $R9 ${var}
  System::Call 'kernel32::GetFullPathNameW(w R9, i ${NSIS_MAX_STRLEN}, w .R9, p 0) i .R8'
  ${If} $R8 > 0
  ${AndIf} $R8 < ${NSIS_MAX_STRLEN}
    StrCpy ${var} $R9
  ${EndIf}
!macroend

; With $1 an open file, clears $3 unless its next byte is `byte`.
!macro NextByteIs byte
  ClearErrors
  FileReadByte $1 $2
  ${If} ${Errors}
  ${OrIf} $2 <> ${byte}
    StrCpy $3 0
  ${EndIf}
!macroend

!macro NameIs name
  ${If} $0 == "${name}"
    StrCpy $1 1
  ${EndIf}
!macroend

!macro FileListFunctions un
; Pops a path; pushes 1 when it is the read-me as earlier versions wrote it:
; it still begins with UTF-8's mark and "Tikora ", so the user has not made
; it their own since.
Function ${un}IsOldReadme
  Exch $0
  Push $1
  Push $2
  Push $3
  StrCpy $3 0
  ClearErrors
  FileOpen $1 $0 r
  ${IfNot} ${Errors}
    StrCpy $3 1
    !insertmacro NextByteIs 0xEF
    !insertmacro NextByteIs 0xBB
    !insertmacro NextByteIs 0xBF
    !insertmacro NextByteIs 84   ; T
    !insertmacro NextByteIs 105  ; i
    !insertmacro NextByteIs 107  ; k
    !insertmacro NextByteIs 111  ; o
    !insertmacro NextByteIs 114  ; r
    !insertmacro NextByteIs 97   ; a
    !insertmacro NextByteIs 32   ; blank
    FileClose $1
  ${EndIf}
  StrCpy $0 $3
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Pops a file name; pushes 1 when an install of Tikora wrote that file into
; $INSTDIR, as its list says. An install by an earlier version wrote no list:
; there the program's files are its own, and its read-me while it is as that
; install left it.
Function ${un}WroteHere
  Exch $0
  Push $1
  Push $2
  Push $3
  StrCpy $3 0
  ${If} ${FileExists} "$INSTDIR\${FILE_LIST}"
    ClearErrors
    FileOpen $1 "$INSTDIR\${FILE_LIST}" r
    ${IfNot} ${Errors}
      ${Do}
        ClearErrors
        FileReadUTF16LE $1 $2
        ${If} ${Errors}
          ${Break}
        ${EndIf}
        !insertmacro TrimLineEnd $2
        ${If} $2 == $0
          StrCpy $3 1
          ${Break}
        ${EndIf}
      ${Loop}
      FileClose $1
    ${EndIf}
  ${ElseIf} $0 == "${OLD_README}"
    Push "$INSTDIR\${OLD_README}"
    Call ${un}IsOldReadme
    Pop $3
  ${Else}
    StrCpy $1 0
    !insertmacro ForEachProgramFile NameIs
    StrCpy $3 $1
  ${EndIf}
  StrCpy $0 $3
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro FileListFunctions ""
!insertmacro FileListFunctions "un."

!macro InstallerDeleteIfWrittenHere name
  Push "${name}"
  Call WroteHere
  Pop $0
  ${If} $0 == 1
    Delete "$INSTDIR\${name}"
  ${EndIf}
!macroend
!macro UninstallerDeleteIfWrittenHere name
  Push "${name}"
  Call un.WroteHere
  Pop $0
  ${If} $0 == 1
    Delete "$INSTDIR\${name}"
  ${EndIf}
!macroend

!macro FileListLine name
  FileWriteUTF16LE $0 "${name}$\r$\n"
!macroend
Function WriteFileList
  ClearErrors
  FileOpen $0 "$INSTDIR\${FILE_LIST}" w
  ${If} ${Errors}
    DetailPrint "无法写入 $INSTDIR\${FILE_LIST}，卸载时只删除 Tikora 的程序文件。"
    Return
  ${EndIf}
  FileWriteUTF16LE /BOM $0 ""
  !insertmacro ForEachProgramFile FileListLine
  FileClose $0
FunctionEnd

; Pops a file name of $INSTDIR; pushes 1 when it is one Tikora writes there
; (the program's files, the user's data, the updater's files), so a folder
; holding only those is Tikora's, left by an install or an uninstall.
Function IsTikoraName
  Exch $0
  Push $1
  StrCpy $1 0
  !insertmacro ForEachProgramFile NameIs
  !insertmacro ForEachDataFile NameIs
  !insertmacro ForEachUpdaterFile NameIs
  !insertmacro ForEachReportFile NameIs
  ${If} $0 == "${OLD_README}"
    Push "$INSTDIR\${OLD_README}"
    Call IsOldReadme
    Pop $1
  ${EndIf}
  StrCpy $0 $1
  Pop $1
  Exch $0
FunctionEnd

; What $INSTDIR holds: the first file that is not Tikora's and the first that
; has one of Tikora's names, each "" when there is none.
Var ForeignFile
Var TikoraFile
Function LookIntoFolder
  Push $0
  Push $1
  Push $2
  StrCpy $ForeignFile ""
  StrCpy $TikoraFile ""
  ClearErrors
  FindFirst $0 $1 "$INSTDIR\*"
  ${DoUntil} ${Errors}
    ${If} $1 != "."
    ${AndIf} $1 != ".."
    ${AndIf} $1 != ""
      Push $1
      Call IsTikoraName
      Pop $2
      ${If} $2 == 1
        ${If} $TikoraFile == ""
          StrCpy $TikoraFile $1
        ${EndIf}
      ${ElseIf} $ForeignFile == ""
        StrCpy $ForeignFile $1
      ${EndIf}
    ${EndIf}
    ClearErrors
    FindNext $0 $1
  ${Loop}
  FindClose $0
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Pops a full path without a trailing "\"; pushes it with the part of it that
; exists in its short form (uses $R8, $R9), so that an 8.3 alias of a folder (C:\PROGRA~1)
; compares as the folder does.
Function Canonical
  Exch $0
  Push $1
  Push $2
  Push $3
  StrCpy $1 ""
  StrCpy $3 0
  ${Do}
    StrLen $2 $0
    IntOp $3 $3 + 1
    ${If} $2 <= 2
    ${OrIf} $3 > 64
      StrCpy $0 "$0$1"
      ${Break}
    ${EndIf}
    StrCpy $R9 "$0\"
    System::Call 'kernel32::GetShortPathNameW(w R9, w .R9, i ${NSIS_MAX_STRLEN}) i .R8'
    ${If} $R8 > 0
    ${AndIf} $R8 < ${NSIS_MAX_STRLEN}
      StrCpy $2 $R9
      !insertmacro StripTrailingSlash $2
      StrCpy $0 "$2$1"
      ${Break}
    ${EndIf}
    ${GetFileName} $0 $2
    StrCpy $1 "\$2$1"
    ${GetParent} $0 $0
  ${Loop}
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; With $0 the canonical folder chosen, sets $2 to `reason` when it is
; `folder` or inside it (uses $1, $R8, $R9).
!macro RefuseInside folder reason
  ${If} $2 == ""
  ${AndIf} "${folder}" != ""
    Push "${folder}"
    Call Canonical
    Pop $1
    StrLen $R8 $1
    StrCpy $R9 $0 $R8
    ${If} $R9 == $1
      StrCpy $R9 $0 1 $R8
      ${If} $R9 == ""
      ${OrIf} $R9 == "\"
        StrCpy $2 "${reason}"
      ${EndIf}
    ${EndIf}
  ${EndIf}
!macroend
!macro RefuseExactly folder reason
  ${If} $2 == ""
  ${AndIf} "${folder}" != ""
    Push "${folder}"
    Call Canonical
    Pop $1
    ${If} $0 == $1
      StrCpy $2 "${reason}"
    ${EndIf}
  ${EndIf}
!macroend

; Pushes why $INSTDIR can never hold Tikora, or "" when it may: a drive's or
; a share's root, the Windows folder, Program Files (only an administrator
; writes there, and Tikora keeps its data beside itself), the user's profile
; folder and the folder of all profiles.
Function FolderRefusal
  Push $0
  Push $1
  Push $2
  StrCpy $2 ""
  StrCpy $0 $INSTDIR
  ; The folder page shows a drive's root as "C:".
  StrLen $1 $0
  ${If} $1 == 2
    StrCpy $1 $0 1 1
    ${If} $1 == ":"
      StrCpy $0 "$0\"
    ${EndIf}
  ${EndIf}
  StrCpy $1 $0 2 1
  ${If} $1 != ":\"
    StrCpy $1 $0 2
    ${If} $1 != "\\"
      StrCpy $2 "请输入完整的文件夹路径，例如 D:\Tikora。"
    ${EndIf}
  ${EndIf}
  ${If} $2 == ""
    !insertmacro FullPath $0
    !insertmacro StripTrailingSlash $0
    ; A share's root is \\server\share: one "\" after the leading two.
    StrCpy $1 0
    StrCpy $R8 2
    ${Do}
      StrCpy $R9 $0 1 $R8
      ${If} $R9 == ""
        ${Break}
      ${ElseIf} $R9 == "\"
        IntOp $1 $1 + 1
      ${EndIf}
      IntOp $R8 $R8 + 1
    ${Loop}
    StrLen $R9 $0
    ${If} $R9 <= 2
      StrCpy $2 "不能直接安装到磁盘的根文件夹 $0\ 中。请在其中选择或新建一个文件夹，例如 $0\Tikora。"
    ${ElseIf} $1 <= 1
    ${AndIf} $R9 > 2
      StrCpy $R9 $0 2
      ${If} $R9 == "\\"
        StrCpy $2 "不能直接安装到共享的根文件夹 $0 中。请在其中选择或新建一个文件夹，例如 $0\Tikora。"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $2 == ""
    Push $0
    Call Canonical
    Pop $0
    !insertmacro RefuseInside $WINDIR "“$WINDIR”是 Windows 的系统文件夹，Tikora 不能安装在其中。请选择其他文件夹。"
    !insertmacro RefuseInside $PROGRAMFILES32 "“$PROGRAMFILES32”中的文件夹只有管理员才能写入，而 Tikora 只为你自己安装，并把数据保存在程序旁边。请选择其他文件夹。"
    !insertmacro RefuseInside $PROGRAMFILES64 "“$PROGRAMFILES64”中的文件夹只有管理员才能写入，而 Tikora 只为你自己安装，并把数据保存在程序旁边。请选择其他文件夹。"
    !insertmacro RefuseExactly $PROFILE "不能直接安装到你的用户文件夹“$PROFILE”中。请在其中选择或新建一个文件夹。"
    ${GetParent} $PROFILE $1
    !insertmacro RefuseExactly $1 "不能直接安装到所有用户的文件夹“$1”中。请选择其他文件夹。"
  ${EndIf}
  StrCpy $0 $2
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Puts the folder /D= names into $INSTDIR as it was given: NSIS puts the
; default folder in the place of one it finds invalid ("C:", a relative
; path), and the install would go elsewhere without a word.
Function FolderFromCommandLine
  System::Call 'kernel32::GetCommandLineW() w .r0'
  StrLen $1 $0
  StrCpy $2 0
  ${DoWhile} $2 < $1
    StrCpy $3 $0 4 $2
    ${If} $3 S== " /D="
      IntOp $2 $2 + 4
      StrCpy $INSTDIR $0 "" $2
      ${Break}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
FunctionEnd

; Pushes the version of the Tikora in $INSTDIR when it is newer than this
; installer's, or "" (none there, the same or older, unreadable).
Function NewerInstalledVersion
  Push $0
  Push $1
  Push $2
  StrCpy $2 ""
  ClearErrors
  GetDLLVersion "$INSTDIR\${EXE}" $0 $1
  ${IfNot} ${Errors}
    IntOp $R8 $0 >> 16
    IntOp $R8 $R8 & 0xFFFF
    IntOp $R9 $0 & 0xFFFF
    StrCpy $2 "$R8.$R9"
    IntOp $R8 $1 >> 16
    IntOp $R8 $R8 & 0xFFFF
    IntOp $R9 $1 & 0xFFFF
    StrCpy $2 "$2.$R8.$R9"
    ${VersionCompare} $2 "${VERSION}" $0
    ${If} $0 != 1
      StrCpy $2 ""
    ${EndIf}
  ${EndIf}
  StrCpy $0 $2
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; A silent install cannot ask: into a folder holding another program's files
; it installs into a "Tikora" folder inside it, and a folder it may not use
; ends the run with ${REFUSED_FOLDER_EXIT} before anything is written.
Function ChooseFolderSilently
  Call FolderRefusal
  Pop $0
  ${If} $0 != ""
    SetErrorLevel ${REFUSED_FOLDER_EXIT}
    Quit
  ${EndIf}
  !insertmacro FullPath $INSTDIR
  !insertmacro StripTrailingSlash $INSTDIR
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    Return
  ${EndIf}
  Call LookIntoFolder
  ${If} $ForeignFile == ""
    Return
  ${EndIf}
  StrCpy $INSTDIR "$INSTDIR\Tikora"
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    Return
  ${EndIf}
  Call LookIntoFolder
  ${If} $ForeignFile != ""
    SetErrorLevel ${REFUSED_FOLDER_EXIT}
    Quit
  ${EndIf}
FunctionEnd

; An older version never silently replaces a newer one: the newer one's data
; may be in a form the older does not read.
Function RefuseDowngradeSilently
  Call NewerInstalledVersion
  Pop $0
  ${If} $0 != ""
    SetErrorLevel ${REFUSED_DOWNGRADE_EXIT}
    Quit
  ${EndIf}
FunctionEnd

; The folder page says why a folder is refused where it says where Tikora
; goes, and "下一步" stays off until another is chosen.
Function .onVerifyInstDir
  ${If} ${Silent}
    Return
  ${EndIf}
  Call FolderRefusal
  Pop $R0
  ${If} $R0 != ""
    SendMessage $mui.DirectoryPage.Text ${WM_SETTEXT} 0 "STR:$R0"
    Abort
  ${EndIf}
  SendMessage $mui.DirectoryPage.Text ${WM_SETTEXT} 0 "STR:${FOLDER_PAGE_TEXT}"
FunctionEnd

Function FolderPageShow
  Call FolderRefusal
  Pop $R0
  ${If} $R0 != ""
    SendMessage $mui.DirectoryPage.Text ${WM_SETTEXT} 0 "STR:$R0"
  ${EndIf}
FunctionEnd

; A folder holding files that are not Tikora's is used only after asking:
; a "Tikora" folder inside it, or the folder itself when none of its files
; has a name Tikora writes (those would be another program's).
Function FolderPageLeave
  !insertmacro FullPath $INSTDIR
  !insertmacro StripTrailingSlash $INSTDIR
  ${IfNot} ${FileExists} "$INSTDIR\${EXE}"
    Call LookIntoFolder
    ${If} $ForeignFile != ""
      MessageBox MB_YESNOCANCEL|MB_ICONQUESTION "文件夹“$INSTDIR”中已有不属于 Tikora 的文件，例如“$ForeignFile”。$\r$\n$\r$\n点击“是”：安装到其中新建的“Tikora”文件夹（推荐）。$\r$\n点击“否”：仍安装到这个文件夹；其中已有的文件不会被改动，卸载时也不会被删除。$\r$\n点击“取消”：重新选择文件夹。" IDYES inside IDNO here
      Abort
    inside:
      StrCpy $1 $INSTDIR
      StrCpy $INSTDIR "$INSTDIR\Tikora"
      ${IfNot} ${FileExists} "$INSTDIR\${EXE}"
        Call LookIntoFolder
        ${If} $ForeignFile != ""
          MessageBox MB_OK|MB_ICONSTOP "文件夹“$INSTDIR”中也已有不属于 Tikora 的文件，例如“$ForeignFile”。请选择其他文件夹。"
          StrCpy $INSTDIR $1
          Abort
        ${EndIf}
      ${EndIf}
      ; The page takes the folder from its field when it is left.
      SendMessage $mui.DirectoryPage.Directory ${WM_SETTEXT} 0 "STR:$INSTDIR"
      Goto chosen
    here:
      ${If} $TikoraFile != ""
        MessageBox MB_OK|MB_ICONSTOP "文件夹“$INSTDIR”中已有名为“$TikoraFile”的文件，它可能属于其他程序，Tikora 不会改写它。$\r$\n$\r$\n请安装到其中新建的“Tikora”文件夹，或选择其他文件夹。"
        Abort
      ${EndIf}
    ${EndIf}
  ${EndIf}
chosen:
  Call NewerInstalledVersion
  Pop $0
  ${If} $0 != ""
    MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "文件夹“$INSTDIR”中已安装了 Tikora $0，比这个安装程序的版本 ${VERSION} 新。$\r$\n$\r$\n安装较旧的版本可能无法读取较新版本保存的数据。$\r$\n$\r$\n仍要用 ${VERSION} 替换 $0 吗？" IDYES older
    Abort
  older:
  ${EndIf}
  Call OptionsFromInstalledCopy
FunctionEnd

Section "-Tikora" SecProgram
  ; The new program's own exit command, so that it also reaches a copy of
  ; an older version that does not know it yet.
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  File "${STAGE}\${EXE}"
  !insertmacro QuitRunningCopy "$PLUGINSDIR\${EXE}" "更新它的文件"

  ; What an earlier install wrote and this one no longer does.
  !insertmacro InstallerDeleteIfWrittenHere "${OLD_README}"
  !if ! /FileExists "${STAGE}\OrbUpdate.exe"
    !insertmacro InstallerDeleteIfWrittenHere "OrbUpdate.exe"
  !endif

  ; Only the program's files: the user's data beside them is never in the
  ; package, so nothing of it is replaced. The folder was chosen so that no
  ; file of these names is another program's.
  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "${STAGE}\${EXE}"
  !if /FileExists "${STAGE}\OrbUpdate.exe"
    File "${STAGE}\OrbUpdate.exe"
  !endif
  File "${STAGE}\Orbstatistics.exe"
  File "${STAGE}\${README}"
  File "${STAGE}\${GUIDE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  Call WriteFileList

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tikora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  !ifdef WEBSITE
    ; The program's own website link ("官方网站").
    !define WEBSITE_LINK "${WEBSITE}/goto.php?ver=${VERSION}&action=officialweb"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${WEBSITE_LINK}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "${WEBSITE_LINK}"
  !else
    ; An upgrade by a build without a website takes away the earlier links.
    DeleteRegValue HKCU "${UNINSTALL_KEY}" "URLInfoAbout"
    DeleteRegValue HKCU "${UNINSTALL_KEY}" "HelpLink"
  !endif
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
  Call FolderFromCommandLine
  ; Pages do not run in a silent install, so the folder is known here.
  ${If} ${Silent}
    Call ChooseFolderSilently
    Call RefuseDowngradeSilently
  ${EndIf}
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

!macro DeleteFromFolder name
  !if "${name}" == "bak"
    RMDir /r "$INSTDIR\${name}"
  !else if "${name}" == "crash"
    RMDir /r "$INSTDIR\${name}"
  !else if "${name}" == "Orbstatistics.attachments"
    RMDir /r "$INSTDIR\${name}"
  !else
    Delete "$INSTDIR\${name}"
  !endif
!macroend

Section "Uninstall"
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    !insertmacro QuitRunningCopy "$INSTDIR\${EXE}" "卸载"
  ${EndIf}

  ; Only what an install wrote here (its list goes last): a file of one of
  ; these names that was here before is another program's.
  !insertmacro UninstallerDeleteIfWrittenHere "${OLD_README}"
  !insertmacro ForEachProgramFile UninstallerDeleteIfWrittenHere
  ; What the updater wrote about its work, not the user's data.
  !insertmacro ForEachUpdaterFile DeleteFromFolder
  !insertmacro ForEachReportFile DeleteFromFolder
  ; The updater's downloads and backups, kept for a resumed download and
  ; of no use once Tikora is gone (a portable copy downloads again).
  RMDir /r "$TEMP\${UPDATE_FOLDER}"
  Delete "${START_MENU_LINK}"
  Delete "${DESKTOP_LINK}"
  !insertmacro RunValueNamesThisCopy $3
  ${If} $3 == 1
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
  ${If} $DeleteData == ${BST_CHECKED}
    !insertmacro ForEachDataFile DeleteFromFolder
  ${EndIf}
  ; Only when nothing else is left in it.
  RMDir "$INSTDIR"

  ; The entry goes last: an uninstall cut short stays listed to be run
  ; again, and whoever waits for the entry to go waits for all of the above.
  ; Another install of Tikora may have registered itself since.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
