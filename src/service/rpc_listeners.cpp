// Placeholder listeners until the RPC transports plug in here: they bind the HTTP and TCP ports, so
// a port in use is reported for real, and close every connection they accept.
#include <utility>  // before Boost.Asio, whose coroutine header needs std::exchange

#include <boost/asio.hpp>
#include <optional>
#include <string>
#include <thread>

#include "service/listeners.h"

namespace service {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

class PlaceholderListeners final : public Listeners {
 public:
  ~PlaceholderListeners() override { Stop(); }

  void Start(const ListenerPorts& ports) override {
    Stop();
    io_.restart();
    try {
      Listen(ports.http);
      Listen(ports.tcp);
    } catch (...) {
      acceptors_.clear();
      throw;
    }
    guard_.emplace(asio::make_work_guard(io_));
    thread_ = std::thread([this] { io_.run(); });
  }

  void Stop() override {
    if (thread_.joinable()) {
      asio::post(io_, [this] { acceptors_.clear(); });
      guard_.reset();
      io_.stop();
      thread_.join();
    }
    acceptors_.clear();
  }

 private:
  void Listen(std::uint16_t port) {
    auto acceptor = std::make_unique<tcp::acceptor>(io_);
    boost::system::error_code error;
    const tcp::endpoint endpoint(tcp::v4(), port);
    acceptor->open(endpoint.protocol(), error);
    if (!error) acceptor->set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) acceptor->bind(endpoint, error);
    if (!error) acceptor->listen(asio::socket_base::max_listen_connections, error);
    if (error)
      throw ListenerError("Não foi possível escutar na porta " + std::to_string(port) + ": " +
                          error.message());
    Accept(*acceptor);
    acceptors_.push_back(std::move(acceptor));
  }

  void Accept(tcp::acceptor& acceptor) {
    acceptor.async_accept([this, &acceptor](boost::system::error_code error, tcp::socket socket) {
      if (error == asio::error::operation_aborted) return;
      boost::system::error_code ignored;
      socket.close(ignored);
      Accept(acceptor);
    });
  }

  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard_;
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Listeners> MakeRpcListeners(const ServerContext&) {
  return std::make_unique<PlaceholderListeners>();
}

}  // namespace service
