#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilmora::updater {

// MAJOR.MINOR.PATCH with optional pre-release identifiers; build metadata is read and ignored,
// as it does not take part in precedence.
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
};

// Empty when the text is not a semantic version. A single leading "v" is accepted, as release
// tooling often writes tags that way.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

std::strong_ordering compare(const SemanticVersion& a, const SemanticVersion& b);

}  // namespace quilmora::updater
