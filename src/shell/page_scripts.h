#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "storage/stored_documents.h"

namespace quilmora {

// Runs at document start: a primary click that the page left alone, without Meta or Alt, on a
// link that asks for a new window (target "_blank", Ctrl or Shift) and points to an address with
// an openable scheme (desktop/url_policy.h) goes to the system's default handler instead of the
// web engine.
std::string_view link_interception_script();

// Runs at document start so that the page reads its stored documents synchronously.
std::string stored_documents_script(const LoadedDocuments& documents);

// The body of the function that delivers one event to the page's listeners, called with the
// arguments `event` (its name) and `payload` (event_payload_text); a page without listeners
// drops it. One text for every event, so the engine compiles it once.
std::string_view emit_event_function();
std::string event_payload_text(const nlohmann::ordered_json& payload);

}  // namespace quilmora
