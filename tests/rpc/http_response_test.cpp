#include "rpc/http_response.h"

#include <gtest/gtest.h>

namespace {

using rpc::HttpResponse;

// The head as HTTP/1.0 and 1.1 clients must read it: the connection's fate by version, the body's
// length or its chunks, the reason of the status.
TEST(HttpResponseHead, SaysWhatTheClientNeedsToReadTheAnswer) {
  struct Case {
    int status;
    unsigned version;
    bool keepAlive;
    bool chunked;
    const char* head;
  };
  const Case cases[] = {
      {200, 11, true, false, "HTTP/1.1 200 OK\r\nServer: s\r\nContent-Length: 4\r\n\r\n"},
      {413, 11, false, false,
       "HTTP/1.1 413 Payload Too Large\r\nServer: s\r\nConnection: close\r\nContent-Length: 4\r\n\r\n"},
      {200, 10, true, false, "HTTP/1.0 200 OK\r\nServer: s\r\nConnection: keep-alive\r\nContent-Length: 4\r\n\r\n"},
      {503, 10, false, false, "HTTP/1.0 503 Service Unavailable\r\nServer: s\r\nContent-Length: 4\r\n\r\n"},
      {200, 11, true, true, "HTTP/1.1 200 OK\r\nServer: s\r\nTransfer-Encoding: chunked\r\n\r\n"},
  };
  for (const Case& c : cases) {
    HttpResponse response{c.status, c.version};
    response.Set("Server", "s");
    response.body() = "abcd";
    response.keepAlive(c.keepAlive);
    response.chunked(c.chunked);
    EXPECT_EQ(response.Head(), c.head);
  }
}

TEST(HttpResponseHead, KeepsFieldsInOrderAndFindsThemByAnyCase) {
  HttpResponse response{200, 11};
  response.Set("Content-Type", "application/json");
  response.SetJoined("Pragma", "dssession=", std::string("ab"), ",dssessionexpires=", "9");
  EXPECT_EQ(response.Field("pragma"), "dssession=ab,dssessionexpires=9");
  EXPECT_EQ(response.Field("CONTENT-TYPE"), "application/json");
  EXPECT_EQ(response.Field("Content-Encoding"), "");
  EXPECT_EQ(response.Head(),
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nPragma: dssession=ab,dssessionexpires=9\r\n"
            "Content-Length: 0\r\n\r\n");
}

}  // namespace
