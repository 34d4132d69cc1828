/*
 * Accepts connections and answers their requests with coroutines on a shared io_context. Start
 * binds the port and starts the threads; Accept spawns ServePlain or ServeTls for each socket, and
 * both hand their stream to Serve, which loops over its requests. For each one Serve reads the
 * header, asks the Api for the route's body limit, reads the body, calls Handle and writes the
 * answer. The Api and the log are shared by all connections, while buffer, parser and deadlines
 * belong to one. Stop ends the io_context and joins the threads.
 */
#include "server/http/HttpServer.h"

#include <boost/asio/async_result.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace srv {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using asio::use_awaitable;

namespace {
constexpr auto kIdle = std::chrono::seconds(60);      // a keep-alive connection waiting for its next request
constexpr auto kTransfer = std::chrono::seconds(30);  // a request's body, an answer's writing, a handshake
constexpr size_t kDrainLimit = 1024 * 1024;

template <class S>
std::string Str(const S& sv) {
  return std::string(sv.data(), sv.size());
}

// Closes only the sending half, so the client reads the last answer and then the end of the
// stream. An error is dropped, as the connection is ending anyway.
void Shutdown(beast::tcp_stream& s) {
  beast::error_code ec;
  s.socket().shutdown(tcp::socket::shutdown_send, ec);
}
}  // namespace

// Members are destroyed last to first, so the acceptor and the signal set go before the io_context
// they use. The threads must be joined by then, which Stop does: destroying a joinable std::thread
// terminates the process.
struct HttpServer::Impl {
  Config config;
  Api& api;
  RequestLog& log;
  std::unique_ptr<ssl::context> tls;  // before the context: connections still open at the end use it
  asio::io_context ioc;
  tcp::acceptor acceptor{ioc};
  std::vector<std::thread> threads;
  asio::signal_set signals{ioc};

  // The thread count is read from `config`, not from `c`, which has been moved from by then;
  // `config` must stay declared before `ioc`.
  Impl(Config c, Api& a, RequestLog& l)
      : config(std::move(c)), api(a), log(l), ioc(std::max(1, config.threads)) {}

