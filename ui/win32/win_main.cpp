// The program entry on Windows: the common controls, the main window, the message loop until the window
// has closed. --help (or /?) and --version print and end the program before any window: to the standard
// output when it goes somewhere (a pipe, a file), else to the console the program was started from, else
// in a message box.
#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <string>

#include "cg_version.h"
#include "platform_places.h"
#include "unit_main.h"
#include "win32_text.h"

namespace {

constexpr const char* Usage =
    "Usage: Comparison_Generator.exe [--help] [--version]\r\n"
    "\r\n"
    "Opens the window that writes self-checking test programs for the comparison operators of the Vesmar\r\n"
    "and Halvern BASIC compilers. Generate puts the program on the clipboard; the settings are kept in\r\n"
    "Comparison_Gen.ini beside the program (or in %APPDATA%\\Comparison_Generator where its folder takes "
    "no\r\n"
    "new file).\r\n"
    "\r\n"
    "comparison-gen.exe writes the same programs without a window (comparison-gen.exe --help).\r\n";

// A GUI program has no console of its own: the text goes where the user can see it.
void Say(const std::string& text) {
    DWORD written = 0;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) {
        WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (out != INVALID_HANDLE_VALUE) {
            WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            CloseHandle(out);
            return;
        }
    }
    MessageBoxW(nullptr, WideFromMessage(text).c_str(), L"Comparison_generator", MB_OK | MB_ICONINFORMATION);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    for (const std::string& argument : CommandLineArguments(0, nullptr)) {
        if (argument == "--help" || argument == "-h" || argument == "/?") {
            Say(Usage);
            return 0;
        }
        if (argument == "--version") {
            Say("Comparison_Generator " CG_VERSION_TEXT "\r\n");
            return 0;
        }
    }
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&controls);
    try {
        TForm1 form1;
        form1.Show(showCommand);
        return form1.Run();
    } catch (const std::exception& error) {
        // Only the window's making can fail here; every handler has its own guard.
        MessageBoxW(nullptr, WideFromMessage(error.what()).c_str(), L"Comparison_generator",
                    MB_OK | MB_ICONERROR);
        return 1;
    }
}
