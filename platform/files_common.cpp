// What the file layer does the same way on every platform, built on its platform's primitives.
#include "platform_files.h"

TReplaceResult ReplaceFileAtomically(const std::string& linkOrPath, std::string_view bytes) {
    const TOutputPlan plan = PlanOutput(linkOrPath);
    if (plan.Way == TOutputWay::Refused && PathKind(FollowLinks(linkOrPath)) == TPathKind::Missing) {
        return TReplaceResult::NoTemporary; // its folder is missing or takes no new file
    }
    if (plan.Way == TOutputWay::Refused || (plan.Way == TOutputWay::InPlace && plan.Device)) {
        return TReplaceResult::Failed;
    }
    if (plan.Way == TOutputWay::InPlace) {
        return TReplaceResult::NoTemporary; // a file reached through /dev or /proc: nothing is made beside it
    }
    const std::string& path = plan.Target;
    RemoveStaleTemporaries(path);
    std::string temporary;
    TFileWriter writer;
    for (int attempt = 0; attempt < 100 && !writer.IsOpen(); ++attempt) {
        temporary = TemporaryPathBeside(path);
        writer = TFileWriter::CreateNew(temporary);
        if (!writer.IsOpen() && PathKind(temporary) == TPathKind::Missing) {
            break; // not a name taken by chance: the folder takes no new file
        }
    }
    if (!writer.IsOpen()) {
        return TReplaceResult::NoTemporary;
    }
    if (plan.Exists) {
        writer.CopyPermissionsOf(path);
    }
    bool written = writer.Write(bytes) && writer.Sync();
    written = writer.Close() && written;
    if (!written || !RenameOver(temporary, path)) {
        RemoveFile(temporary);
        return TReplaceResult::Failed;
    }
    return TReplaceResult::Replaced;
}

bool WriteFileInPlace(const std::string& linkOrPath, std::string_view bytes) {
    const TOutputPlan plan = PlanOutput(linkOrPath);
    if (plan.Way == TOutputWay::Refused || plan.Device || PathKind(plan.Target) != TPathKind::File ||
        !FileWritable(plan.Target)) {
        return false;
    }
    TFileWriter writer = TFileWriter::Rewrite(plan.Target);
    bool written = writer.IsOpen() && writer.Write(bytes) && writer.Sync();
    return writer.Close() && written;
}
