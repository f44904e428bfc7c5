#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Splits bytes into lines as they arrive, in pieces of any size. CR, LF and CR LF each end a line (also a CR
// LF split across two pieces), and a last line without an end counts too. A line longer than MaxLineLength
// keeps only its last MaxLineLength bytes, where a result stands, so memory stays bounded whatever the size
// of the input.
class TLineSplitter {
public:
    static constexpr size_t MaxLineLength = 1024;
    using TVisit = std::function<void(std::string_view line, size_t lineNumber)>;

    // Hands every line that `bytes` ends to `visit`, with its number counted from 1.
    void Feed(std::string_view bytes, const TVisit& visit);
    // Hands on a last line that has no line end.
    void Finish(const TVisit& visit);

private:
    void EndLine(const TVisit& visit);

    std::string line_;
    size_t lineNumber_ = 0;
    bool afterCr_ = false;
    bool open_ = false; // a line has begun and not ended
};
