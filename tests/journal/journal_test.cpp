// The upload journal end to end: order and photo uploads over HTTP on the stand-in ERP with the
// server's journal in its temporary home folder; the administrator's commands on that journal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "config/korvy.h"
#include "journal/journal.h"
#include "metrics/counters.h"
#include "ops/pages.h"
#include "order_client.h"
#include "purchases_fixture.h"
#include "service/journal_commands.h"
#include "service/service_process.h"
#include "text/base64.h"
#include "transfer/converters.h"
#include "transfer/schema.h"

namespace {

using namespace orderstest;

// Two products and default fields otherwise. On a fresh server the first committed upload of it is
// answered with code 101001 and the next new document with 101002, which the tests below rely on.
Pedido Quotation() {
  Pedido p;
  p.produtos = {{"P1", "2", "10"}, {"P2", "3", "5.25"}};
  return p;
}

// mt19937 makes the bytes depend only on the seed, keeping only the low byte of each 32-bit draw.
// Different seeds give different bodies, so no two uploads look identical, and random bytes hardly
// compress.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
  return bytes;
}

constexpr const char* kOrderTarget = "/datasnap/rest/TServerMethods1/%22SincronizarPedido%22/";

// Sends an HTTP request and closes the connection without reading the answer, as a device whose
// network dropped or whose app was killed.
void SendAndHangUp(std::uint16_t port, const std::string& target, const std::string& body) {
  // ASSERT macros in a void function return early, so a failed socket or connect ends the helper
  // without sending.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Content-Length lets the server read the whole body even though this side closes without
  // waiting for the answer.
  const std::string request = "POST " + target + " HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n" +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  std::size_t sent = 0;
  while (sent < request.size()) {
    // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE and killing the test process. The loop
    // resends whatever a partial send left over.
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    ASSERT_GT(n, 0);
    sent += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// Runs SQL on the journal file beside the server (the tests age rows this way).
void JournalSql(const std::filesystem::path& home, const std::string& sql) {
  sqlite3* db = nullptr;
  // FileIn(home) is the same path the server's journal writes, so these updates land in the live
  // journal.
  ASSERT_EQ(sqlite3_open(journal::Journal::FileIn(home).c_str(), &db), SQLITE_OK);
  // The server's writer may hold the database, and the 5000 ms busy timeout waits for it instead
  // of failing at once with SQLITE_BUSY.
  sqlite3_busy_timeout(db, 5000);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // The message is copied before sqlite3_free, and the database is closed before the assertion,
  // which returns on failure.
  const std::string text = message != nullptr ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text;
}

// An empty filter lists every row. List gives the newest first, so the tests read front() as the
// latest row and back() as the oldest.
std::vector<journal::Row> Rows() { return journal::ProcessJournal()->List({}); }

// The outcomes of the journal's rows, oldest first.
std::vector<std::string> Outcomes() {
  std::vector<std::string> names;
  // Inserting each name at the front reverses List's newest-first order into oldest first.
  for (const journal::Row& row : Rows()) names.insert(names.begin(), std::string(journal::OutcomeName(row.outcome)));
  return names;
}

struct CommandResult {
  int code = 0;
  std::string out, err;
};

CommandResult Command(const std::filesystem::path& home, const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  // Runs the administrator's journal command in this process with the server's home, capturing
  // both streams and the exit code.
  const int code = service::RunJournalCommand(home, arguments, out, err);
  return {code, out.str(), err.str()};
}

class JournalTest : public ::testing::Test {
 protected:
  // Each test gets its own server and home, and no journal is installed until StartJournal.
  void SetUp() override {
    server_ = StartServer();
    client_ = std::make_unique<rpctest::HttpClient>(server_->http());
  }
  // The journal is process-wide, so clearing it stops the next test from writing into this test's
  // home.
  void TearDown() override { journal::SetProcessJournal(nullptr); }

  void StartJournal(journal::JournalSettings settings = {}) {
    // Must run before the uploads that should be journaled. Calling it again replaces the process
    // journal.
    journal::SetProcessJournal(journal::Journal::ForServer(server_->home(), settings));
  }
  std::string Q(const std::string& sql) { return Scalar(*server_, sql); }
  std::string Log() { return server_->Log(); }

  std::unique_ptr<rpctest::TestServer> server_;
  std::unique_ptr<rpctest::HttpClient> client_;
};

TEST_F(JournalTest, AnOrderWhoseAnswerWasLostIsAnsweredFromTheJournalWhenSentAgain) {
  StartJournal();
  const std::string body = PedidoJSON({Quotation()});
  // The metrics are process-wide, so the check is a difference from this reading.
  const auto replayedBefore = metrics::ReadFigures().uploadsReplayed;
  SendAndHangUp(server_->http(), kOrderTarget, body);
  // The server goes on processing after the hang-up, so the row turns committed only some time
  // later and the test polls for it.
  ASSERT_TRUE(rpctest::Eventually([] { return Outcomes() == std::vector<std::string>{"committed"}; }));
  const journal::Row first = Rows().front();
  EXPECT_EQ(first.method, "SincronizarPedido");
  EXPECT_EQ(first.operatorCode, "1");
  EXPECT_EQ(first.address, "127.0.0.1");
  EXPECT_EQ(first.answer, true);
  EXPECT_EQ(first.outValues, "{\"vCodigoRetorno\":101001}");
  EXPECT_TRUE(first.bodyKept);
  EXPECT_EQ(first.bodyBytes, body.size());

  // Sent again, twice: nothing is written, and both get what the first call answered.
  const rpctest::HttpReply second = client_->Request("POST", kOrderTarget, body);
  // A new client, and so a new connection, shows that the replay does not depend on the
  // connection.
  const rpctest::HttpReply third = rpctest::HttpClient(server_->http()).Request("POST", kOrderTarget, body);
  EXPECT_EQ(second.body, "{\"result\":[101001,true]}");
  EXPECT_EQ(third.body, second.body);
  EXPECT_EQ(Q("SELECT count(*) FROM cotacao"), "1");
  EXPECT_EQ(Q("SELECT count(*) FROM pecas_cotacao"), "2");
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{"committed", "replayed", "replayed"}));
  EXPECT_EQ(Rows().front().resendOf, first.id);
  // One replay each for the second and third sends.
  EXPECT_EQ(metrics::ReadFigures().uploadsReplayed - replayedBefore, 2u);
  // The commit's moment in the log's own form (the date alone at exactly midnight).
  const std::regex line(
      " - Erro: Reenvio de SincronizarPedido já gravado em \\d\\d/\\d\\d/\\d{4}( \\d\\d:\\d\\d:\\d\\d)?: nada foi "
      "gravado de novo\r\n");
  const std::string log = Log();
  // Counts the matches of the pattern, one log line per replay.
  EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator()), 2) << log;

  // Another body (one more product) is another upload.
  Pedido other = Quotation();
  // One more product changes the body, so it is not taken as a resend and gets the next code,
  // 101002.
  other.produtos.push_back({"P1", "1", "1"});
  EXPECT_EQ(Upload(*client_, PedidoJSON({other})).vCodigoRetorno, 101002);
}

