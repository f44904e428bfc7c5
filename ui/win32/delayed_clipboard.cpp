#include "delayed_clipboard.h"

#include <algorithm>
#include <stdexcept>

void TDelayedClipboard::SetText(HWND owner, std::string_view text) {
    bool opened = false;
    for (int attempt = 0; attempt != 20 && !opened; ++attempt) {
        opened = OpenClipboard(owner) != FALSE;
        if (!opened) {
            Sleep(10); // another program holds it for a moment
        }
    }
    if (!opened) {
        throw std::runtime_error("Unable to open the clipboard");
    }
    struct TCloser {
        ~TCloser() { CloseClipboard(); }
    } closer;
    EmptyClipboard(); // the clipboard's last promise, if ours, is dropped (WM_DESTROYCLIPBOARD)
    if (text.size() < PromisedFrom) {
        if (!Put(text)) {
            throw std::runtime_error("Unable to put the program on the clipboard");
        }
        return;
    }
    promised_.assign(text);
    SetClipboardData(CF_TEXT, nullptr); // no handle to give back for a promise
    if (!IsClipboardFormatAvailable(CF_TEXT)) {
        promised_.clear();
        throw std::runtime_error("Unable to put the program on the clipboard");
    }
}

bool TDelayedClipboard::HandleMessage(HWND owner, UINT message, WPARAM wParam) {
    switch (message) {
    case WM_RENDERFORMAT:
        // A program asks for the text promised (the clipboard is open for it).
        if (wParam == CF_TEXT) {
            Put(promised_);
        }
        return true;
    case WM_RENDERALLFORMATS:
        // The window goes while the clipboard holds its promise: the text is handed over now.
        if (OpenClipboard(owner)) {
            if (GetClipboardOwner() == owner) {
                Put(promised_);
            }
            CloseClipboard();
        }
        return true;
    case WM_DESTROYCLIPBOARD:
        std::string().swap(promised_);
        return true;
    default:
        return false;
    }
}

bool TDelayedClipboard::Put(std::string_view text) {
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory) {
        return false;
    }
    auto* bytes = static_cast<char*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), bytes);
    bytes[text.size()] = '\0';
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_TEXT, memory)) {
        GlobalFree(memory);
        return false;
    }
    return true;
}
