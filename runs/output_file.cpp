#include "output_file.h"

#include "errors.h"
#include "message_text.h"
#include "platform_errors.h"
#include "platform_interrupt.h"

namespace {

bool IsStandardOutput(const std::string& path) {
    return path.empty() || path == "-";
}

// "run (2).xml" for "run.xml" and 2: the number before the extension, as browsers name a second download.
std::string NumberedName(const std::string& path, int number) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const size_t at = extension ? dot : path.size();
    return path.substr(0, at) + " (" + std::to_string(number) + ")" + path.substr(at);
}

} // namespace

TOutputFile::TOutputFile(std::string path)
    : path_(IsStandardOutput(path) ? std::string() : std::move(path)),
      name_(path_.empty() ? std::string("standard output") : path_) {}

TOutputFile::~TOutputFile() {
    writer_.Close();
    if (!committed_) {
        DropTemporary();
    }
}

void TOutputFile::DropTemporary() {
    if (!tempPath_.empty()) {
        RemoveFile(tempPath_);
        ForgetRemoveOnInterrupt();
        tempPath_.clear();
    }
}

void TOutputFile::Fail(const TSystemError& error) {
    if (error.ClosedPipe && direct_) {
        throw TClosedPipe();
    }
    throw TUserError("Unable to write to " + ShownValue(name_) +
                     (error.Reason.empty() ? "" : ": " + error.Reason));
}

// The temporary file holds every byte, but the file cannot be replaced by it: it is kept under a free
// numbered name beside the file.
void TOutputFile::KeepBeside(const TSystemError& error) {
    for (int number = 1; number <= 100; ++number) {
        const std::string kept = NumberedName(target_, number);
        if (RenameToNewName(tempPath_, kept)) {
            committed_ = true;
            ForgetRemoveOnInterrupt();
            tempPath_.clear();
            throw TUserError("Unable to write to " + ShownValue(name_) +
                             (error.Reason.empty() ? "" : ": " + error.Reason) +
                             "; what was written is kept in " + ShownValue(kept));
        }
        if (PathKind(kept) == TPathKind::Missing) {
            break; // not a name taken: the folder takes no new name
        }
    }
    Fail(error);
}

void TOutputFile::Open() {
    if (writer_.IsOpen() || committed_) {
        return;
    }
    if (path_.empty()) {
        writer_ = TFileWriter::StandardOutput();
        direct_ = true;
        return;
    }
    const TOutputPlan plan = PlanOutput(path_);
    if (plan.Way == TOutputWay::Refused) {
        Fail({plan.Reason, false});
    }
    if (plan.Way == TOutputWay::InPlace) {
        // A device or a pipe (or what /dev/stdout leads to) has nothing to replace.
        direct_ = true;
        writer_ = TFileWriter::Rewrite(plan.Target);
        if (!writer_.IsOpen()) {
            Fail(LastSystemError());
        }
        return;
    }
    // Through a link, the link's target is replaced and the link stays.
    target_ = plan.Target;
    // What an interrupted or killed earlier run left beside the file goes first.
    RemoveStaleTemporaries(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Registered before it exists, so that no moment leaves the file to an interruption.
        tempPath_ = TemporaryPathBeside(target_);
        RemoveOnInterrupt(tempPath_);
        writer_ = TFileWriter::CreateNew(tempPath_);
        if (writer_.IsOpen()) {
            // Before any byte is in it: the old file's mode, owner and group, so that a file private to
            // its group is never readable by others, not even while it is written.
            if (plan.Exists) {
                writer_.CopyPermissionsOf(target_);
            }
            return;
        }
        // The reason is read at once: the look at the name below may change it.
        const TSystemError error = LastSystemError();
        if (PathKind(tempPath_) == TPathKind::Missing || attempt == 99) {
            // Not a name taken by chance: the folder takes no new file.
            ForgetRemoveOnInterrupt();
            tempPath_.clear();
            Fail(error);
        }
    }
}

void TOutputFile::Write(std::string_view bytes) {
    if (!writer_.IsOpen()) {
        Open();
    }
    if (!writer_.Write(bytes)) {
        Fail(LastSystemError());
    }
}

void TOutputFile::Commit() {
    if (!writer_.IsOpen()) {
        Open();
    }
    if (direct_) {
        committed_ = true;
        if (!writer_.Close()) {
            Fail(LastSystemError());
        }
        return;
    }
    bool ok = writer_.Sync();
    ok = writer_.Close() && ok;
    if (!ok) {
        Fail(LastSystemError());
    }
    if (!RenameOver(tempPath_, target_)) {
        KeepBeside(LastSystemError());
    }
    committed_ = true;
    ForgetRemoveOnInterrupt();
    tempPath_.clear();
}
