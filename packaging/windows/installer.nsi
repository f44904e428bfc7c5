; The Windows installer (NSIS 3, makensis): the files that the archive holds, installed for the current user
; under %LOCALAPPDATA%\Programs without administrator rights, or for all users under %ProgramFiles% when run
; as administrator; a Start menu shortcut to the window; an uninstaller listed in the system's apps with the
; version and publisher; optionally comparison-gen.exe on the PATH. packaging/windows/make-installer.sh
; builds it from a windows build tree.
;
; Defines: VERSION (1.0.0), FILES (the folder the archive's files were installed into), FILE_LIST (an
; include that deletes those files again, for the uninstaller, the programs left out), PROGRAM_LIST (an
; include that defines PROGRAMS, the installed programs as quoted paths, and the macro DeletePrograms),
; HELPER (setup_helper.exe), OUTFILE, ICON.
;
; What NSIS cannot do, setup_helper.exe does (extracted into the temporary plug-ins folder, never installed):
; the PATH, which is read and written whole whatever its length (NSIS strings stop at 1,024 characters), and
; the check that no installed program runs.
;
; Command line (also for silent installs, /S):
;   /CurrentUser  install for the current user, also when run as administrator
;   /AllUsers     install for all users (needs administrator rights)
;   /AddToPath    put the installation folder on the PATH (the user's, or the system's for all users)
;   /D=FOLDER     install into FOLDER (last on the command line, as NSIS wants it)
; Uninstaller: /S silent; /RemoveSettings also removes the user's settings (%APPDATA%\Comparison_Generator).
; "Uninstall.exe /S" returns at once (NSIS runs the uninstaller from a copy of itself);
; "Uninstall.exe /S _?=FOLDER" (the list of apps' QuietUninstallString) waits and gives the exit status.
;
; Exit status, of the installer and of the uninstaller:
;   0    done
;   1    cancelled by the user
;   2    nothing changed: a program of the installation runs (silent), or the user chose Cancel when asked
;        to close it
;   3    done, but the PATH was left as it was: it could not be read whole or changed (the reason is in
;        install.log in the installation folder, or in %TEMP%\Comparison_Generator-uninstall.log)
;   740  /AllUsers without administrator rights: nothing changed

!ifndef VERSION | FILES | FILE_LIST | PROGRAM_LIST | HELPER | OUTFILE | ICON
  !error "makensis -DVERSION=... -DFILES=... -DFILE_LIST=... -DPROGRAM_LIST=... -DHELPER=... -DOUTFILE=... -DICON=... installer.nsi"
!endif

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define APP_NAME "Comparison Generator"
!define APP_KEY "Comparison_Generator"
!define PUBLISHER "Comparison_Generator developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_KEY}"
!define UNINSTALL_LOG "$TEMP\${APP_KEY}-uninstall.log"
!include "${PROGRAM_LIST}"

Name "${APP_NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP_KEY}"
BrandingText "${APP_NAME} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP_NAME}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${APP_NAME} ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The Comparison_Generator developers, MIT License"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Comparison_Generator.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${APP_NAME}"

!insertmacro MUI_PAGE_LICENSE "${FILES}\LICENSE"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var AllUsers ; 1: installed for all users (HKLM, %ProgramFiles%, the common Start menu)

; ---- The helper ----

; setup_helper.exe into the plug-ins folder, and $R9 set to its option for a silent run.
!macro ExtractHelper
  InitPluginsDir
  File "/oname=$PLUGINSDIR\setup_helper.exe" "${HELPER}"
  StrCpy $R9 ""
  ${If} ${Silent}
    StrCpy $R9 "--quiet"
  ${EndIf}
!macroend

; Nothing is written or removed while an installed program runs: in a silent run the setup ends at once,
; otherwise the helper asks the user to close it (Retry) or to leave everything as it is (Cancel).
!macro StopWhileProgramsRun WHAT
  ClearErrors
  ExecWait '"$PLUGINSDIR\setup_helper.exe" running ${WHAT} $R9 ${PROGRAMS}' $R8
  ${If} ${Errors}
  ${OrIf} $R8 != 0
    SetErrorLevel 2
    Abort "Comparison Generator is running: nothing was changed."
  ${EndIf}
!macroend

; "user" or "system": the PATH of the installation's mode, into $R7.
!macro PathScope
  ${If} $AllUsers == 1
    StrCpy $R7 system
  ${Else}
    StrCpy $R7 user
  ${EndIf}
!macroend

; ---- Install mode ----

; Administrator rights give an installation for all users, unless /CurrentUser asks otherwise.
!macro ChooseInstallMode
  ${GetParameters} $R0
  UserInfo::GetAccountType
  Pop $R1
  StrCpy $AllUsers 0
  ${If} $R1 == "Admin"
    StrCpy $AllUsers 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R2
  ${IfNot} ${Errors}
    StrCpy $AllUsers 0
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R2
  ${IfNot} ${Errors}
    ${If} $R1 != "Admin"
      MessageBox MB_ICONSTOP "Installing for all users needs administrator rights." /SD IDOK
      SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
!macroend


; ---- Installation ----

Section "${APP_NAME}" SectionProgram
  SectionIn RO
  !insertmacro ExtractHelper
  !insertmacro StopWhileProgramsRun install
  SetOutPath "$INSTDIR"
  File /r "${FILES}\*.*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\Comparison_Generator.exe" "" \
    "$INSTDIR\Comparison_Generator.exe" 0 SW_SHOWNORMAL "" "Write test programs for BASIC compilers' comparisons"

  ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
  ${If} $AllUsers == 1
    StrCpy $R4 HKLM
  ${Else}
    StrCpy $R4 HKCU
  ${EndIf}
  Call WriteUninstallEntry
SectionEnd

; The folder at the end of the PATH, once; the entry added recorded in the installation's entry for the
; uninstaller. A PATH that cannot be read whole or changed is left as it was (install.log says why).
Section /o "Put comparison-gen.exe on the PATH" SectionPath
  !insertmacro PathScope
  ClearErrors
  ExecWait '"$PLUGINSDIR\setup_helper.exe" path-add $R7 $R9 "$INSTDIR" "${UNINSTALL_KEY}" "$INSTDIR\install.log"' $R8
  ${If} ${Errors}
  ${OrIf} $R8 != 0
    SetErrorLevel 3
  ${EndIf}
SectionEnd

; The entry in the system's list of apps, under HKLM or HKCU ($R4); $R0 is the size in KB.
Function WriteUninstallEntry
  ${If} $R4 == HKLM
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Comparison_Generator.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $R0
  ${Else}
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Comparison_Generator.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $R0
  ${EndIf}
FunctionEnd

Function .onInit
  ; A folder from /D stays; otherwise the mode's own, or where an earlier installation went.
  StrCpy $R5 0
  ${If} $INSTDIR == "$LOCALAPPDATA\Programs\${APP_KEY}"
  ${OrIf} $INSTDIR == ""
    StrCpy $R5 1
  ${EndIf}
  !insertmacro ChooseInstallMode
  ${If} $R5 == 1
    ${If} $AllUsers == 1
      StrCpy $INSTDIR "$PROGRAMFILES64\${APP_KEY}"
      ReadRegStr $R3 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${APP_KEY}"
      ReadRegStr $R3 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $R3 != ""
      StrCpy $INSTDIR $R3
    ${EndIf}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/AddToPath" $R2
  ${IfNot} ${Errors}
    SectionSetFlags ${SectionPath} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

; ---- Uninstallation ----


Section "un.${APP_NAME}" SectionUnProgram
  SectionIn RO
  !insertmacro ExtractHelper
  !insertmacro StopWhileProgramsRun uninstall
  ; The programs first: one that cannot be removed (started a moment ago) stops the uninstallation before
  ; anything else goes, and the entry stays to uninstall from.
  ClearErrors
  !insertmacro DeletePrograms
  ${If} ${Errors}
    SetErrorLevel 2
    Abort "A program of Comparison Generator cannot be removed (it runs): the rest was left installed."
  ${EndIf}
  ; The other files the installation put there, then the folder if nothing else is left in it.
  !include "${FILE_LIST}"
  Delete "$INSTDIR\install.log"
  ${If} $EXEDIR == $INSTDIR
    ; Run in place (_?=), so that whoever started it gets its exit status, this uninstaller cannot remove
    ; its own file: the helper does, with the folder, once the uninstaller has ended.
    Exec '"$PLUGINSDIR\setup_helper.exe" remove-after-exit "$INSTDIR\Uninstall.exe"'
  ${Else}
    Delete "$INSTDIR\Uninstall.exe"
  ${EndIf}
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP_NAME}.lnk"

  ; Exactly the entry the installation added, if any.
  !insertmacro PathScope
  ClearErrors
  ExecWait '"$PLUGINSDIR\setup_helper.exe" path-remove $R7 $R9 "$INSTDIR" "${UNINSTALL_KEY}" "${UNINSTALL_LOG}"' $R8
  ${If} ${Errors}
  ${OrIf} $R8 != 0
    SetErrorLevel 3
  ${EndIf}

  ${If} $AllUsers == 1
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd

; The settings are the user's: kept unless asked for. (For an installation for all users, those of the user
; who uninstalls.)
Section /o "un.Remove my settings (%APPDATA%\Comparison_Generator)" SectionUnSettings
  SetShellVarContext current
  Delete "$APPDATA\${APP_KEY}\Comparison_Gen.ini"
  RMDir "$APPDATA\${APP_KEY}"
SectionEnd

; The mode of the installation: all users when its entry is in HKLM.
Function un.onInit
  ${GetParameters} $R0
  StrCpy $AllUsers 0
  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R1 == $INSTDIR
    StrCpy $AllUsers 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/RemoveSettings" $R2
  ${IfNot} ${Errors}
    SectionSetFlags ${SectionUnSettings} ${SF_SELECTED}
  ${EndIf}
FunctionEnd
