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

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view manifest(reinterpret_cast<const char*>(data), size);
    try {
        for (const std::string& program : CampaignProgramsFromManifest(manifest, "campaign/manifest.tsv")) {
            Require(!program.empty() && program != "." && program != ".." &&
                    program.find_first_of("/\\:") == std::string::npos);
        }
    } catch (const TUserError&) {
    }

    ForEachManifestRow(manifest, [](const TManifestRow& row, size_t line) {
        Require(line >= 2);
        size_t rows = 0;
        ForEachManifestRow(ManifestHeader() + row.Line(), [&](const TManifestRow& again, size_t) {
            Require(again == row);
            ++rows;
        });
        Require(rows == 1);
        if (const std::optional<TCampaignFile> file = ParseCampaignFileName(row.File)) {
            Require(file->Name() == row.File);
        }
    });
    return 0;
}
