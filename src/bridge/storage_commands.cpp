#include "bridge/storage_commands.h"

#include <spdlog/spdlog.h>

#include <variant>

#include "storage/document_kinds.h"
#include "storage/document_merge.h"

namespace quilmora {

namespace {

// Why a write failed names folders of this computer: the log keeps it, the caller is told less.
CommandReply written_or_refused(const std::string& key, const std::optional<std::string>& error) {
    if (!error) return CommandReply::success();
    spdlog::error("cannot save the stored document {}: {}", key, *error);
    return CommandReply::failure("storage_write: \"" + key +
                                 "\" cannot be saved now; the log says why");
}

// Commands run one at a time on the background queue, so nothing is written between the read
// and the write of a merge.
CommandReply write_merged(HostFacilities& facilities, EventSink& events, const std::string& key,
                          const std::string& base, const std::string& text) {
    auto merged = merge_document_texts(base, text, facilities.read_stored(key));
    if (const auto* why = std::get_if<std::string>(&merged)) {
        return CommandReply::failure("storage_write: " + *why);
    }
    const std::string merged_text = std::get<nlohmann::json>(merged).dump();
    if (auto error = facilities.write_stored(key, merged_text)) {
        return written_or_refused(key, error);
    }
    events.publish(kDocumentChangedEvent, {{"key", key}, {"text", merged_text}});
    return CommandReply::success({{"text", merged_text}});
}

CommandReply storage_write(HostFacilities& facilities, EventSink& events,
                           const nlohmann::json& args) {
    const auto key = string_arg(args, "key");
    if (!key) return bad_argument("storage_write", "key", "string");
    // The key picks a file name, so only the known documents are accepted.
    if (!stored_file_name(*key)) {
        return CommandReply::failure("storage_write: unknown key \"" + *key + "\"");
    }
    const auto text = string_arg(args, "text");
    if (!text) return bad_argument("storage_write", "text", "string");
    if (!args.contains("base"))
        return written_or_refused(*key, facilities.write_stored(*key, *text));
    const auto base = string_arg(args, "base");
    if (!base) return bad_argument("storage_write", "base", "string");
    if (!is_shared_document(*key)) {
        return CommandReply::failure("storage_write: only \"" + std::string(kSharedDocumentKey) +
                                     "\" is merged");
    }
    return write_merged(facilities, events, *key, *base, *text);
}

CommandReply storage_set_aside(HostFacilities& facilities, const nlohmann::json& args) {
    const auto key = string_arg(args, "key");
    if (!key) return bad_argument("storage_set_aside", "key", "string");
    if (!stored_file_name(*key)) {
        return CommandReply::failure("storage_set_aside: unknown key \"" + *key + "\"");
    }
    const auto text = string_arg(args, "text");
    if (!text) return bad_argument("storage_set_aside", "text", "string");
    auto kept = facilities.set_aside_stored(*key, *text);
    if (auto* error = std::get_if<std::string>(&kept)) return CommandReply::failure(*error);
    return CommandReply::success({{"copy", std::get<std::filesystem::path>(kept).string()}});
}

}  // namespace

void add_storage_commands(CommandTable& table, HostFacilities& facilities,
                          std::shared_ptr<EventSink> events) {
    table.add(
        "storage_write",
        [&facilities, events](const nlohmann::json& args) {
            return storage_write(facilities, *events, args);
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
            nlohmann::ordered_json texts = nlohmann::ordered_json::object();
            if (auto text = facilities.read_stored(std::string(kSharedDocumentKey))) {
                texts[std::string(kSharedDocumentKey)] = *text;
            }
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
