#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace quilmora {

inline constexpr std::string_view kAircraftStateEvent = "aircraft-state";
inline constexpr std::string_view kAircraftIdentityEvent = "aircraft-identity";
inline constexpr std::string_view kSimStatusEvent = "sim-status";
inline constexpr std::string_view kSimConnectionEvent = "sim-connection";
inline constexpr std::string_view kVariableProblemEvent = "variable-problem";

// Where the worker publishes. Callable from the worker's thread; may throw, and the worker
// treats a throw as published.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void publish(std::string_view event, const nlohmann::ordered_json& payload) = 0;
};

}  // namespace quilmora
