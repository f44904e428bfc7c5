// What the file layer does the same way on every platform, built on its platform's primitives.
#include "platform_files.h"

TReplaceResult ReplaceFileAtomically(const std::string& linkOrPath, std::string_view bytes) {
    const std::string path = FollowLinks(linkOrPath);
    const TPathKind kind = PathKind(path);
    if (kind == TPathKind::Folder || kind == TPathKind::Other ||
        (kind == TPathKind::File && !FileWritable(path))) {
        return TReplaceResult::Failed;
    }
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
    if (kind == TPathKind::File) {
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
    const std::string path = FollowLinks(linkOrPath);
    if (PathKind(path) != TPathKind::File || !FileWritable(path)) {
        return false;
    }
    TFileWriter writer = TFileWriter::Rewrite(path);
    bool written = writer.IsOpen() && writer.Write(bytes) && writer.Sync();
    return writer.Close() && written;
}