  asio::awaitable<void> Accept() {
    for (;;) {
      beast::error_code ec;
      // Each socket gets its own strand, and its coroutine is spawned on it below, so one
      // connection's handlers never run at the same time although several threads share the
      // io_context.
      tcp::socket socket =
          co_await acceptor.async_accept(asio::make_strand(ioc), asio::redirect_error(use_awaitable, ec));
      if (ec) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
        // Out of descriptors, or a connection reset before it was taken: wait a moment rather than spin.
        asio::steady_timer pause(ioc, std::chrono::milliseconds(50));
        co_await pause.async_wait(asio::redirect_error(use_awaitable, ec));
        continue;
      }
      // Both calls report through `ec` because an exception would end Accept, and with it all
      // accepting. A client already gone is found out by its first read.
      socket.set_option(tcp::no_delay(true), ec);
      std::string remote = socket.remote_endpoint(ec).address().to_string();
      auto ex = socket.get_executor();
      if (tls)
        asio::co_spawn(ex, ServeTls(std::move(socket), std::move(remote)), asio::detached);
      else
        asio::co_spawn(ex, ServePlain(std::move(socket), std::move(remote)), asio::detached);
    }
  }

  // The socket and the address are taken by value: the coroutine's frame must own them once Accept
  // has moved on.
  asio::awaitable<void> ServePlain(tcp::socket socket, std::string remote) {
    beast::tcp_stream stream(std::move(socket));
    if (co_await Serve(stream, remote)) Shutdown(stream);
  }

  asio::awaitable<void> ServeTls(tcp::socket socket, std::string remote) {
    beast::ssl_stream<beast::tcp_stream> stream(std::move(socket), *tls);
    beast::error_code ec;
    beast::get_lowest_layer(stream).expires_after(kTransfer);
    co_await stream.async_handshake(ssl::stream_base::server, asio::redirect_error(use_awaitable, ec));
    if (ec) co_return;
    if (co_await Serve(stream, remote)) {
      // Closing TLS waits for the client's reply, so it needs a deadline of its own.
      beast::get_lowest_layer(stream).expires_after(kTransfer);
      co_await stream.async_shutdown(asio::redirect_error(use_awaitable, ec));
    }
  }

  // Waits for `later`'s Resume, then comes back to this connection's strand with the rest of the request.
  static auto Later(std::shared_ptr<std::function<void(Resume)>> later) {
    return asio::async_initiate<decltype(use_awaitable), void(std::function<Response()>)>(
        [later](auto handler) {
          // std::function needs a copyable callable and the handler can only be moved, so it is
          // held by a shared_ptr. It can be completed once: `later` must call its Resume exactly
          // once, or the connection stays suspended.
          auto held = std::make_shared<decltype(handler)>(std::move(handler));
          (*later)([held](std::function<Response()> rest) {
            const auto ex = asio::get_associated_executor(*held);
            asio::post(ex, [held, rest = std::move(rest)]() mutable { std::move (*held)(std::move(rest)); });
          });
        },
        use_awaitable);
  }

  // Serves requests until the client closes, a timeout, or an answer that closes; true when the server
  // should close its side politely.
  template <class Stream>
  asio::awaitable<bool> Serve(Stream& stream, const std::string& remote) {
    // Lives across the loop because a read may take in the start of the next request; the parser
    // is new for each.
    beast::flat_buffer buffer;
    for (;;) {
      beast::error_code ec;
      http::request_parser<http::string_body> parser;
      parser.header_limit(16 * 1024);
      // A body up to kDrainLimit is read even when its route takes less, so the client hears the 413
      // instead of a reset connection.
      parser.body_limit(kDrainLimit);
      // One deadline covers the wait and the whole header, so a slowly sent header gets no extra
      // time.
      beast::get_lowest_layer(stream).expires_after(kIdle);
      co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
      const auto start = std::chrono::steady_clock::now();
      // A declared length over kDrainLimit is reported with the header and goes on to a 413
      // without its body being read. Other errors end the connection, politely only when the
      // client closed between requests.
      bool tooLarge = ec == http::error::body_limit;
      if (ec && !tooLarge) co_return ec == http::error::end_of_stream;
      const auto& head = parser.get();
      const size_t limit = Api::BodyLimit(Str(head.method_string()), Str(head.target()));
      if (!tooLarge) {
        // A declared length over the route's limit leaves the parser at kDrainLimit, so the body
        // is read and dropped. Otherwise the parser's limit is lowered, which also stops a chunked
        // body that declares no length. With a route limit of 64 KiB, 100 KiB declared is read and
        // then answered 413.
        const auto length = parser.content_length();
        tooLarge = length && *length > limit;
        if (!tooLarge) parser.body_limit(limit);
        beast::get_lowest_layer(stream).expires_after(kTransfer);
        // A client that asks first (libcurl does for bodies over 1 KiB) is told to send the body now,
        // instead of waiting its own second before sending it anyway.
        if (!tooLarge && beast::iequals(Str(head[http::field::expect]), std::string_view("100-continue"))) {
          http::response<http::empty_body> go{http::status::continue_, head.version()};
          co_await http::async_write(stream, go, asio::redirect_error(use_awaitable, ec));
          if (ec) co_return false;
        }
        co_await http::async_read(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
        tooLarge = tooLarge || ec == http::error::body_limit;
        if (ec && !tooLarge) co_return false;
      }

      Response r;
      // Stays false for a 413: unread body bytes may still follow, and would be taken for the next
      // request.
      bool keepAlive = false;
      unsigned version = 11;
      std::string method = "OTHER";
      if (tooLarge) {
        r.status = 413;
        r.error = "too_large";
        r.body = R"({"error":"too_large","message":"the body is larger than this route takes"})";
        method = Str(head.method_string());
        version = head.version();
      } else {
        // Moves the message out of the parser, so `head` must not be read after this.
        http::request<http::string_body> req = parser.release();
        Request in;
        in.method = Str(req.method_string());
        in.target = Str(req.target());
        in.remote = remote;
        in.authorization = Str(req[http::field::authorization]);
        in.origin = Str(req[http::field::origin]);
        in.body = std::move(req.body());
        method = in.method;
        keepAlive = req.keep_alive();
        version = req.version();
        // Covers the resumed `rest` as well as Handle. The exception's text goes neither to the
        // client nor to the log, and the connection stays open if the request asked for it.
        try {
          r = api.Handle(in);
          if (r.later) {
            // A replay being played elsewhere: this connection waits for it without holding a thread.
            std::function<Response()> rest =
                co_await Later(std::make_shared<std::function<void(Resume)>>(std::move(r.later)));
            r = rest();
          }
        } catch (const std::exception&) {
          r = Response{};
          r.status = 500;
          r.error = "internal";
          r.body = R"({"error":"internal","message":"the server failed this request"})";
        }
      }

      http::response<http::string_body> res{static_cast<http::status>(r.status), version};
      res.set(http::field::server, "norrik-server");
      if (!r.contentType.empty()) res.set(http::field::content_type, r.contentType);
      // `set` replaces a field of the same name, so these win over the two above.
      for (const auto& [k, v] : r.headers) res.set(k, v);
      res.keep_alive(keepAlive);
      res.body() = std::move(r.body);
      // Derives Content-Length from the body, so the body must be in place first.
      res.prepare_payload();
      // Counted before the answer goes out, so whoever reads the answer finds it already counted.
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // Only our own words for a method: a client's invented one is not written anywhere.
      static const char* known[] = {"GET", "POST", "PUT", "DELETE", "OPTIONS", "HEAD", "PATCH"};
      std::string shown = "OTHER";
      for (const char* k : known)
        if (method == k) shown = k;
      api.metrics().Record(shown, r.route, r.status, seconds);
      log.Write(shown, r.route, r.status, seconds, r.error, r.detail);
      beast::get_lowest_layer(stream).expires_after(kTransfer);
      co_await http::async_write(stream, res, asio::redirect_error(use_awaitable, ec));
      if (ec) co_return false;
      if (!keepAlive) co_return true;
    }
  }
};

