#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The bytes of a golden file in tests/data/.
inline std::string ReadGolden(const std::string& name) {
    std::ifstream in(std::string(CG_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A JSON or JUnit report of comparison-gen with each time taken shown as "S" ("seconds": S, time="S"): a
// program's or a block's time is wall time, never the same twice.
inline std::string WithoutTimes(std::string report) {
    for (const std::string field : {"\"seconds\": ", " time=\""}) {
        for (size_t at = report.find(field); at != std::string::npos; at = report.find(field, at + 1)) {
            const size_t end = report.find_first_not_of("0123456789.", at + field.size());
            report.replace(at + field.size(), end - at - field.size(), "S");
        }
    }
    return report;
}
