#pragma once

// The clipboard's text as the window hands it over. CF_TEXT takes 8-bit text: the bytes go as they are,
// CR LF line ends included. Handing text to the clipboard copies it in one piece (under Wine through its
// server: a quarter of a second for a 13 MB program), so a long text is only promised (delayed rendering)
// and handed over when a program asks for it (WM_RENDERFORMAT), or when the window goes
// (WM_RENDERALLFORMATS). The owner window passes its clipboard messages to HandleMessage.

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

class TDelayedClipboard {
public:
    // Texts from this length on are promised rather than copied at once.
    static constexpr size_t PromisedFrom = 512 * 1024;

    // Empties the clipboard and puts `text` on it as CF_TEXT, owned by `owner`. Throws std::runtime_error
    // with "Unable to open the clipboard" when another program holds it for longer than a moment, and with
    // "Unable to put the program on the clipboard" when the text cannot go there.
    void SetText(HWND owner, std::string_view text);

    // Handles the owner's clipboard messages (WM_RENDERFORMAT, WM_RENDERALLFORMATS, WM_DESTROYCLIPBOARD).
    // True when the message is one of them: the window procedure then returns 0.
    bool HandleMessage(HWND owner, UINT message, WPARAM wParam);

private:
    // Into the clipboard, which the caller has opened. False when it cannot.
    static bool Put(std::string_view text);

    std::string promised_; // the text the clipboard was promised
};
