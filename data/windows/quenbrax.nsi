; The Windows installer of Quenbrax (NSIS 3, Unicode, 64-bit), built by scripts/windows:
;   makensis -DVERSION=0.3.0 -DSTAGE=DIR -DICON=quenbrax.ico -DOUTFILE=setup.exe quenbrax.nsi
; STAGE holds the files installed: the two programs, Qt's Slovene catalog with qt.conf, the README
; and the licences. The installer puts them into Program Files\Quenbrax, adds a Start menu
; entry, "Open with Quenbrax" on .xlsx workbooks and the uninstaller, which Apps & features
; lists. /S installs (and uninstalls) without a window.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"

!define APP "Quenbrax"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
!define VERB_KEY "Software\Classes\SystemFileAssociations\.xlsx\shell\${APP}"
!define APPLICATION_KEY "Software\Classes\Applications\quenbrax.exe"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
RequestExecutionLevel admin
BrandingText "${APP} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${APP} ${VERSION} setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 Quenbrax"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Slovenian"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${APP} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Quenbrax"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  ; The files, named one by one, as the uninstaller removes them.
  File "${STAGE}\quenbrax.exe"
  File "${STAGE}\quenbrax-convert.exe"
  File "${STAGE}\qt.conf"
  File "${STAGE}\qt_sl.qm"
  File "${STAGE}\README.txt"
  File "${STAGE}\COPYRIGHT.txt"
  SetOutPath "$INSTDIR\licenses"
  File "${STAGE}\licenses\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\quenbrax.exe" "" "$INSTDIR\quenbrax.exe" 0

  ; "Open with Quenbrax" on a workbook's menu, beside whatever program opens .xlsx files, and
  ; Quenbrax among the programs offered by "Open with".
  WriteRegStr HKLM "${VERB_KEY}" "" "Open with ${APP}"
  WriteRegStr HKLM "${VERB_KEY}" "Icon" "$INSTDIR\quenbrax.exe,0"
  WriteRegStr HKLM "${VERB_KEY}\command" "" '"$INSTDIR\quenbrax.exe" "%1"'
  WriteRegStr HKLM "${APPLICATION_KEY}" "FriendlyAppName" "${APP}"
  WriteRegStr HKLM "${APPLICATION_KEY}\SupportedTypes" ".xlsx" ""
  WriteRegStr HKLM "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\quenbrax.exe" "%1"'

  ; Apps & features.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quenbrax.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$INSTDIR\quenbrax.exe"
  Delete "$INSTDIR\quenbrax-convert.exe"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\qt_sl.qm"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\COPYRIGHT.txt"
  Delete "$INSTDIR\licenses\*.txt"
  RMDir "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKLM "${VERB_KEY}"
  ; The verb's parent keys go too when nothing else is in them (no value, no other key).
  System::Call 'shlwapi::SHDeleteEmptyKeyW(p 0x80000002, w "Software\Classes\SystemFileAssociations\.xlsx\shell") i'
  System::Call 'shlwapi::SHDeleteEmptyKeyW(p 0x80000002, w "Software\Classes\SystemFileAssociations\.xlsx") i'
  DeleteRegKey HKLM "${APPLICATION_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The desktop program's remembered choice (QSettings) of the user who removes it.
  DeleteRegKey HKCU "Software\${APP}"
SectionEnd
