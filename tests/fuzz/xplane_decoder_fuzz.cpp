// Feeds arbitrary datagrams to the X-Plane reply decoder, and arbitrary paths to the request
// builder, under the address and undefined-behaviour sanitizers.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "sim/xplane/rref_codec.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

void decode(std::span<const std::uint8_t> datagram) {
    quilmora::AircraftState state;
    const bool is_reply = quilmora::decode_rref_reply(datagram, state);
    // Anything that is not a reply must leave the state alone.
    if (!is_reply) check(to_json(state).dump() == "{}");
}

void build_request(std::span<const std::uint8_t> path_bytes) {
    const std::string_view path(reinterpret_cast<const char*>(path_bytes.data()),
                                path_bytes.size());
    const auto request = quilmora::rref_request(10, 0, path);
    check(request.back() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    // The provider never hands over more than its receive buffer.
    decode(input.first(std::min(size, quilmora::kRrefReceiveBuffer)));
    build_request(input);
    return 0;
}
