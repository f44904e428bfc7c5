// Writes the clipboard's CF_TEXT bytes to standard output, exactly as they are (binary mode: no CR added),
// for the end-to-end test. Another Wine program sees the clipboard as Windows programs do; X's view of it
// has lone LF line ends. Exit status 1 when the clipboard holds no text.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>

int main() {
    _setmode(_fileno(stdout), _O_BINARY);
    if (!OpenClipboard(nullptr)) {
        std::fputs("clipboard_dump: cannot open the clipboard\n", stderr);
        return 1;
    }
    int status = 1;
    if (const HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const auto* text = static_cast<const char*>(GlobalLock(data))) {
            const size_t size = strnlen(text, GlobalSize(data));
            status = std::fwrite(text, 1, size, stdout) == size && std::fflush(stdout) == 0 ? 0 : 1;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return status;
}
