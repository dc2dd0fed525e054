#include "updater/update_commands.h"

#include <algorithm>

#include "updater/progress_throttle.h"

namespace quilmora {
namespace {

using nlohmann::ordered_json;

constexpr std::size_t kMaxHeaders = 16;
constexpr std::size_t kMaxHeaderBytes = 1024;

bool is_token(std::string_view name) {
    static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               kSymbols.find(c) != std::string_view::npos;
    });
}

// Control characters would let a value end its header line and start another.
bool is_header_value(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
}

std::optional<std::string> read_headers(const nlohmann::json& args, http::HttpHeaders& out) {
    const auto found = args.find("headers");
    if (found == args.end() || found->is_null()) return std::nullopt;
    if (!found->is_object()) return "update_check: argument \"headers\" must be an object";
    if (found->size() > kMaxHeaders) return "update_check: too many headers";
    for (const auto& [name, value] : found->items()) {
        if (!value.is_string()) {
            return "update_check: header \"" + name + "\" must be a string";
        }
        const auto& text = value.get_ref<const std::string&>();
        // Each header is checked: the page's values go onto the wire as they are.
        if (!is_token(name)) return "update_check: \"" + name + "\" is not a header name";
        if (!is_header_value(text) || name.size() + text.size() > kMaxHeaderBytes) {
            return "update_check: the value of header \"" + name + "\" cannot be sent";
        }
        out.emplace_back(name, text);
    }
    return std::nullopt;
}

ordered_json update_json(const updater::UpdateInfo& info) {
    ordered_json update{{"version", info.version}, {"currentVersion", info.current_version}};
    if (info.date) update["date"] = *info.date;
    if (info.notes) update["notes"] = *info.notes;
    update["manifest"] = info.manifest;
    return update;
}

// Progress goes to the page as events; a lost event must not abort the installation.
class ProgressEvents final : public updater::ProgressSink {
public:
    explicit ProgressEvents(EventSink& events) : events_(events) {}

    void started(std::optional<std::uint64_t> content_length) override {
        ordered_json payload{{"event", "Started"}, {"contentLength", nullptr}};
        if (content_length) payload["contentLength"] = *content_length;
        publish(payload);
    }
    void progress(std::uint64_t chunk_length) override {
        publish({{"event", "Progress"}, {"chunkLength", chunk_length}});
    }
    void finished() override { publish({{"event", "Finished"}}); }

private:
    void publish(const ordered_json& payload) {
        try {
            events_.publish(kUpdateProgressEvent, payload);
        } catch (...) {
        }
    }

    EventSink& events_;
};

}  // namespace

void add_update_commands(CommandTable& table, std::shared_ptr<updater::Updater> updater,
                         std::shared_ptr<EventSink> events) {
    table.add(
        "update_check",
        [updater](const nlohmann::json& args) {
            http::HttpHeaders headers;
            if (auto refused = read_headers(args, headers)) {
                return CommandReply::failure(std::move(*refused));
            }
            const auto checked = updater->check(headers);
            if (!checked.ok()) return CommandReply::failure(checked.error());
            if (!checked.value()) return CommandReply::success(nullptr);
            return CommandReply::success(update_json(*checked.value()));
        },
        CommandThread::long_running);
    table.add(
        "update_install",
        [updater, events](const nlohmann::json&) {
            static const SteadyClock clock;
            ProgressEvents sink(*events);
            updater::ProgressThrottle throttled(sink, clock);
            const auto installed = updater->install(throttled);
            if (!installed.ok()) return CommandReply::failure(installed.error());
            return CommandReply::success(nullptr);
        },
        CommandThread::long_running);
    table.add("update_close", [updater](const nlohmann::json&) {
        updater->close();
        return CommandReply::success(nullptr);
    });
    const auto& config = updater->config();
    table.add(
        "update_manual_url",
        [address = updater::manual_download_address(config.origin, config.target, config.arch)](
            const nlohmann::json&) { return CommandReply::success(address); });
}

}  // namespace quilmora
