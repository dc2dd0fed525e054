#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/write.hpp>
#include <cstddef>
#include <functional>
#include <memory>

namespace quilmora::testing {

using IoDone = std::function<void(boost::system::error_code, std::size_t)>;

// One client's connection as the fake server sees it, a TCP socket or a pipe instance. Used on
// the server's thread only.
class Channel {
public:
    virtual ~Channel() = default;
    virtual void read_some(boost::asio::mutable_buffer buffer, IoDone done) = 0;
    virtual void write_all(boost::asio::const_buffer buffer, IoDone done) = 0;
    // Ends the connection, as a simulator that goes away; pending reads and writes fail.
    virtual void close() = 0;
};

template <class Stream>
class StreamChannel final : public Channel {
public:
    explicit StreamChannel(Stream stream) : stream_(std::move(stream)) {}
    void read_some(boost::asio::mutable_buffer buffer, IoDone done) override {
        stream_.async_read_some(buffer, std::move(done));
    }
    void write_all(boost::asio::const_buffer buffer, IoDone done) override {
        boost::asio::async_write(stream_, buffer, std::move(done));
    }
    void close() override {
        boost::system::error_code ignored;
        stream_.close(ignored);
    }

private:
    Stream stream_;
};

// Where the fake server's clients come from: each accepted one goes to `accepted`, on the
// server's thread, until the listener is destroyed.
class Listener {
public:
    using Accepted = std::function<void(std::unique_ptr<Channel>)>;
    virtual ~Listener() = default;
    virtual void start(Accepted accepted) = 0;
};

}  // namespace quilmora::testing
