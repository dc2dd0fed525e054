#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/byte_stream.h"

namespace quilmora {

// The platform's TCP stream with its connect to `host` (an IPv4 or IPv6 literal; names are never
// looked up here, as that may wait on the resolver) started; null when `host` is no literal or
// the connect failed at once.
std::unique_ptr<ByteStream> open_tcp_stream(const std::string& host, std::uint16_t port);

}  // namespace quilmora
