#include "updater/release_manifest.h"

namespace quilmora::updater {
namespace {

using nlohmann::ordered_json;

// An optional text member: absent and null both mean none; any other type is unreadable.
Result<std::optional<std::string>> optional_text(const ordered_json& object,
                                                 std::string_view name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return Result<std::optional<std::string>>::success(std::nullopt);
    }
    if (!found->is_string()) {
        return Result<std::optional<std::string>>::failure("\"" + std::string(name) +
                                                           "\" is not a text");
    }
    return Result<std::optional<std::string>>::success(found->get<std::string>());
}

Result<std::string> required_text(const ordered_json& object, std::string_view name,
                                  std::string_view where) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string() || found->get<std::string>().empty()) {
        return Result<std::string>::failure("\"" + std::string(name) + "\" is missing " +
                                            std::string(where));
    }
    return Result<std::string>::success(found->get<std::string>());
}

}  // namespace

Result<ReleaseManifest> parse_release_manifest(std::string_view body,
                                               std::string_view platform_key) {
    using Parsed = Result<ReleaseManifest>;
    auto raw = ordered_json::parse(body, nullptr, false);
    if (raw.is_discarded()) return Parsed::failure("the manifest is not JSON");
    if (!raw.is_object()) return Parsed::failure("the manifest is not a JSON object");

    ReleaseManifest manifest;
    auto version = required_text(raw, "version", "from the manifest");
    if (!version.ok()) return Parsed::failure(version.error());
    manifest.version = std::move(version).value();

    auto notes = optional_text(raw, "notes");
    if (!notes.ok()) return Parsed::failure(notes.error());
    manifest.notes = std::move(notes).value();
    auto pub_date = optional_text(raw, "pub_date");
    if (!pub_date.ok()) return Parsed::failure(pub_date.error());
    manifest.pub_date = std::move(pub_date).value();

    // With "platforms" present only this build's entry counts: a top-level package beside it
    // may be another platform's, and installing that would leave a binary that cannot start.
    const ordered_json* package = &raw;
    std::string where = "from the manifest";
    if (const auto platforms = raw.find("platforms"); platforms != raw.end()) {
        if (!platforms->is_object()) return Parsed::failure("\"platforms\" is not an object");
        const auto entry = platforms->find(platform_key);
        if (entry == platforms->end()) {
            return Parsed::failure("the release has no package for " + std::string(platform_key));
        }
        if (!entry->is_object()) {
            return Parsed::failure("the package entry for " + std::string(platform_key) +
                                   " is not an object");
        }
        package = &*entry;
        where = "for " + std::string(platform_key);
    }
    auto url = required_text(*package, "url", where);
    if (!url.ok()) return Parsed::failure(url.error());
    auto signature = required_text(*package, "signature", where);
    if (!signature.ok()) return Parsed::failure(signature.error());
    manifest.url = std::move(url).value();
    manifest.signature = std::move(signature).value();
    manifest.raw = std::move(raw);
    return Result<ReleaseManifest>::success(std::move(manifest));
}

}  // namespace quilmora::updater
