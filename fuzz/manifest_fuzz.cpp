// A campaign manifest of any bytes: reading it must never crash, and every program it yields must be a file
// of the campaign folder itself, never a path that leads out of it. Every row read, written back, reads back
// the same, and a file it names that reads as a campaign's file is named exactly as a campaign names it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "campaign.h"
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

    ForEachManifestRow(manifest, [](const TManifestRow& row, size_t) {
        size_t same = 0;
        ForEachManifestRow(ManifestHeader() + row.Line(),
                           [&](const TManifestRow& again, size_t) { same += again == row ? 1 : 0; });
        const std::optional<TCampaignFile> file = ParseCampaignFileName(row.File);
        if (same != 1 || (file && file->Name() != row.File)) {
            std::abort();
        }
    });
    return 0;
}
