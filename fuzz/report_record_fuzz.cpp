// A JSON report of any bytes, as --baseline, compare and merge read it: reading it must never crash (nesting,
// escapes, numbers and texts of any shape), and a report that reads is written the same way again once it has
// been read back from its own writing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "errors.h"
#include "report_record.h"

namespace {

std::string Written(const TReportRecord& record) {
    std::string text;
    WriteJsonRecord(record, [&](std::string_view bytes) { text += bytes; });
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view report(reinterpret_cast<const char*>(data), size);
    TReportRecord record;
    try {
        record = ParseJsonRecord(report, "report.json");
    } catch (const TUserError&) {
        return 0;
    }
    const std::string first = Written(record);
    const std::string second = Written(ParseJsonRecord(first, "written.json"));
    if (Written(ParseJsonRecord(second, "again.json")) != second) {
        std::abort();
    }
    return 0;
}
