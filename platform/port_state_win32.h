#pragma once

// Whether a serial port is still there, on Windows. A port whose adapter was unplugged keeps its handle,
// and its reads may go on coming back empty (under Wine, a port whose pseudo-terminal went away does so
// for ever); but its state can no longer be read. Looked at after a read that brought nothing.

#include <string>

// True when the port on `handle` is gone; `reason` then receives the system's words.
bool PortGone(void* handle, std::string& reason);
