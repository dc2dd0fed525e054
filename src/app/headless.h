#pragma once

#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "base/event_sink.h"
#include "bridge/command_table.h"

namespace quilmora {

// Writes whole JSON lines, flushed one by one, from any thread.
class JsonLineWriter final : public EventSink {
public:
    explicit JsonLineWriter(std::ostream& out) : out_(out) {}

    void publish(std::string_view event, const nlohmann::ordered_json& payload) override;
    void write(const nlohmann::ordered_json& line);

private:
    std::mutex mutex_;
    std::ostream& out_;
};

// Answers one command line ({"id","command","args"}) through the table.
nlohmann::ordered_json answer_command_line(const CommandTable& table, const std::string& line);

// Reads command lines until end of input, answering each through `out`.
void serve_command_lines(const CommandTable& table, std::istream& in, JsonLineWriter& out);

}  // namespace quilmora