HttpServer::HttpServer(Config config, Api& api, RequestLog& log)
    : impl_(std::make_unique<Impl>(std::move(config), api, log)) {}

// Harmless after an earlier Stop, which leaves no threads to join.
HttpServer::~HttpServer() {
  Stop();
}

uint16_t HttpServer::Start() {
  Impl& m = *impl_;
  // Either path alone turns TLS on, so a missing half fails at loading instead of falling back to
  // plain HTTP.
  if (!m.config.tlsCert.empty() || !m.config.tlsKey.empty()) {
    m.tls = std::make_unique<ssl::context>(ssl::context::tls_server);
    m.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                       ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    beast::error_code ec;
    m.tls->use_certificate_chain_file(m.config.tlsCert, ec);
    if (ec) throw std::runtime_error("cannot load the certificate " + m.config.tlsCert + ": " + ec.message());
    m.tls->use_private_key_file(m.config.tlsKey, ssl::context::pem, ec);
    if (ec) throw std::runtime_error("cannot load the key " + m.config.tlsKey + ": " + ec.message());
  }
  beast::error_code ec;
  const auto address = asio::ip::make_address(m.config.host, ec);
  if (ec) throw std::runtime_error("not an address: " + m.config.host);
  const tcp::endpoint at{address, m.config.port};
  m.acceptor.open(at.protocol(), ec);
  // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
  if (!ec) m.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) m.acceptor.bind(at, ec);
  if (!ec) m.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    throw std::runtime_error("cannot listen on " + m.config.host + ":" + std::to_string(m.config.port) +
                             ": " + ec.message());
  const uint16_t port = m.acceptor.local_endpoint().port();
  // Must come before the threads: run() returns at once when the io_context has no work, and the
  // pending accept is what keeps them in it.
  asio::co_spawn(m.ioc, m.Accept(), asio::detached);
  for (int i = 0; i < std::max(1, m.config.threads); ++i) m.threads.emplace_back([&m] { m.ioc.run(); });
  return port;
}

void HttpServer::Stop() {
  Impl& m = *impl_;
  // Requests in progress are cut off: their coroutines stay suspended until the io_context is
  // destroyed. Not to be called from a server thread, which would join itself.
  m.ioc.stop();
  for (std::thread& t : m.threads)
    if (t.joinable()) t.join();
  m.threads.clear();
}

void HttpServer::RunUntilSignalled() {
  Impl& m = *impl_;
  m.signals.add(SIGINT);
  m.signals.add(SIGTERM);
  // The handler runs on a server thread, so it only stops the io_context and leaves the joining to
  // the caller's thread below.
  m.signals.async_wait([&m](const beast::error_code&, int) { m.ioc.stop(); });
  for (std::thread& t : m.threads)
    if (t.joinable()) t.join();
  Stop();
}

}  // namespace srv
