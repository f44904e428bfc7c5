// A settings file of any bytes, read as the window reads it and written back as it saves: nothing may crash,
// a save of what was read must be a fixed point (saving again changes no byte), and what the save wrote must
// read back as what was saved wherever a value can stand in the file as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings_store.h"

namespace {

// A text value that the file keeps exactly: printable ASCII, no blanks or quotes at its ends, and short
// enough not to be cut when it is read.
bool KeptExactly(const std::string& value) {
    if (value.empty() || value.size() >= 2047) {
        return value.empty();
    }
    for (const char c : value) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    const auto edge = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; };
    return !edge(value.front()) && !edge(value.back());
}

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TGeneratorSettings settings = DesignedSettings();
    ApplyStoredValues(settings, StoredValuesFromBytes(bytes));

    const std::string saved = SettingsFileBytesWith(bytes, settings);
    Require(SettingsFileBytesWith(saved, settings) == saved);

    TGeneratorSettings reread = DesignedSettings();
    ApplyStoredValues(reread, StoredValuesFromBytes(saved));
    for (const auto& key : SettingsKeys) {
        const std::string before = ValueText(settings, key);
        if (key.Form == TSettingsKeyForm::Flag || KeptExactly(before)) {
            Require(ValueText(reread, key) == before);
        }
    }
    return 0;
}
