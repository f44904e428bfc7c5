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
