#pragma once

// Reading a stream as it arrives: a file, standard input, a pipe, a terminal or a serial port. A read returns
// whatever bytes are there (at least one, waiting for them when none are), so a reader sees a live device's
// lines as the device sends them. POSIX and Win32 implementations, chosen at build time.

#include <cstddef>
#include <string>

enum class TReadStatus {
    Data,        // one or more bytes were read
    End,         // the end of the input
    Interrupted, // an interrupt (Ctrl-C, SIGTERM, SIGHUP) arrived while a TInterruptWatch was in place
    Failed,      // the system reported an error; Reason() says which
};

// An open input, read as bytes (no line-end translation). Move-only; the destructor closes it.
class TInputStream {
public:
    // The file or device at `path` (UTF-8). Fails (IsOpen false, Reason() set) when it cannot be opened or is
    // a folder.
    static TInputStream Open(const std::string& path);
    // The process's standard input.
    static TInputStream StandardInput();

    TInputStream() = default;
    TInputStream(TInputStream&& other) noexcept;
    TInputStream& operator=(TInputStream&& other) noexcept;
    TInputStream(const TInputStream&) = delete;
    TInputStream& operator=(const TInputStream&) = delete;
    ~TInputStream();

    bool IsOpen() const;
    // A terminal or a serial port: its input never ends by itself, so a reader stops when it has what it
    // needs. False for files and pipes.
    bool IsDevice() const { return device_; }
    // Reads up to `size` bytes into `buffer`; `count` receives how many on Data.
    TReadStatus Read(char* buffer, size_t size, size_t& count);
    // The system's words for the last failure to open or read ("No such file or directory").
    const std::string& Reason() const { return reason_; }

private:
#ifdef _WIN32
    void* handle_ = nullptr;
    bool port_ = false; // a serial port, whose reads wait a while for a byte and may come back empty
#else
    int fd_ = -1;
#endif
    bool owned_ = true;
    bool device_ = false;
    std::string reason_;
};

// While one exists, Ctrl-C, SIGTERM and SIGHUP (a closed terminal; left alone when it was ignored, as nohup
// does) do not end the process, nor do Ctrl-C, Ctrl-Break and the console's close on Windows: they set a
// flag and make a waiting TInputStream::Read return Interrupted, so the reader can report what it has. On
// Windows the system ends a process whose console closes once its handler returns, so that handler waits
// (up to about four seconds, as long as the system allows) for the watch to go: whoever holds the watch
// writes its reports before it lets the watch go. The previous handling is restored when it goes. One at a
// time.
class TInterruptWatch {
public:
    TInterruptWatch();
    TInterruptWatch(const TInterruptWatch&) = delete;
    TInterruptWatch& operator=(const TInterruptWatch&) = delete;
    ~TInterruptWatch();

    // Whether an interrupt arrived since this watch began.
    static bool Requested();
};
