/*
 * Keeps the list of paired devices and decides which codes and tokens let one in. new_code and
 * new_window_code hand out single-use codes, pair trades one for a random token, and admit and
 * role_of later find the device by that token's digest. The book holds codes and tokens only as
 * digests, so their plain text is just in what it returns. Every public method except the
 * constructor locks the one mutex, which is not recursive, so the private helpers must not lock it
 * again. clock_ measures lifetimes and limits, while wall_clock_ stamps the times that are saved.
 */
#include "server/device_book.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "server/secure_random.h"
#include "storage/atomic_write.h"

namespace quilmora {

namespace {

constexpr std::size_t kCodeBytes = 16;
constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kNameLength = 64;
// Addresses whose wrong codes are remembered at once, so ever new addresses cannot grow the list.
constexpr std::size_t kGuessingAddresses = 256;

bool continues_character(char byte) {
    // UTF-8 bytes after the first of a character have the form 10xxxxxx: 0xa9 & 0xc0 is 0x80,
    // while a lead byte such as 0xc3 gives 0xc0.
    return (static_cast<unsigned char>(byte) & 0xc0) == 0x80;
}

// Whole UTF-8 of at most `length` bytes: cut before a character, never inside one.
std::string cut_to(std::string text, std::size_t length) {
    // With a limit of 64 and a two-byte character at bytes 63 and 64, byte 64 is a continuation,
    // so the cut moves back to 63 and the whole character goes. Half a character would make the
    // JSON dump in save throw.
    if (text.size() <= length) return text;
    while (length > 0 && continues_character(text[length])) --length;
    text.resize(length);
    return text;
}

// A name the page gives: printable, short, never empty. It arrives as JSON text, so it is whole
// UTF-8.
std::string tidy_name(std::string name) {
    // Taking the byte as unsigned keeps bytes from 0x80 up out of the test; as negative chars they
    // would count as below 0x20 and be erased.
    std::erase_if(name, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    name = cut_to(std::move(name), kNameLength);
    return name.empty() ? "Browser" : name;
}

bool all_digits(const std::string& code, std::size_t count) {
    return code.size() == count &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

auto holds_token(const std::string& token) {
    return [digest = secret_digest(token)](const PairedDevice& device) {
        return same_digest(device.token_digest, digest);
    };
}

}  // namespace

DeviceBook::DeviceBook(std::filesystem::path file, const Clock& clock, EpochMilliseconds wall_clock)
    : file_(std::move(file)), clock_(clock), wall_clock_(std::move(wall_clock)) {
    load();
}

std::string_view role_name(ScreenRole role) {
    return role == ScreenRole::main ? "main" : "second";
}

PairingCode DeviceBook::new_code() {
    std::string code = random_text(kCodeBytes);
    std::string short_code = random_digits(kShortCodeDigits);
    const std::lock_guard lock(mutex_);
    const auto now = clock_.now();
    code_digest_ = secret_digest(code);
    code_expires_ = now + kPairingCodeLifetime;
    short_code_digest_ = secret_digest(short_code);
    short_code_expires_ = now + kShortCodeLifetime;
    // Wrong tries against the previous code must not count against this one.
    short_code_wrong_tries_ = 0;
    return {std::move(code), kPairingCodeLifetime, std::move(short_code), kShortCodeLifetime};
}

PairingCode DeviceBook::new_window_code() {
    std::string code = random_text(kCodeBytes);
    const std::lock_guard lock(mutex_);
    window_code_digest_ = secret_digest(code);
    window_code_expires_ = clock_.now() + kPairingCodeLifetime;
    return {std::move(code), kPairingCodeLifetime, {}, {}};
}

PairingOffer DeviceBook::offer() const {
    const std::lock_guard lock(mutex_);
    const auto now = clock_.now();
    return {code_digest_ && now < code_expires_, short_code_digest_ && now < short_code_expires_};
}

bool DeviceBook::is_short_code(const std::string& digest, MonoTime now) const {
    return short_code_digest_ && now < short_code_expires_ &&
           same_digest(*short_code_digest_, digest);
}

// Every wrong six digits count, from whichever device, so the code retires long before a guesser
// could come near it.
void DeviceBook::count_wrong_short_code(const std::string& code, MonoTime now) {
    if (!short_code_digest_ || now >= short_code_expires_ || !all_digits(code, kShortCodeDigits)) {
        return;
    }
    // The fifth wrong try retires the short code. The long code of the same offer stays usable.
    if (++short_code_wrong_tries_ >= kShortCodeWrongTries) {
        short_code_digest_.reset();
        spdlog::warn("the short pairing code is retired after {} wrong tries",
                     short_code_wrong_tries_);
    }
}

// Two devices of one kind are told apart by a number: "Chrome on Android phone 2".
std::string DeviceBook::unused_name(const std::string& name) const {
    const auto taken = [this](const std::string& candidate) {
        return std::any_of(devices_.begin(), devices_.end(),
                           [&](const PairedDevice& device) { return device.name == candidate; });
    };
    if (!taken(name)) return name;
    // Ends because devices_ is finite. Room for the suffix is made before it is added: a 64-byte
    // name is cut to 62 bytes to take " 2".
    for (int number = 2;; ++number) {
        // Built by appending: GCC 12 at -O2 wrongly flags `" " + std::string` as an overlapping
        // copy.
        std::string suffix(1, ' ');
        suffix += std::to_string(number);
        std::string candidate = cut_to(name, kNameLength - suffix.size());
        candidate += suffix;
        if (!taken(candidate)) return candidate;
    }
}

bool DeviceBook::wrong_code_allowed(const std::string& address) {
    const auto now = clock_.now();
    const auto recent = [now](const std::deque<MonoTime>& times) {
        return !times.empty() && now - times.back() < std::chrono::minutes(1);
    };
    // A new address needs a free place. Addresses quiet for a minute are dropped only when the
    // list is full; if 256 are still active, the new one is refused and not recorded.
    if (!wrong_codes_.contains(address) && wrong_codes_.size() >= kGuessingAddresses) {
        std::erase_if(wrong_codes_, [&](const auto& entry) { return !recent(entry.second); });
        if (wrong_codes_.size() >= kGuessingAddresses) return false;
    }
    auto& times = wrong_codes_[address];
    while (!times.empty() && now - times.front() >= std::chrono::minutes(1)) times.pop_front();
    // A refused try is not recorded, so refusals do not prolong the limit. After 20 wrong codes at
    // second 0, one at second 30 is refused and one at second 60 is allowed again.
    if (times.size() >= kPairingAttemptsPerMinute) return false;
    times.push_back(now);
    return true;
}

std::variant<DeviceGrant, PairingRefusal> DeviceBook::pair(const std::string& code,
                                                           std::string name,
                                                           const std::string& address,
                                                           bool on_this_computer) {
    // Held from the check of a code to its reset, so two requests with the same code cannot both
    // be let in.
    const std::lock_guard lock(mutex_);
    const auto now = clock_.now();
    const auto digest = secret_digest(code);
    const auto matches = [&](const std::optional<std::string>& held, MonoTime expires) {
        return held && now < expires && same_digest(*held, digest);
    };
    // Only the window code can raise this. Sent from another computer, that code counts as an
    // unknown one and stays usable.
    ScreenRole role = ScreenRole::second;
    if (matches(code_digest_, code_expires_) || is_short_code(digest, now)) {
        // One offer admits one device, by either of its codes.
        code_digest_.reset();
        short_code_digest_.reset();
    } else if (on_this_computer && matches(window_code_digest_, window_code_expires_)) {
        window_code_digest_.reset();
        role = ScreenRole::main;
    } else {
        // Counted before the address limit is asked, so tries beyond that limit also bring the
        // short code closer to retirement.
        count_wrong_short_code(code, now);
        return wrong_code_allowed(address) ? PairingRefusal::unknown_code
                                           : PairingRefusal::too_many_attempts;
    }
    DeviceGrant grant;
    grant.token = random_text(kTokenBytes);
    name = tidy_name(std::move(name));
    grant.device = {random_text(9),
                    role == ScreenRole::second ? unused_name(name) : name,
                    secret_digest(grant.token),
                    wall_clock_(),
                    wall_clock_(),
                    role};
    if (role == ScreenRole::main) {
        windows_.push_back(grant.device);
    } else {
        devices_.push_back(grant.device);
        save();
    }
    return grant;
}

std::optional<PairedDevice> DeviceBook::admit(const std::string& token) {
    const std::lock_guard lock(mutex_);
    for (auto* list : {&devices_, &windows_}) {
        const auto device = std::find_if(list->begin(), list->end(), holds_token(token));
        if (device == list->end()) continue;
        device->last_seen = wall_clock_();
        // A phone that reconnects often must not rewrite the file each time.
        if (device->role == ScreenRole::second &&
            (!saved_at_ || clock_.now() - *saved_at_ >= kLastSeenSavePeriod)) {
            // Also reached when nothing has been saved since the start and saved_at_ is still
            // empty. The whole list is written, so last-seen times held back earlier are saved
            // too.
            save();
        }
        return *device;
    }
    return std::nullopt;
}

std::optional<ScreenRole> DeviceBook::role_of(const std::string& token) const {
    const std::lock_guard lock(mutex_);
    for (const auto* list : {&devices_, &windows_}) {
        const auto device = std::find_if(list->begin(), list->end(), holds_token(token));
        if (device != list->end()) return device->role;
    }
    return std::nullopt;
}

bool DeviceBook::revoke(const std::string& id) {
    const std::lock_guard lock(mutex_);
    const auto removed =
        std::erase_if(devices_, [&](const PairedDevice& device) { return device.id == id; });
    if (removed > 0) save();
    return removed > 0;
}

Result<std::string> DeviceBook::rename(const std::string& id, std::string name) {
    const std::lock_guard lock(mutex_);
    const auto device = std::find_if(devices_.begin(), devices_.end(),
                                     [&](const PairedDevice& each) { return each.id == id; });
    if (device == devices_.end()) return Result<std::string>::failure("no device \"" + id + "\"");
    // The name given back can differ from the one asked for: control characters go, a long one is
    // cut and an empty one becomes "Browser".
    device->name = tidy_name(std::move(name));
    save();
    return Result<std::string>::success(device->name);
}

std::vector<PairedDevice> DeviceBook::devices() const {
    const std::lock_guard lock(mutex_);
    return devices_;
}

void DeviceBook::load() {
    std::ifstream in(file_, std::ios::binary);
    // A file that cannot be opened, as on a first start, leaves the book empty without a warning.
    if (!in) return;
    // With exceptions off, broken JSON gives a discarded value, which is not an object and so ends
    // in the warning below.
    const auto document = nlohmann::json::parse(in, nullptr, false);
    const auto list = document.is_object() ? document.find("devices") : document.end();
    if (!document.is_object() || list == document.end() || !list->is_array()) {
        spdlog::warn("the paired devices in {} cannot be read; none are admitted", file_.string());
        return;
    }
    for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        PairedDevice device;
        device.id = entry.value("id", "");
        device.name = entry.value("name", "Browser");
        device.token_digest = entry.value("tokenDigest", "");
        device.paired_at = entry.value("pairedAt", std::int64_t{0});
        device.last_seen = entry.value("lastSeen", std::int64_t{0});
        // An entry needs both to be of use: the id to revoke or rename it, the digest to recognise
        // its token. The role is not read, so a loaded device is a second screen.
        if (!device.id.empty() && !device.token_digest.empty()) devices_.push_back(device);
    }
}

void DeviceBook::save() {
    // Set before the write and even if it fails, so admit does not try a failing disk again on
    // each reconnection.
    saved_at_ = clock_.now();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& device : devices_) {
        list.push_back({{"id", device.id},
                        {"name", device.name},
                        {"tokenDigest", device.token_digest},
                        {"pairedAt", device.paired_at},
                        {"lastSeen", device.last_seen}});
    }
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    const nlohmann::ordered_json document{{"devices", list}};
    // A failed write is only logged: the change stays in memory and goes out with the next save
    // that succeeds.
    if (auto written = write_file_atomically(file_, document.dump(2)); !written.ok()) {
        spdlog::error("cannot save the paired devices: {}", written.error());
    }
}

std::int64_t epoch_milliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

nlohmann::ordered_json device_list_json(const std::vector<PairedDevice>& devices) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& device : devices) {
        list.push_back({{"id", device.id},
                        {"name", device.name},
                        {"pairedAt", device.paired_at},
                        {"lastSeen", device.last_seen}});
    }
    return list;
}

}  // namespace quilmora
