#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quilmora::testing {

// A child process with pipes on stdin and stdout, for tests of the real binary.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void write_line(const std::string& line);
    void close_stdin();
    // The next stdout line, or nothing when the deadline passes or the output ends.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    // Exit status, or nothing when it is still running after the timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);

private:
    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
};

}  // namespace quilmora::testing
