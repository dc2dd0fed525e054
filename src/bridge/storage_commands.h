#pragma once

#include <memory>
#include <vector>

#include "base/event_sink.h"
#include "bridge/command_table.h"
#include "bridge/facility_commands.h"
#include "storage/stored_documents.h"

namespace quilmora {

inline constexpr std::string_view kDocumentChangedEvent = "document-changed";

// The stored documents' commands: "storage_write", "storage_set_aside" and "shared_documents".
// A write's key and text are checked once, where the command comes in. A write of the shared
// document that names the text it was made from ("base") is merged with what other screens wrote
// meanwhile: every page, the writer's too, is told the merged text and its revision in one
// "document-changed" event, and the answer names that revision.
void add_storage_commands(CommandTable& table, HostFacilities& facilities,
                          std::shared_ptr<EventSink> events);

// "stored_documents": every stored document, {"documents": {key: text}, "setAside": [{"key",
// "copy"}]} with the copies put aside at start, for a main window the core serves instead of
// handing them over before its first script. Only the main window may read them: all but the
// shared one describe that window alone.
void add_window_documents_command(CommandTable& table, HostFacilities& facilities,
                                  std::vector<SetAsideCopy> copies_at_start);

}  // namespace quilmora
