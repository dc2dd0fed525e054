#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "storage/stored_documents.h"

namespace quilmora {

// Runs at document start: a primary click that the page left alone, without Meta or Alt, on a
// link that asks for a new window (target "_blank", Ctrl or Shift) and points to an http, https,
// mailto or tel address goes to the system's default handler instead of the web engine.
std::string_view link_interception_script();

// Runs at document start so that the page reads its stored documents synchronously.
std::string stored_documents_script(const LoadedDocuments& documents);

// Delivers one event to the page's listeners; a page without listeners drops it.
std::string emit_event_script(std::string_view event, const nlohmann::ordered_json& payload);

}  // namespace quilmora
