; The Windows installer of Nerix, built on Linux with makensis (see tools/dist/make-dist).
; Installs for the current user without administrator rights into the user's local programs
; folder and registers the component for that user. /ALLUSERS (from an administrator prompt)
; installs into Program Files and registers the component for every user.
; /REMOVESETTINGS given to the uninstaller also removes the user's settings.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!ifndef VERSION
  !error "VERSION is given by make-dist"
!endif
!ifndef STAGE
  !error "STAGE is given by make-dist"
!endif
!ifndef OUTFILE
  !error "OUTFILE is given by make-dist"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Nerix"
!define SETTINGS_KEY "Software\Local AppWizard-Generated Applications\Nerix7.0 統合ツール"
!define COMPONENT_KEY "Software\Nerix"

Name "Nerix ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Nerix"
BrandingText "Nerix ${VERSION}"

Var AllUsers

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Nerix.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "Nerix"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "Nerix セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "LegalCopyright" "Nerix Project"

Function .onInit
  StrCpy $AllUsers 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_ICONSTOP "すべてのユーザー用のインストールには管理者の権限が必要です。$\r$\n管理者として実行してください。" /SD IDOK
      Abort
    ${EndIf}
    StrCpy $AllUsers 1
    SetShellVarContext all
    StrCpy $INSTDIR "$PROGRAMFILES64\Nerix"
  ${EndIf}
FunctionEnd

Section "Nerix" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\Nerix.exe"
  File "${STAGE}\NerixList.exe"
  File "${STAGE}\Nerix.ocx"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  SetOutPath "$INSTDIR\samples"
  File "${STAGE}\samples\*.nxl"
  SetOutPath "$INSTDIR\help"
  File "${STAGE}\help\*.*"
  SetOutPath "$INSTDIR"

  ; The component: for this user, or for every user.
  ${If} $AllUsers == 1
    ExecWait '"$SYSDIR\regsvr32.exe" /s "$INSTDIR\Nerix.ocx"' $0
  ${Else}
    ExecWait '"$SYSDIR\regsvr32.exe" /s /n /i:user "$INSTDIR\Nerix.ocx"' $0
  ${EndIf}
  ${If} $0 != 0
    DetailPrint "コンポーネントを登録できませんでした ($0)"
    SetErrorLevel 2
  ${EndIf}

  CreateDirectory "$SMPROGRAMS\Nerix"
  CreateShortCut "$SMPROGRAMS\Nerix\Nerix 統合ツール.lnk" "$INSTDIR\Nerix.exe"
  CreateShortCut "$SMPROGRAMS\Nerix\Nerix リストツール.lnk" "$INSTDIR\NerixList.exe"
  CreateShortCut "$SMPROGRAMS\Nerix\Nerix ヘルプ.lnk" "$INSTDIR\help\index.html"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
  IntFmt $2 "0x%08X" $2
  ${If} $AllUsers == 1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Nerix ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Nerix Project"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Nerix.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /ALLUSERS'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /ALLUSERS /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $2
  ${Else}
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Nerix ${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Nerix Project"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Nerix.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $2
  ${EndIf}
SectionEnd

Function un.onInit
  StrCpy $AllUsers 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLUSERS" $1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
    SetShellVarContext all
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ${If} $AllUsers == 1
    ExecWait '"$SYSDIR\regsvr32.exe" /s /u "$INSTDIR\Nerix.ocx"'
  ${Else}
    ExecWait '"$SYSDIR\regsvr32.exe" /s /u /n /i:user "$INSTDIR\Nerix.ocx"'
  ${EndIf}
  Delete "$INSTDIR\Nerix.exe"
  Delete "$INSTDIR\NerixList.exe"
  Delete "$INSTDIR\Nerix.ocx"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\samples\*.nxl"
  RMDir "$INSTDIR\samples"
  Delete "$INSTDIR\help\*.*"
  RMDir "$INSTDIR\help"
  Delete "$SMPROGRAMS\Nerix\Nerix 統合ツール.lnk"
  Delete "$SMPROGRAMS\Nerix\Nerix リストツール.lnk"
  Delete "$SMPROGRAMS\Nerix\Nerix ヘルプ.lnk"
  RMDir "$SMPROGRAMS\Nerix"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} $AllUsers == 1
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}

  ; The user's lists stay where the user put them; the settings go only when asked.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    StrCpy $1 1
  ${Else}
    StrCpy $1 0
    MessageBox MB_YESNO|MB_ICONQUESTION "Nerix の設定 (最近使ったファイルの一覧、覚えている MAC アドレス) も削除しますか?" /SD IDNO IDNO keep
    StrCpy $1 1
    keep:
  ${EndIf}
  ${If} $1 == 1
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey HKCU "${COMPONENT_KEY}"
  ${EndIf}
SectionEnd