TEST_F(JournalTest, TheSameBodyRunsAgainAfterTheWindowOrWithTheWindowOff) {
  // First case: a 24-hour window with the first row aged 25 hours. Second case: window 0, which
  // turns resend detection off, so the row is not aged.
  const struct {
    const char* name;
    int windowHours;
    int ageHours;  // of the first call's row before the second is sent
  } cases[] = {{"past the window", 24, 25}, {"window off", 0, 0}};
  for (const auto& c : cases) {
    // Each case replaces the fixture's server and journal, so the counts and codes start again
    // from a fresh ERP.
    server_ = StartServer();
    client_ = std::make_unique<rpctest::HttpClient>(server_->http());
    journal::JournalSettings settings;
    settings.resendWindowHours = c.windowHours;
    StartJournal(settings);
    const std::string body = PedidoJSON({Quotation()});
    ASSERT_TRUE(Upload(*client_, body).result) << c.name;
    if (c.ageHours > 0) {
      // 25 hours is 90,000,000 ms. Both started_ms and ended_ms move back by it, so the row looks
      // 25 hours old.
      const std::string ms = std::to_string(std::int64_t{c.ageHours} * 3600 * 1000);
      JournalSql(server_->home(),
                 "UPDATE uploads SET started_ms = started_ms - " + ms + ", ended_ms = ended_ms - " + ms);
    }
    // Either way the same body runs again as a new document, 101002.
    const UploadAnswer again = Upload(*client_, body);
    EXPECT_TRUE(again.result) << c.name;
    EXPECT_EQ(again.vCodigoRetorno, 101002) << c.name;
    EXPECT_EQ(Q("SELECT count(*) FROM cotacao"), "2") << c.name;
    EXPECT_EQ(Outcomes(), (std::vector<std::string>{"committed", "committed"})) << c.name;
  }
}

