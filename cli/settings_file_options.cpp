#include "settings_file_options.h"

#include "errors.h"
#include "message_text.h"
#include "output_file.h"
#include "platform_errors.h"
#include "platform_files.h"
#include "platform_places.h"
#include "settings_store.h"

namespace {

[[noreturn]] void FailToRead(const std::string& path, const std::string& reason) {
    throw TUserError("Unable to read " + ShownValue(path) + (reason.empty() ? "" : ": " + reason));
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
    // The rules of every output, with the settings file's own: it is read and rewritten, so a device or a
    // FIFO, which holds no settings to keep, is refused rather than opened (which could wait for ever).
    const TOutputPlan plan = PlanOutput(path);
    if (plan.Way == TOutputWay::Refused) {
        throw TUserError("Unable to write to " + ShownValue(path) + ": " + plan.Reason);
    }
    if (plan.Device) {
        throw TUserError("Unable to write to " + ShownValue(path) + ": Not a regular file");
    }
    try {
        TSettingsStore(path).WriteAll(settings);
    } catch (const TUserError&) {
        // The settings layer words the failure as the window shows it; the system's reason is that of the
        // call that failed last.
        const TSystemError reason = LastSystemError();
        throw TUserError("Unable to write to " + ShownValue(path) +
                         (reason.Reason.empty() ? std::string() : ": " + reason.Reason));
    }
}
