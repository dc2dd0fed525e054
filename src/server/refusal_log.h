#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace quilmora {

// Tells the log why peers were refused without letting one peer fill it: the first refusal from
// an address is logged at once, the others of the next minute only as a count, with the next
// refusal after that minute. On the server's thread only.
class RefusalLog {
public:
    explicit RefusalLog(const Clock& clock) : clock_(clock) {}

    void refused(const std::string& address, std::string_view why);

private:
    struct Quiet {
        MonoTime since;
        std::size_t held_back = 0;
    };
    void forget_quiet_addresses(MonoTime now);

    const Clock& clock_;
    std::map<std::string, Quiet, std::less<>> quiet_;
};

// A peer's text cut to a length the log can afford, marked where it was cut.
std::string short_form(std::string_view text, std::size_t length = 40);

}  // namespace quilmora