TEST_F(JournalTest, TwoIdenticalUploadsAtOnceGiveOneDocumentAndEqualAnswers) {
  StartJournal();
  const std::string body = PedidoJSON({Quotation()});
  // The first call holds on the ERP's lock until the second has arrived.
  auto blocker = server_->erp().Connect();
  // An open transaction with an exclusive lock on cotacao blocks the first upload's insert until
  // Rollback.
  blocker->Begin();
  blocker->ExecuteNative("LOCK TABLE cotacao IN ACCESS EXCLUSIVE MODE");
  auto send = [&] { return rpctest::HttpClient(server_->http()).Request("POST", kOrderTarget, body); };
  auto first = std::async(std::launch::async, send);
  // The second call is sent only after the first has its running row, which fixes which call runs
  // and which waits.
  ASSERT_TRUE(rpctest::Eventually([] { return Outcomes() == std::vector<std::string>{"running"}; }));
  auto second = std::async(std::launch::async, send);
  // Half a second gives the second call time to reach the journal. A single running row shows it
  // is waiting instead of starting a row of its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Outcomes(), std::vector<std::string>{"running"});  // the second waits, it did not start a row
  // Releasing the lock lets the first call commit, and the waiting one is then answered with the
  // same body as a replay.
  blocker->Rollback();
  const rpctest::HttpReply a = first.get(), b = second.get();
  EXPECT_EQ(a.body, "{\"result\":[101001,true]}");
  EXPECT_EQ(b.body, a.body);
  EXPECT_EQ(Q("SELECT count(*) FROM cotacao"), "1");
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{"committed", "replayed"}));
}

TEST_F(JournalTest, AnIdenticalUploadThatWaitedPastTheLimitIsAskedToSendAgainLater) {
  journal::JournalSettings settings;
  // Identical calls wait at most 1 second for the running one.
  settings.identicalWait = std::chrono::seconds(1);
  StartJournal(settings);
  const std::string body = PedidoJSON({Quotation()});
  auto blocker = server_->erp().Connect();
  blocker->Begin();
  blocker->ExecuteNative("LOCK TABLE cotacao IN ACCESS EXCLUSIVE MODE");
  auto first = std::async(std::launch::async,
                          [&] { return rpctest::HttpClient(server_->http()).Request("POST", kOrderTarget, body); });
  ASSERT_TRUE(rpctest::Eventually([] { return Outcomes() == std::vector<std::string>{"running"}; }));
  // This call is synchronous, so the lock is still held while it waits. It returns past the
  // 1-second limit, and only then does Rollback release the first call.
  const rpctest::HttpReply second = rpctest::HttpClient(server_->http()).Request("POST", kOrderTarget, body);
  blocker->Rollback();
  // The refused call answers 503 with StillRunning's text and leaves no row, as the outcomes show.
  EXPECT_EQ(second.status, 503);
  EXPECT_EQ(second.body, std::string("{\"error\":\"") + journal::StillRunning().what() + "\"}");
  EXPECT_EQ(first.get().body, "{\"result\":[101001,true]}");
  EXPECT_EQ(Q("SELECT count(*) FROM cotacao"), "1");
  EXPECT_EQ(Outcomes(), std::vector<std::string>{"committed"});
}

