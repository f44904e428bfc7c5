// The program entry on Windows: the common controls, the main window, the message loop until the window
// has closed.
#include <windows.h>
#include <commctrl.h>

#include <exception>

#include "unit_main.h"
#include "win32_text.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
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
