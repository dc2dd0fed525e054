#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/pipe_stream.h"

namespace quilmora {
namespace {

// The most one overlapped read or write carries.
constexpr DWORD kTransferSize = 64 * 1024;

// One overlapped read or write: its buffer must stay put until the system is done with it.
struct Transfer {
    Transfer() : buffer(kTransferSize) {
        overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~Transfer() { ::CloseHandle(overlapped.hEvent); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    OVERLAPPED overlapped{};
    std::vector<std::byte> buffer;
    bool pending = false;
};

enum class Outcome { done, pending, failed };

class PipeStream final : public ByteStream {
public:
    explicit PipeStream(HANDLE pipe) : pipe_(pipe) {}
    ~PipeStream() override {
        // The system writes into the transfers' buffers until each operation has ended.
        ::CancelIoEx(pipe_, nullptr);
        for (Transfer* transfer : {&read_, &write_}) {
            DWORD ignored = 0;
            if (transfer->pending)
                ::GetOverlappedResult(pipe_, &transfer->overlapped, &ignored, TRUE);
        }
        ::CloseHandle(pipe_);
    }
    PipeStream(const PipeStream&) = delete;
    PipeStream& operator=(const PipeStream&) = delete;

    // A pipe is connected from the moment it is opened.
    State state() override { return failed_ ? State::failed : State::connected; }

    // Takes the bytes into the write of its own once the previous write has finished.
    std::optional<std::size_t> send(std::span<const std::byte> bytes) override {
        if (failed_) return std::nullopt;
        if (bytes.empty()) return 0;
        switch (finish(write_, nullptr)) {
            case Outcome::failed:
                return fail();
            case Outcome::pending:
                return 0;
            case Outcome::done:
                break;
        }
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kTransferSize));
        std::memcpy(write_.buffer.data(), bytes.data(), size);
        if (!start(write_,
                   ::WriteFile(pipe_, write_.buffer.data(), size, nullptr, &write_.overlapped))) {
            return fail();
        }
        return size;
    }

    // Hands out what the last read brought, and starts the next read once all is handed out.
    std::optional<std::size_t> receive(std::span<std::byte> buffer) override {
        if (failed_) return std::nullopt;
        if (buffer.empty()) return 0;
        if (unread_ == 0) {
            Outcome read = finish(read_, &unread_);
            if (read == Outcome::done && unread_ == 0) {
                if (!start(read_, ::ReadFile(pipe_, read_.buffer.data(), kTransferSize, nullptr,
                                             &read_.overlapped))) {
                    return fail();
                }
                read = finish(read_, &unread_);
            }
            if (read == Outcome::failed) return fail();
            if (read == Outcome::pending) return 0;
            taken_ = 0;
        }
        const std::size_t length = std::min(buffer.size(), unread_);
        std::memcpy(buffer.data(), read_.buffer.data() + taken_, length);
        taken_ += length;
        unread_ -= length;
        return length;
    }

private:
    std::nullopt_t fail() {
        failed_ = true;
        return std::nullopt;
    }

    // Whether the ReadFile or WriteFile call that returned `completed` has set the transfer
    // going; finished at once or not, `finish` collects it.
    static bool start(Transfer& transfer, BOOL completed) {
        if (!completed && ::GetLastError() != ERROR_IO_PENDING) return false;
        transfer.pending = true;
        return true;
    }

    // Collects a pending transfer that has ended, without waiting for one that has not; `done`
    // with nothing to collect when none is pending. A closed peer ends a read as a failure.
    Outcome finish(Transfer& transfer, std::size_t* transferred) {
        if (!transfer.pending) return Outcome::done;
        DWORD count = 0;
        if (!::GetOverlappedResult(pipe_, &transfer.overlapped, &count, FALSE)) {
            if (::GetLastError() == ERROR_IO_INCOMPLETE) return Outcome::pending;
            transfer.pending = false;
            return Outcome::failed;
        }
        transfer.pending = false;
        if (transferred != nullptr) *transferred = count;
        return Outcome::done;
    }

    HANDLE pipe_;
    bool failed_ = false;
    Transfer read_;
    Transfer write_;
    std::size_t taken_ = 0;   // of the last read's bytes, handed out already
    std::size_t unread_ = 0;  // of the last read's bytes, still to hand out
};

}  // namespace

std::unique_ptr<ByteStream> open_pipe_stream(const std::wstring& name) {
    const HANDLE pipe = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    // No waiting for a busy pipe: the caller tries again later as it does after any failure.
    if (pipe == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<PipeStream>(pipe);
}

}  // namespace quilmora
