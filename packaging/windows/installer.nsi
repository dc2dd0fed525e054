; The per-user Windows installer: no administrator rights, a Start menu entry, and an uninstaller
; that leaves the pilot's documents (in the local application data folder) where they are.
; makensis gets PRODUCT, IDENTIFIER, VERSION (VERSION_NUMBERS: its X.Y.Z), EXE, ICON and OUTFILE
; from the build.
; The program's updater runs it with /S /UPDATE as the program ends: it then waits until the old
; program's file can be replaced, and starts the new version when it is in place.
; 64-bit, like the program: wine64 runs it, and so does every Windows the program runs on.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION_NUMBERS}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "The ${PRODUCT} developers"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${IDENTIFIER}"

!include "FileFunc.nsh"
Var Updating

Function .onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/UPDATE" $R1
  IfErrors +2 0
  StrCpy $Updating 1
FunctionEnd

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetOutPath "$INSTDIR"
  ; The program that started an update ends at once, but not before the installer looks: up to
  ; 20 s for its file to come free; after that, File says what holds it.
  StrCmp $Updating 1 0 install
  StrCpy $R2 0
  wait:
    ClearErrors
    Delete "$INSTDIR\quilmora.exe"
    IfErrors 0 install
    IntOp $R2 $R2 + 1
    IntCmp $R2 100 install
    Sleep 200
    Goto wait
  install:
  File "/oname=quilmora.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\quilmora.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quilmora.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  StrCmp $Updating 1 0 +2
  Exec '"$INSTDIR\quilmora.exe"'
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\quilmora.exe"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
