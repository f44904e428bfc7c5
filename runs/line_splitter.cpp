/*
 * Collects bytes in line_ until a CR or LF is found, then passes the line with its number to a
 * visitor; Finish must follow the last Feed, or a last line without an end is lost.
 */
#include "line_splitter.h"

void TLineSplitter::EndLine(const TVisit& visit) {
    ++lineNumber_;
    std::string_view line = line_;
    if (line.size() > MaxLineLength) {
        line.remove_prefix(line.size() - MaxLineLength);
    }
    visit(line, lineNumber_);
    line_.clear();
    open_ = false;
}

void TLineSplitter::Feed(std::string_view bytes, const TVisit& visit) {
    while (!bytes.empty()) {
        // The CR has already ended the line, so its LF, even in the next piece, must not end an
        // empty one.
        if (afterCr_ && bytes.front() == '\n') {
            bytes.remove_prefix(1);
        }
        afterCr_ = false;
        const size_t end = bytes.find_first_of("\r\n");
        const std::string_view piece = bytes.substr(0, end);
        line_.append(piece);
        open_ = open_ || !piece.empty();
        if (line_.size() > 2 * MaxLineLength) {
            // Only the end of a line can hold a result: keep its last MaxLineLength bytes.
            line_.erase(0, line_.size() - MaxLineLength);
        }
        if (end == std::string_view::npos) {
            return;
        }
        afterCr_ = bytes[end] == '\r';
        EndLine(visit);
        bytes.remove_prefix(end + 1);
    }
}

void TLineSplitter::Finish(const TVisit& visit) {
    if (open_) {
        EndLine(visit);
    }
}