TEST_F(JournalTest, AFailedUploadIsListedShownAndSentAgainByTheCommandOnceItsCauseIsFixed) {
  StartJournal();
  Pedido update = Quotation();
  // A code for an existing document makes this an update, and the ERP has no quotation 979797.
  update.codigoGestao = "979797";  // a document the ERP does not have
  const std::string body = PedidoJSON({update});
  const UploadAnswer failed = Upload(*client_, body);
  // The failure comes back in the answer's result with HTTP 200, not as an error status.
  ASSERT_EQ(failed.status, 200) << failed.body;
  ASSERT_FALSE(failed.result);
  ASSERT_EQ(Rows().size(), 1u);
  const journal::Row row = Rows().front();
  EXPECT_EQ(journal::OutcomeName(row.outcome), "failed");
  EXPECT_EQ(row.error, "Cotação 979797 não existe no ERP; nada foi gravado.");
  EXPECT_EQ(row.answer, false);
  const std::string id = std::to_string(row.id);

  // The administrator finds it with the filters, alone or not at all.
  const struct {
    std::vector<std::string> filter;
    bool listed;
  } filters[] = {{{"--outcome", "failed"}, true},
                 {{"--outcome", "committed"}, false},
                 {{"--method", "SincronizarPedido", "--operator", "1"}, true},
                 {{"--operator", "2"}, false},
                 {{"--since", "2000-01-01"}, true},
                 {{"--since", "01/01/2200 10:00"}, false}};
  for (const auto& f : filters) {
    std::vector<std::string> arguments{"list", "--json"};
    arguments.insert(arguments.end(), f.filter.begin(), f.filter.end());
    // Each filter is added after "list --json", and the row's id in the JSON output shows whether
    // it was listed.
    const CommandResult listed = Command(server_->home(), arguments);
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out.find("\"id\": " + id) != std::string::npos, f.listed) << f.filter[0] << listed.out;
  }
  // The command line reaches the commands after the switches; a wrong one is a usage error.
  EXPECT_EQ(service::RunService({"--home", server_->home().string(), "journal", "list", "--outcome", "lost"}),
            service::kExitUsage);
  // A show id that is not a number is a usage error.
  EXPECT_EQ(service::RunService({"--home", server_->home().string(), "journal", "show", "abc"}), service::kExitUsage);
  // Without --json the list is a table, and it carries the row's error text.
  const CommandResult table = Command(server_->home(), {"list"});
  EXPECT_NE(table.out.find("Cotação 979797 não existe no ERP"), std::string::npos) << table.out;

  // show: the body as indented JSON, parsed back to what was sent.
  const CommandResult shown = Command(server_->home(), {"show", id});
  ASSERT_EQ(shown.code, 0) << shown.err;
  // Four spaces before "type" show the body is printed indented rather than as sent.
  EXPECT_NE(shown.out.find("\n    \"type\": \"utPedido.TListaPedido\""), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\"FCodigo_Gestao\": \"979797\""), std::string::npos);

  // Not yet mended: a committed or unknown row is refused, and a resend that fails again says so.
  EXPECT_EQ(Command(server_->home(), {"resend", "999"}).code, service::kExitJournalUnavailable);
  // The resend command reaches the ERP through the enciphered keys of this INI file in home. User
  // and password are empty, and the database key holds the test ERP's connection string.
  config::IniFile file(server_->home() / "Korvylk32.dll");
  config::StoreEnciphered(file, config::kUserKey, "");
  config::StoreEnciphered(file, config::kPasswordKey, "");
  config::StoreEnciphered(file, config::kDatabaseKey, server_->erp().connectionString());
  // The quotation is still missing, so this resend runs and fails again and adds a second failed
  // row.
  EXPECT_EQ(Command(server_->home(), {"resend", id}).code, service::kExitResendNotCommitted);

  // The fixture gets the document; the command sends the row again and it commits.
  server_->erp().Exec(
      "INSERT INTO cotacao (cd_cotacao, cd_cliente, id, cd_forma_pagto, cd_tipo_pagto, dt_cotacao, vl_frete,"
      " vl_total_desconto) VALUES (979797, 10, 3, 1, 2, DATE '2026-03-05', 0, 0)");
  // Now that the ERP has quotation 979797, the resend commits and its output is JSON.
  const CommandResult resent = Command(server_->home(), {"resend", id, "--json"});
  ASSERT_EQ(resent.code, 0) << resent.out << resent.err;
  // The new row points back to the row it resent.
  EXPECT_NE(resent.out.find("\"resend_of\": " + id), std::string::npos) << resent.out;
  EXPECT_NE(resent.out.find("\"outcome\": \"committed\""), std::string::npos);
  EXPECT_NE(resent.out.find("\"vCodigoRetorno\": 979797"), std::string::npos);
  EXPECT_EQ(Q("SELECT count(*) FROM pecas_cotacao WHERE cd_cotacao = 979797"), "2");
  // The original failure, the resend that failed again, and the one that committed.
  EXPECT_EQ(Outcomes(), (std::vector<std::string>{"failed", "failed", "committed"}));
  // A committed row is not sent again.
  EXPECT_EQ(Command(server_->home(), {"resend", std::to_string(Rows().front().id)}).code,
            service::kExitJournalUnavailable);
  // The device sending it now is answered from the resend's row.
  EXPECT_EQ(Upload(*client_, body).vCodigoRetorno, 979797);
  // The device's own send of the body is replayed from the committed resend's row, answering code
  // 979797.
  EXPECT_EQ(Outcomes().back(), "replayed");
}

