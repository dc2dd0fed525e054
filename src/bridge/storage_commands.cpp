#include "bridge/storage_commands.h"

#include <spdlog/spdlog.h>

#include <cstdint>
#include <mutex>
#include <variant>

#include "base/json_input.h"
#include "storage/document_kinds.h"
#include "storage/document_merge.h"

namespace quilmora {

namespace {

// The shared document's revisions since the core started. Each write of it makes the next one;
// a merged write's answer names its revision, and the "document-changed" event that carries the
// merged text names the same, so the writer knows its own change among every screen's.
struct SharedRevisions {
    std::mutex mutex;  // held from the read of a merge to its event
    std::uint64_t latest = 0;
};

// Why a write failed names folders of this computer: the log keeps it, the caller is told less.
CommandReply written_or_refused(const std::string& key, const Status& written) {
    if (written.ok()) return CommandReply::success();
    spdlog::error("cannot save the stored document {}: {}", key, written.error());
    return CommandReply::failure("storage_write: \"" + key +
                                 "\" cannot be saved now; the log says why");
}

// A text that would be set aside at the next start is refused now, while the page can say so.
Status refused_document(const StoredDocumentKind& kind, const nlohmann::json& document) {
    auto problem = document_problem(kind, document);
    if (!problem) return succeeded();
    return Status::failure("stored document \"" + kind.key + "\" refused: " + *problem);
}

// The page's text as it is: read once here to check it, then written unchanged.
CommandReply write_whole(HostFacilities& facilities, SharedRevisions& revisions,
                         const StoredDocumentKind& kind, const std::string& text) {
    auto parsed = parse_outside_json(text);
    if (const auto* why = std::get_if<std::string>(&parsed)) {
        return written_or_refused(
            kind.key, Status::failure("stored document \"" + kind.key + "\" refused: " + *why));
    }
    if (auto refused = refused_document(kind, std::get<nlohmann::json>(parsed)); !refused.ok()) {
        return written_or_refused(kind.key, refused);
    }
    if (!kind.shared) return written_or_refused(kind.key, facilities.write_stored(kind.key, text));
    std::lock_guard lock(revisions.mutex);
    auto written = facilities.write_stored(kind.key, text);
    if (written.ok()) ++revisions.latest;
    return written_or_refused(kind.key, written);
}

// Commands run one at a time on the background queue, and the lock keeps it so: nothing is
// written between the read and the write of a merge, and events go out in revision order.
CommandReply write_merged(HostFacilities& facilities, EventSink& events, SharedRevisions& revisions,
                          const StoredDocumentKind& kind, const std::string& base,
                          const std::string& text) {
    std::lock_guard lock(revisions.mutex);
    auto merged = merge_document_texts(base, text, facilities.read_stored(kind.key));
    if (const auto* why = std::get_if<std::string>(&merged)) {
        return CommandReply::failure("storage_write: " + *why);
    }
    const auto& document = std::get<nlohmann::json>(merged);
    if (auto refused = refused_document(kind, document); !refused.ok()) {
        return written_or_refused(kind.key, refused);
    }
    const std::string merged_text = document.dump();
    if (auto written = facilities.write_stored(kind.key, merged_text); !written.ok()) {
        return written_or_refused(kind.key, written);
    }
    const auto revision = ++revisions.latest;
    events.publish(kDocumentChangedEvent,
                   {{"key", kind.key}, {"text", merged_text}, {"revision", revision}});
    return CommandReply::success({{"revision", revision}});
}

// The one door of a write: the key and the document are checked here and nowhere after.
CommandReply storage_write(HostFacilities& facilities, EventSink& events,
                           SharedRevisions& revisions, const nlohmann::json& args) {
    const auto key = string_arg(args, "key");
    if (!key) return bad_argument("storage_write", "key", "string");
    // The key picks a file name, so only the known documents are accepted.
    const auto* kind = stored_document_kind(*key);
    if (!kind) return CommandReply::failure("storage_write: unknown key \"" + *key + "\"");
    const auto text = string_arg(args, "text");
    if (!text) return bad_argument("storage_write", "text", "string");
    if (!args.contains("base")) return write_whole(facilities, revisions, *kind, *text);
    const auto base = string_arg(args, "base");
    if (!base) return bad_argument("storage_write", "base", "string");
    if (!kind->shared) {
        return CommandReply::failure("storage_write: only \"" + std::string(shared_document_key()) +
                                     "\" is merged");
    }
    return write_merged(facilities, events, revisions, *kind, *base, *text);
}

CommandReply storage_set_aside(HostFacilities& facilities, const nlohmann::json& args) {
    const auto key = string_arg(args, "key");
    if (!key) return bad_argument("storage_set_aside", "key", "string");
    if (!stored_document_kind(*key)) {
        return CommandReply::failure("storage_set_aside: unknown key \"" + *key + "\"");
    }
    const auto text = string_arg(args, "text");
    if (!text) return bad_argument("storage_set_aside", "text", "string");
    auto kept = facilities.set_aside_stored(*key, *text);
    if (!kept.ok()) return CommandReply::failure(kept.error());
    return CommandReply::success({{"copy", kept.value().string()}});
}

}  // namespace

void add_storage_commands(CommandTable& table, HostFacilities& facilities,
                          std::shared_ptr<EventSink> events) {
    auto revisions = std::make_shared<SharedRevisions>();
    table.add(
        "storage_write",
        [&facilities, events, revisions](const nlohmann::json& args) {
            return storage_write(facilities, *events, *revisions, args);
        },
        CommandThread::background);
    table.add(
        "storage_set_aside",
        [&facilities](const nlohmann::json& args) { return storage_set_aside(facilities, args); },
        CommandThread::background);
    // What a screen that joins starts from; on the queue, so it never reads half a merge.
    table.add(
        "shared_documents",
        [&facilities](const nlohmann::json&) {
            const std::string key(shared_document_key());
            nlohmann::ordered_json texts = nlohmann::ordered_json::object();
            if (auto text = facilities.read_stored(key)) texts[key] = *text;
            return CommandReply::success(std::move(texts));
        },
        CommandThread::background);
}

void add_window_documents_command(CommandTable& table, HostFacilities& facilities,
                                  std::vector<SetAsideCopy> copies_at_start) {
    nlohmann::ordered_json copies = nlohmann::ordered_json::array();
    for (const auto& copy : copies_at_start) {
        copies.push_back({{"key", copy.key}, {"copy", copy.copy.string()}});
    }
    table.add(
        "stored_documents",
        [&facilities, copies](const nlohmann::json&) {
            nlohmann::ordered_json texts = nlohmann::ordered_json::object();
            for (const auto key : stored_document_keys()) {
                if (auto text = facilities.read_stored(std::string(key))) {
                    texts[std::string(key)] = *text;
                }
            }
            return CommandReply::success({{"documents", std::move(texts)}, {"setAside", copies}});
        },
        CommandThread::background);
}

}  // namespace quilmora
