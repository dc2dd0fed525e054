#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quilmora {

// The numeric address (IPv4 preferred) of a host name or literal; nothing when it is unknown.
// A name may take the system's resolver seconds: never call it on the worker, nor where the
// pilot's documents are saved.
using HostLookup = std::function<std::optional<std::string>(const std::string& host)>;

std::optional<std::string> look_up_host(const std::string& host);

}  // namespace quilmora