TEST_F(JournalTest, RetentionAndTheSizeCapRemoveTheOldestRows) {
  journal::JournalSettings settings;
  // Rows older than 2 days are removed, and the journal is kept under 1 MiB.
  settings.retentionDays = 2;
  settings.maxBytes = 1 << 20;
  StartJournal(settings);
  // Bodies that hardly compress: an observation of 400 KB of Base64 of random bytes, about 300 KB
  // each in the journal.
  const auto send = [&](int n) {
    Pedido p = Quotation();
    // Each n seeds different bytes, so every body differs and none counts as a resend.
    p.observacao = text::Base64Encode(RandomBytes(300 << 10, static_cast<unsigned>(n)));
    Upload(*client_, PedidoJSON({p}));
  };
  send(1);
  send(2);
  ASSERT_EQ(Rows().size(), 2u);
  // List is newest first, so back() is the oldest row.
  const std::int64_t oldest = Rows().back().id;
  // 3 days is 259,200,000 ms, past the 2-day retention. The row goes at the next write, send(3).
  JournalSql(server_->home(),
             "UPDATE uploads SET started_ms = started_ms - 3 * 86400000 WHERE id = " + std::to_string(oldest));
  send(3);
  std::vector<journal::Row> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);  // past the retention: gone
  // Rows oldest+1 and oldest+2 remain after the aged row is dropped.
  EXPECT_EQ(rows.back().id, oldest + 1);
  send(4);
  send(5);
  rows = Rows();
  // Three bodies of 300 KB fit in 1 MB, a fourth does not: the oldest went first.
  ASSERT_EQ(rows.size(), 3u);
  // After sends 4 and 5, rows oldest+1 to oldest+4 would hold four bodies of about 300 KB, over 1
  // MiB, so oldest+1 is removed and oldest+2 to oldest+4 remain.
  EXPECT_EQ(rows.back().id, oldest + 2);
  EXPECT_EQ(rows.front().id, oldest + 4);
}

