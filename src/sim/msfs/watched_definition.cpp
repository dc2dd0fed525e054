/*
 * Keeps one SimConnect data definition in step with a changeable set of variables, some of which
 * the simulator may refuse. A new set or a refusal only marks the definition for rebuilding; the
 * polls then undo the old one, add the variables in portions and ask for the data. Send ids are
 * recorded on the way so that a later exception can be traced to its variable. Values, refusals
 * and variables share one order, while the layout maps each received number to its place in it.
 */
#include "sim/msfs/watched_definition.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace quilmora {

namespace sc = simconnect;

namespace {

// An exception comes soon after the message it names, so only the latest are kept: rebuilds
// cannot grow the record without bound. An exception naming a forgotten one ends the connection
// like any other, and the next connection starts clean.
constexpr std::size_t kRememberedSends = 4 * kMostWatchedVariables;

std::string problem_text(const std::string& address, std::uint32_t exception) {
    return msfs_variable_address(address).name + " (exception " + std::to_string(exception) + ")";
}

}  // namespace

MsfsWatchedDefinition::MsfsWatchedDefinition(sc::SimConnectApi& api) : api_(api) {}

// An equal set returns early and so keeps its refusals and its running definition. Nothing is sent
// from here; the next advance() does that.
void MsfsWatchedDefinition::watch(const WatchedVariables& variables) {
    if (variables == variables_) return;
    std::unordered_map<std::string, std::pair<std::string, std::optional<double>>> kept;
    for (std::size_t p = 0; p < variables_.size(); ++p) {
        if (variables_[p].msfs) {
            kept.emplace(variables_[p].key, std::pair(*variables_[p].msfs, values_[p].second));
        }
    }
    variables_ = variables;
    values_.clear();
    for (const WatchedVariable& variable : variables_) {
        const auto found = kept.find(variable.key);
        // The same key under another address loses its value, which was read from something else.
        const bool same = found != kept.end() && variable.msfs == found->second.first;
        values_.emplace_back(variable.key, same ? found->second.second : std::nullopt);
    }
    // Refusals go with the old set, so a variable refused there is tried once more.
    refused_.assign(variables_.size(), false);
    problems_.clear();  // they were about the set that is gone
    rebuild_ = true;
}

// A new connection holds no definition of ours, so there is nothing to undo, and old send ids mean
// nothing on it. Refusals are kept: a refused variable is not tried again until the set changes.
void MsfsWatchedDefinition::attach(sc::Handle connection) {
    connection_ = connection;
    sent_.clear();
    defined_ = requested_ = false;
    start_build();
}

void MsfsWatchedDefinition::detach() {
    attach(nullptr);
}

bool MsfsWatchedDefinition::advance() {
    if (connection_ == nullptr) return true;
    if (rebuild_ && !undo()) return false;
    std::size_t added = 0;
    // Only additions sent count towards the limit, not variables passed over. With 150 definable
    // ones the polls add 64, 64 and 22, and the third also asks for the data.
    for (; next_ < variables_.size() && added < kMsfsAdditionsPerPoll; ++next_) {
        if (!definable(next_)) continue;
        if (!add(next_)) return false;
        ++added;
    }
    if (next_ < variables_.size() || requested_ || layout_.empty()) return true;
    requested_ = true;
    return api_.request_data_on_sim_object(connection_, request_id(), kMsfsWatchedDefinitionId,
                                           sc::kObjectIdUser, sc::kPeriodSecond,
                                           sc::kRequestFlagDefault, 0, 0, 0) == sc::kOk;
}

bool MsfsWatchedDefinition::take_exception(std::span<const std::byte> message) {
    if (message.size() < sizeof(sc::RecvException)) return false;
    sc::RecvException exception;
    std::memcpy(&exception, message.data(), sizeof exception);
    const auto found = sent_.find(exception.send_id);
    // This includes the data request, whose send id is not recorded; its exception is left to the
    // caller.
    if (found == sent_.end()) return false;
    if (found->second) refuse(*found->second, exception.exception);
    return true;
}

