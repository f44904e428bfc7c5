// What the places layer does the same way on every platform.
#include "platform_places.h"

namespace {

// Where the file name of `path` starts.
size_t NameStart(std::string_view path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

// Where the extension of `path`'s file name starts: its last dot, or the end when it has none (or only a dot
// that starts the name).
size_t ExtensionStart(std::string_view path) {
    const size_t dot = path.rfind('.');
    return dot == std::string_view::npos || dot <= NameStart(path) ? path.size() : dot;
}

} // namespace

std::string FileNameOf(std::string_view path) {
    return std::string(path.substr(NameStart(path)));
}

std::string ExtensionOf(std::string_view path) {
    return std::string(path.substr(ExtensionStart(path)));
}

std::string WithoutExtension(std::string_view path) {
    return std::string(path.substr(0, ExtensionStart(path)));
}

std::string FileStemOf(std::string_view path) {
    const size_t start = NameStart(path);
    return std::string(path.substr(start, ExtensionStart(path) - start));
}
