#include <windows.h>

#include <boost/asio/windows/overlapped_ptr.hpp>
#include <boost/asio/windows/stream_handle.hpp>
#include <optional>
#include <stdexcept>

#include "fake_simconnect_channel.h"
#include "fake_simconnect_server.h"

namespace quilmora::testing {
namespace {

namespace asio = boost::asio;
using PipeHandle = asio::windows::stream_handle;

constexpr DWORD kPipeBuffer = 64 * 1024;

// Serves a named pipe with a new instance waiting for each client, so that a client that
// reconnects finds one free.
class PipeListener final : public Listener {
public:
    PipeListener(asio::io_context& io, std::wstring name) : io_(io), name_(std::move(name)) {
        // The first instance is made here, so that clients find the pipe once this returns.
        waiting_.emplace(io_, make_instance(FILE_FLAG_FIRST_PIPE_INSTANCE));
    }

    void start(Accepted accepted) override {
        if (!waiting_) waiting_.emplace(io_, make_instance(0));
        asio::windows::overlapped_ptr connected(
            io_, [this, accepted](boost::system::error_code error, std::size_t) {
                if (error) return;  // the listener is going away
                accepted(std::make_unique<StreamChannel<PipeHandle>>(std::move(*waiting_)));
                waiting_.reset();
                start(accepted);
            });
        const BOOL done = ::ConnectNamedPipe(waiting_->native_handle(), connected.get());
        const DWORD error = done ? ERROR_SUCCESS : ::GetLastError();
        if (error == ERROR_IO_PENDING) {
            connected.release();  // the system completes it
        } else if (error == ERROR_PIPE_CONNECTED || error == ERROR_SUCCESS) {
            connected.complete({}, 0);  // a client came between creating and connecting
        } else {
            connected.complete(boost::system::error_code(static_cast<int>(error),
                                                         asio::error::get_system_category()),
                               0);
        }
    }

private:
    HANDLE make_instance(DWORD first) const {
        const HANDLE pipe = ::CreateNamedPipeW(
            name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | first,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
            PIPE_UNLIMITED_INSTANCES, kPipeBuffer, kPipeBuffer, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create the test pipe");
        return pipe;
    }

    asio::io_context& io_;
    std::wstring name_;
    std::optional<PipeHandle> waiting_;  // the instance no client has taken yet
};

}  // namespace

FakeSimConnectServer::FakeSimConnectServer(const PipeName& pipe, std::uint32_t protocol)
    : FakeSimConnectServer(NotServing{}, protocol) {
    serve([&pipe](asio::io_context& context) {
        return std::make_unique<PipeListener>(context, pipe.name);
    });
}

}  // namespace quilmora::testing