TEST_F(JournalTest, EveryQueuedBodyIsInTheFileOnceTheJournalIsClosedEvenOneLargerThanTheQueue) {
  journal::JournalSettings settings;
  // An 8 MiB queue, while the third body, 12 MiB of random bytes in Base64, is larger than it.
  settings.queueBytes = 8 << 20;
  // This journal is used directly and not installed as the process journal.
  auto server = journal::Journal::ForServer(server_->home(), settings);
  // Calls that begin one after the other with bodies that hardly compress, faster than the writer
  // thread writes them; one is larger than the queue. Closing the journal writes what is queued.
  std::vector<std::string> bodies;
  for (const std::size_t mb : {2, 2, 12, 2, 2, 2})
    bodies.push_back(text::Base64Encode(RandomBytes(mb << 20, static_cast<unsigned>(bodies.size()))));
  const journal::CallOrigin origin{"SincronizarPedido", "s1", "127.0.0.1", 0};
  // Each call records a failed outcome with its body. The loop does not wait for the writer
  // between calls.
  for (const std::string& body : bodies)
    server->Begin(origin, body).Finish(journal::Outcome::kFailed, "falhou", false, "{}");
  // Destroying the journal must write everything still queued before it returns.
  server.reset();

  // A separate reader opens the same file only after the writer is gone.
  const auto reader = journal::Journal::ForAdministrator(server_->home(), {});
  std::vector<std::string> kept;
  // A row whose body was not kept gets a text no body can equal, so a dropped body fails the
  // comparison.
  for (const journal::Row& row : reader->List({})) kept.push_back(reader->Body(row.id).value_or("(só o hash)"));
  // Sorting both sides keeps the check independent of List's order.
  std::sort(kept.begin(), kept.end());
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(kept, bodies);
}

TEST_F(JournalTest, TheJournalFilesAreOwnerOnlyUnderUmask022) {
  // Under umask 022 new folders would be 0755 and files 0644. Expecting 0700 and 0600 shows the
  // journal sets its own modes. The old umask is restored after the upload.
  const mode_t saved = ::umask(022);
  StartJournal();
  ASSERT_TRUE(Upload(*client_, PedidoJSON({Quotation()})).result);
  ::umask(saved);
  const auto mode = [](const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
  };
  const std::filesystem::path file = journal::Journal::FileIn(server_->home());
  EXPECT_EQ(mode(file.parent_path()), 0700u);
  // SQLite's write-ahead log and shared-memory files must be owner-only as well.
  for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(mode(file.string() + suffix), 0600u) << suffix;
}

