// A campaign manifest of any bytes: reading it must never crash, and every program it yields must be a file
// of the campaign folder itself, never a path that leads out of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check_files.h"
#include "errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view manifest(reinterpret_cast<const char*>(data), size);
    try {
        for (const std::string& program : CampaignProgramsFromManifest(manifest, "campaign/manifest.tsv")) {
            if (program.empty() || program == "." || program == ".." ||
                program.find_first_of("/\\:") != std::string::npos) {
                std::abort();
            }
        }
    } catch (const TUserError&) {
    }
    return 0;
}
