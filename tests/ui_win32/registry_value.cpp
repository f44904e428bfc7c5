// A registry value's exact bytes, for the installer's tests: Wine's reg command quotes and cuts what it is
// given and shows, this does neither.
// Usage: registry_value get HKCU|HKLM KEY NAME          prints the type (REG_SZ, REG_EXPAND_SZ, or the
//                                                        number), a line end, then the text as UTF-8 (its
//                                                        ending NUL left out); exit status 1 when missing
//        registry_value set HKCU|HKLM KEY NAME TYPE FILE  sets it to FILE's UTF-8 text (and a NUL) as
//                                                        REG_SZ or REG_EXPAND_SZ, or FILE's bytes as
//                                                        REG_BINARY
//        registry_value delete HKCU|HKLM KEY NAME       removes it (exit status 0 also when missing)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<size_t>(MultiByteToWideChar(
        CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    std::string text(wide.size() * 3, '\0');
    text.resize(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                                        static_cast<int>(wide.size()), text.data(),
                                                        static_cast<int>(text.size()), nullptr, nullptr)));
    return text;
}

int Usage() {
    std::fputs("usage: registry_value get|set|delete HKCU|HKLM KEY NAME [TYPE FILE]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        return Usage();
    }
    const std::string verb = argv[1];
    const std::string rootName = argv[2];
    const HKEY root = rootName == "HKLM" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::wstring key = Wide(argv[3]);
    const std::wstring name = Wide(argv[4]);
    HKEY opened = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &opened,
                        nullptr) != ERROR_SUCCESS) {
        std::fputs("registry_value: the key cannot be opened\n", stderr);
        return 2;
    }
    if (verb == "get" && argc == 5) {
        _setmode(_fileno(stdout), _O_BINARY); // the text as it is, no line end added to it
        DWORD size = 0;
        DWORD type = 0;
        if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
            return 1;
        }
        std::vector<BYTE> bytes(size + 2u);
        RegQueryValueExW(opened, name.c_str(), nullptr, &type, bytes.data(), &size);
        std::string shown = type == REG_SZ          ? "REG_SZ"
                            : type == REG_EXPAND_SZ ? "REG_EXPAND_SZ"
                                                    : std::to_string(type);
        std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), size / sizeof(wchar_t));
        if (!text.empty() && text.back() == L'\0') {
            text.pop_back();
        }
        shown += "\n" + Utf8(text);
        std::fwrite(shown.data(), 1, shown.size(), stdout);
        return 0;
    }
    if (verb == "set" && argc == 7) {
        const std::string type = argv[5];
        std::ifstream file(argv[6], std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (type == "REG_BINARY") {
            return RegSetValueExW(opened, name.c_str(), 0, REG_BINARY,
                                  reinterpret_cast<const BYTE*>(content.data()),
                                  static_cast<DWORD>(content.size())) == ERROR_SUCCESS
                       ? 0
                       : 2;
        }
        const std::wstring text = Wide(content) + L'\0';
        return RegSetValueExW(opened, name.c_str(), 0, type == "REG_SZ" ? REG_SZ : REG_EXPAND_SZ,
                              reinterpret_cast<const BYTE*>(text.data()),
                              static_cast<DWORD>(text.size() * sizeof(wchar_t))) == ERROR_SUCCESS
                   ? 0
                   : 2;
    }
    if (verb == "delete" && argc == 5) {
        const LSTATUS status = RegDeleteValueW(opened, name.c_str());
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? 0 : 2;
    }
    return Usage();
}
