#pragma once

#include <memory>
#include <string>

#include "net/byte_stream.h"

namespace quilmora {

// A client's end of the named pipe `name` (e.g. L"\\\\.\\pipe\\some\\name"), in byte mode, with
// overlapped reads and writes so that no call waits. Null when no server has the pipe open or
// all its instances are taken. Windows only.
std::unique_ptr<ByteStream> open_pipe_stream(const std::wstring& name);

}  // namespace quilmora
