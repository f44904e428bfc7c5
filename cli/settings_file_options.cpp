#include "settings_file_options.h"

#include "errors.h"
#include "output_file.h"
#include "platform_errors.h"
#include "platform_files.h"
#include "platform_places.h"
#include "settings_store.h"

namespace {

[[noreturn]] void FailToRead(const std::string& path, const std::string& reason) {
    throw TUserError("Unable to read " + path + (reason.empty() ? "" : ": " + reason));
}

} // namespace

TGeneratorSettings LoadSettingsFileAsWindow(const std::string& path) {
    // Only a regular file is opened: opening a FIFO to read it waits for a writer.
    if (PathKind(path) != TPathKind::File) {
        FailToRead(path, ReadFailureReason(path));
    }
    const auto bytes = ReadRegularFile(path);
    if (!bytes) {
        FailToRead(path, ReadFailureReason(path));
    }
    TGeneratorSettings settings = DesignedSettings();
    ApplyStoredValues(settings, StoredValuesFromBytes(*bytes));
    return settings;
}

void SaveSettingsFile(const std::string& path, const TGeneratorSettings& settings) {
    if (path == "-") {
        TOutputFile out(path);
        out.Write(NewSettingsFileBytes(settings));
        out.Commit();
        return;
    }
    const TPathKind kind = PathKind(path);
    if (kind == TPathKind::Missing && PathKind(FolderOf(path)) == TPathKind::Missing) {
        // The system's words for the file itself: "No such file or directory", "Path not found".
        throw TUserError("Unable to write to " + path + ": " + ReadFailureReason(path));
    }
    if (kind == TPathKind::Other || kind == TPathKind::Folder) {
        const std::string reason = ReadFailureReason(path);
        throw TUserError("Unable to write to " + path + ": " +
                         (reason.empty() ? "Not a regular file" : reason));
    }
    try {
        TSettingsStore(path).WriteAll(settings);
    } catch (const TUserError& error) {
        // The settings layer words the failure as the window shows it; the system's reason is that of the
        // call that failed last.
        const TSystemError reason = LastSystemError();
        throw TUserError(error.what() + (reason.Reason.empty() ? std::string() : ": " + reason.Reason));
    }
}
