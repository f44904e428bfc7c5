/*
 * Writes bytes either straight to their target or to a temporary file that is renamed over the
 * target at the end. The first Write or Commit opens the writer, Commit finishes the output, and
 * the destructor removes a temporary file that was not committed.
 */
#include "output_file.h"

#include "errors.h"

TOutputFile::TOutputFile(std::string path)
    : path_(std::move(path)), name_(path_.empty() ? std::string("standard output") : path_) {}

// The writer is closed before the file is removed, since Windows may refuse to delete an open
// file.
TOutputFile::~TOutputFile() {
    writer_.Close();
    if (!committed_ && !tempPath_.empty()) {
        RemoveFile(tempPath_);
    }
}

void TOutputFile::Fail() {
    throw TUserError("Unable to write to " + name_);
}

void TOutputFile::Open() {
    if (path_.empty()) {
        writer_ = TFileWriter::StandardOutput();
        direct_ = true;
        return;
    }
    if (PathKind(path_) == TPathKind::Other) {
        // A device or a pipe has nothing to replace.
        writer_ = TFileWriter::Rewrite(path_);
        direct_ = true;
    } else {
        // A temporary name may already be taken, so up to 100 names are tried before giving up.
        for (int attempt = 0; attempt < 100 && !writer_.IsOpen(); ++attempt) {
            tempPath_ = TemporaryPathBeside(path_);
            writer_ = TFileWriter::CreateNew(tempPath_);
        }
    }
    if (!writer_.IsOpen()) {
        // No file was created under this name, so it is forgotten and the destructor has nothing
        // to remove.
        tempPath_.clear();
        Fail();
    }
}

void TOutputFile::Write(std::string_view bytes) {
    if (!writer_.IsOpen()) {
        Open();
    }
    if (!writer_.Write(bytes)) {
        Fail();
    }
}

void TOutputFile::Commit() {
    // Commit without a Write still opens the output, so an empty result produces an empty file.
    if (!writer_.IsOpen()) {
        Open();
    }
    if (direct_) {
        committed_ = true;
        if (!writer_.Close()) {
            Fail();
        }
        return;
    }
    // The data is synced before the rename, so the new name does not refer to contents still
    // waiting to be stored. Close runs even when Sync failed.
    bool ok = writer_.Sync();
    ok = writer_.Close() && ok;
    if (!ok || !RenameOver(tempPath_, path_)) {
        Fail();
    }
    committed_ = true;
}