TEST_F(JournalTest, AReadOnlyJournalFolderLeavesUploadsWorkingAndIsLoggedOnce) {
  const std::filesystem::path folder = journal::Journal::FileIn(server_->home()).parent_path();
  std::filesystem::create_directory(folder);
  ::chmod(folder.c_str(), 0500);
  // Permissions do not stop root: the folder is made immutable as well.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  // The comma expression sets the immutable bit in flags before the second ioctl. immutable is
  // true only when the open and both ioctls succeed, which needs the privilege to change that
  // flag.
  const bool immutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  // Without immutability the test needs a folder this process cannot write, or there is nothing to
  // check.
  ASSERT_TRUE(immutable || ::access(folder.c_str(), W_OK) != 0) << "the test cannot make a read-only folder";
  // The error counter is process-wide, so the check is a difference.
  const auto errorsBefore = metrics::ReadFigures().journalErrors;
  StartJournal();
  const UploadAnswer first = Upload(*client_, PedidoJSON({Quotation()}));
  Pedido other = Quotation();
  other.observacao = "outro";
  const UploadAnswer second = Upload(*client_, PedidoJSON({other}));
  // The bit must be cleared before the folder's mode can be restored and the home removed.
  if (immutable) {
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  if (fd >= 0) ::close(fd);
  ::chmod(folder.c_str(), 0700);
  EXPECT_TRUE(first.result);
  EXPECT_TRUE(second.result);
  EXPECT_EQ(Q("SELECT count(*) FROM cotacao"), "2");
  // The opening and both uploads each count at least one error.
  EXPECT_GE(metrics::ReadFigures().journalErrors - errorsBefore, 3u);  // the opening and both uploads
  const std::string log = Log();
  const std::string line = " - Erro: Diário de envios: ";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  // A second search starting after the first match must find nothing: one log line covers all the
  // failures.
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "once a minute at most";
}

TEST_F(JournalTest, ATwentyMegabytePhotoUploadIsJournaledWithinTheCap) {
  // The purchases fixture has its own server, and the journal is installed on that server's home.
  const auto purchases = purchasestest::Start();
  journal::SetProcessJournal(journal::Journal::ForServer(purchases->server->home(), {}));
  // 20 MiB of random bytes, about 27 MiB once in Base64.
  const std::string photo = RandomBytes(20 << 20, 7);
  transfer::List list(transfer::ClassId::TListaFotos);
  transfer::Record& foto = list.Add();
  foto.Set(transfer::TFotos::FScanner, "FORNECE44");
  foto.Set(transfer::TFotos::FCd_Operador, "12");
  foto.Set(transfer::TFotos::FDt_Foto, "05/02/2026 10:00:00");
  foto.Set(transfer::TFotos::FFoto, text::Base64Encode(photo));
  const std::string body = transfer::ToJSON(&list);
  ASSERT_EQ(purchases->Upload("SincronizarFotos", body).body, "{\"result\":[true]}");
  const std::vector<journal::Row> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(journal::OutcomeName(rows[0].outcome), "committed");
  EXPECT_EQ(rows[0].operatorCode, "12");
  EXPECT_TRUE(rows[0].bodyKept);
  // With default settings the whole body is kept and counted at its full size.
  EXPECT_EQ(rows[0].bodyBytes, body.size());
  EXPECT_EQ(journal::ProcessJournal()->Body(rows[0].id), body);
}

TEST_F(JournalTest, TheStatusPageShowsTheLastUploadsWithTheirIdAndOutcome) {
  StartJournal();
  ASSERT_TRUE(Upload(*client_, PedidoJSON({Quotation()})).result);
  Pedido update = Quotation();
  update.codigoGestao = "979797";
  ASSERT_FALSE(Upload(*client_, PedidoJSON({update})).result);
  // The status view is built by hand from the journal's last rows, as many as the page shows.
  ops::StatusView view;
  view.journalOn = true;
  view.uploads = journal::ProcessJournal()->Last(ops::kUploadsShown);
  const std::string page = ops::RenderStatus(view);
  const std::size_t section = page.find("<section id=\"envios\">");
  ASSERT_NE(section, std::string::npos);
  // Only the uploads section is searched, so matches elsewhere on the page do not count.
  const std::string uploads = page.substr(section, page.find("</section>", section) - section);
  EXPECT_NE(uploads.find("<tr><td>2</td>"), std::string::npos) << uploads;
  EXPECT_NE(uploads.find("class=\"falha\">failed</td><td>Cotação 979797 não existe no ERP"), std::string::npos);
  EXPECT_NE(uploads.find("<tr><td>1</td>"), std::string::npos);
  EXPECT_NE(uploads.find("class=\"ok\">committed"), std::string::npos);
  // Row 2, the failed update, comes before row 1 in the page.
  EXPECT_LT(uploads.find("<tr><td>2</td>"), uploads.find("<tr><td>1</td>"));  // newest first
}

}  // namespace
