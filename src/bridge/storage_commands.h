#pragma once

#include <memory>

#include "bridge/command_table.h"
#include "bridge/facility_commands.h"
#include "sim/event_sink.h"

namespace quilmora {

inline constexpr std::string_view kDocumentChangedEvent = "document-changed";

// The stored documents' commands: "storage_write", "storage_set_aside" and "shared_documents".
// A write of the shared document that names the text it was made from ("base") is merged with
// what other screens wrote meanwhile; the merged text is the answer, and every page is told.
void add_storage_commands(CommandTable& table, HostFacilities& facilities,
                          std::shared_ptr<EventSink> events);

}  // namespace quilmora
