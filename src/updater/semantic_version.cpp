#include "updater/semantic_version.h"

#include <algorithm>
#include <charconv>

namespace quilmora::updater {
namespace {

bool is_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '-';
    });
}

// Numbers carry no leading zero, so "01" and "1" cannot name two different releases.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (!is_digits(text)) return std::nullopt;
    if (text.size() > 1 && text.front() == '0') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
    const bool a_numeric = is_digits(a);
    const bool b_numeric = is_digits(b);
    if (a_numeric && b_numeric) {
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    if (a_numeric != b_numeric)
        return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    if (!text.empty() && text.front() == 'v') text.remove_prefix(1);

    const auto plus = text.find('+');
    if (plus != std::string_view::npos) {
        for (const auto part : split(text.substr(plus + 1), '.')) {
            if (!is_identifier(part)) return std::nullopt;
        }
        text = text.substr(0, plus);
    }

    SemanticVersion version;
    const auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        for (const auto part : split(text.substr(dash + 1), '.')) {
            if (!is_identifier(part)) return std::nullopt;
            if (is_digits(part) && !parse_number(part)) return std::nullopt;
            version.pre_release.emplace_back(part);
        }
        text = text.substr(0, dash);
    }

    const auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    const auto major = parse_number(core[0]);
    const auto minor = parse_number(core[1]);
    const auto patch = parse_number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::strong_ordering compare(const SemanticVersion& a, const SemanticVersion& b) {
    if (const auto order = a.major <=> b.major; order != 0) return order;
    if (const auto order = a.minor <=> b.minor; order != 0) return order;
    if (const auto order = a.patch <=> b.patch; order != 0) return order;
    // A release outranks any of its pre-releases.
    if (a.pre_release.empty() || b.pre_release.empty()) {
        return b.pre_release.size() == a.pre_release.size() ? std::strong_ordering::equal
               : a.pre_release.empty()                      ? std::strong_ordering::greater
                                                            : std::strong_ordering::less;
    }
    const auto common = std::min(a.pre_release.size(), b.pre_release.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (const auto order = compare_identifiers(a.pre_release[i], b.pre_release[i]);
            order != 0) {
            return order;
        }
    }
    return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace quilmora::updater
