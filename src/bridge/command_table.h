#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "bridge/caller_roles.h"

namespace quilmora {

// The answer to a call: its value, or why it was refused.
using CommandReply = Result<nlohmann::ordered_json>;

// Success, or the failure a facility answered.
inline CommandReply reply_of(const Status& status) {
    return status.ok() ? CommandReply::success() : CommandReply::failure(status.error());
}

using CommandHandler = std::function<CommandReply(const nlohmann::json& args)>;

// Where a handler runs: quick ones on the caller's thread, ones that block (file writes) on the
// core's background queue, so the window never waits for them, host-name lookups on a queue of
// their own, so no save waits for a slow resolver, and ones that block for long (downloads) on a
// thread of their own, so that no file write waits behind them either. bridge/dispatch.h runs
// each call where its command says.
enum class CommandThread { caller, background, lookup, long_running };

// The closed set of commands the page may call. Arguments are checked by each handler's guard
// clauses before it acts; an unknown name reaches no handler, and a caller reaches only what
// its role may call.
class CommandTable {
public:
    explicit CommandTable(const RoleTable& roles = caller_roles()) : roles_(&roles) {}

    void add(std::string name, CommandHandler handler,
             CommandThread thread = CommandThread::caller);
    CommandThread thread_of(std::string_view name) const;
    // A call of the core's own, which no role limits.
    CommandReply call(std::string_view name, const nlohmann::json& args) const;
    // A call from outside, answered with the refusal when `role` may not make it.
    CommandReply call(CallerRole role, std::string_view name, const nlohmann::json& args) const;
    // Why `role` may not make the call, or nothing when it may.
    std::optional<CommandReply> refusal(CallerRole role, std::string_view name,
                                        const nlohmann::json& args) const;
    // The same call, made later: it holds its own copy of the handler, so it may run on a thread
    // that outlives the table.
    std::function<CommandReply()> bind(CallerRole role, std::string_view name,
                                       nlohmann::json args) const;
    const RoleTable& roles() const { return *roles_; }

private:
    struct Entry {
        CommandHandler handler;
        CommandThread thread;
    };

    const RoleTable* roles_;
    std::map<std::string, Entry, std::less<>> handlers_;
};

// Typed argument readers: empty when the member is missing or of another type.
std::optional<std::string> string_arg(const nlohmann::json& args, std::string_view name);
std::optional<bool> bool_arg(const nlohmann::json& args, std::string_view name);
CommandReply bad_argument(std::string_view command, std::string_view name, std::string_view type);

}  // namespace quilmora