void MsfsWatchedDefinition::accept_data(const sc::RecvSimObjectData& fields,
                                        std::span<const std::byte> values) {
    if (!requested_ || fields.request_id != request_id()) return;  // an earlier build's
    // After a refusal the simulator sends fewer values than were added. With three added and the
    // second refused, two arrive, and the third variable's value would land on the second.
    if (fields.define_count != layout_.size()) return;
    if (values.size() < layout_.size() * sizeof(double)) return;
    for (std::size_t p = 0; p < layout_.size(); ++p) {
        double value;
        std::memcpy(&value, values.data() + p * sizeof(double), sizeof value);
        // If the variable at position 1 has no address, layout_ is {0, 2} and the second number
        // goes to values_[2].
        values_[layout_[p]].second = value;
    }
}

void MsfsWatchedDefinition::forget_values() {
    for (auto& [key, value] : values_) value.reset();
}

std::vector<VariableProblem> MsfsWatchedDefinition::take_problems() {
    return std::exchange(problems_, {});
}

// Touches only our own record, so the definition on the connection must be empty already. The new
// generation_ changes request_id(): the first build asks under 3.
void MsfsWatchedDefinition::start_build() {
    ++generation_;
    layout_.clear();
    next_ = 0;
    rebuild_ = false;
}

// The old request is stopped rather than left running, so the simulator does not go on sending
// what would only be dropped.
bool MsfsWatchedDefinition::undo() {
    // This must come before start_build(), as the request can be stopped only under the id it was
    // made with.
    if (requested_) {
        const sc::HResult stopped = api_.request_data_on_sim_object(
            connection_, request_id(), kMsfsWatchedDefinitionId, sc::kObjectIdUser,
            sc::kPeriodNever, sc::kRequestFlagDefault, 0, 0, 0);
        if (stopped != sc::kOk || !remember(std::nullopt)) return false;
        requested_ = false;
    }
    // Every build uses the same definition id, so without the clear new additions would follow the
    // old ones.
    if (defined_) {
        const sc::HResult cleared =
            api_.clear_data_definition(connection_, kMsfsWatchedDefinitionId);
        if (cleared != sc::kOk || !remember(std::nullopt)) return false;
        defined_ = false;
    }
    start_build();
    return true;
}

bool MsfsWatchedDefinition::definable(std::size_t position) const {
    return variables_[position].msfs.has_value() && !refused_[position];
}

bool MsfsWatchedDefinition::add(std::size_t position) {
    const MsfsVariableAddress address = msfs_variable_address(*variables_[position].msfs);
    defined_ = true;
    if (api_.add_to_data_definition(connection_, kMsfsWatchedDefinitionId, address.name.c_str(),
                                    address.unit.c_str(), sc::kDataTypeFloat64, 0.0f,
                                    sc::kUnused) != sc::kOk) {
        return false;
    }
    layout_.push_back(position);
    // Key and address are recorded rather than the position, which may belong to another variable
    // once watch() has run.
    return remember(Addition{variables_[position].key, *variables_[position].msfs});
}

// Must follow its message directly, since the library tells only the latest send id.
bool MsfsWatchedDefinition::remember(std::optional<Addition> addition) {
    std::uint32_t send_id = 0;
    if (api_.get_last_sent_packet_id(connection_, &send_id) != sc::kOk) return false;
    sent_.insert_or_assign(send_id, std::move(addition));
    // The map is ordered by send id, so while ids rise the first entry is the oldest.
    if (sent_.size() > kRememberedSends) sent_.erase(sent_.begin());
    return true;
}

// An addition for a set no longer watched, or a variable refused already, changes nothing.
void MsfsWatchedDefinition::refuse(const Addition& addition, std::uint32_t exception) {
    const auto variable = std::ranges::find_if(
        variables_, [&](const WatchedVariable& v) { return v.key == addition.key; });
    if (variable == variables_.end() || variable->msfs != addition.address) return;
    const auto position = static_cast<std::size_t>(variable - variables_.begin());
    // Additions from two builds can both be refused; the problem is told once.
    if (refused_[position]) return;
    refused_[position] = true;
    values_[position].second.reset();
    problems_.push_back({addition.key, "msfs", problem_text(addition.address, exception)});
    // One not added yet in this build is simply passed over when its turn comes.
    if (std::ranges::find(layout_, position) != layout_.end()) rebuild_ = true;
}

}  // namespace quilmora
