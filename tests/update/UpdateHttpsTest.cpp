// The agent against a real TLS server on 127.0.0.1 (also reached as
// localhost), whose certificate comes from a throwaway CA made here and
// handed to the client as its trust store. Files of the served folder's
// ".redirects" (path TAB location) answer with a redirect, those of its
// ".trickles" (path TAB bytes a second) come that slowly.

#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "support/TestSupport.h"
#include "update/CUpdateAgent.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

// The listening socket is bound to port 0, so the system picks a free port and runs do not
// collide; the printed line carries that port and the process id. It is flushed because a pipe is
// buffered and serve_forever does not return, so the reader would otherwise wait without end. Both
// tables are read again for each request, so a test may add lines while the server runs. A path
// found in both tables is redirected, since redirects are looked up first.
constexpr char kServer[] = R"(import http.server, os, ssl, sys, time
root, cert, key = sys.argv[1:4]
def table(name):
    try:
        with open(os.path.join(root, name)) as lines:
            return dict(line.rstrip("\n").split("\t", 1) for line in lines if "\t" in line)
    except OSError:
        return {}
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)
    def log_message(self, *args):
        pass
    def do_GET(self):
        path = self.path.split("?", 1)[0]
        moved = table(".redirects").get(path)
        if moved:
            self.send_response(302)
            self.send_header("Location", moved)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        rate = table(".trickles").get(path)
        if not rate:
            return super().do_GET()
        with open(os.path.join(root, path.lstrip("/")), "rb") as served:
            body = served.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(1 / float(rate))
        except OSError:
            pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], os.getpid(), flush=True)
server.serve_forever()
)";

// Binary mode keeps the bytes as given, so that a CRC taken from `text` also holds for the served
// file. The unnamed stream closes at the end of its statement, which leaves the file complete on
// return.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so comparing the result with non-empty
// text also shows that the file exists.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Gives the CRC-32 in unsigned decimal, the form the manifest's crc attribute carries.
std::string CrcText(const std::string& text) {
    boost::crc_32_type crc;
    crc.process_bytes(text.data(), text.size());
    return std::to_string(crc.checksum());
}

// True only for exit status 0. Output is thrown away, so a failed step shows up only through the
// caller's assertion.
bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The server process, stopped by its own id.
class LoopbackServer {
public:
    // srv.pem and srv.key must already lie in `dir`. `exec` puts Python in the place of the shell
    // popen starts, so pclose waits for the server itself. If Python ends early, fscanf meets the
    // end of the pipe instead of blocking, and the port becomes 0.
    LoopbackServer(const fs::path& dir, const fs::path& root) {
        Write(dir / "server.py", kServer);
        const std::string command = "exec python3 '" + (dir / "server.py").string() + "' '" +
                                    root.string() + "' '" + (dir / "srv.pem").string() + "' '" +
                                    (dir / "srv.key").string() + "'";
        pipe_ = popen(command.c_str(), "r");
        // The line comes once the socket listens: no waiting on time.
        if (pipe_ && std::fscanf(pipe_, "%d %d", &port_, &pid_) != 2)
            port_ = 0;
    }
    // The signal has to come before pclose, which waits for a process that would otherwise serve
    // forever. The check on pid_ matters because kill with id 0 would signal the test's own
    // process group.
    ~LoopbackServer() {
        if (pid_ > 0)
            kill(pid_, SIGTERM);
        if (pipe_)
            pclose(pipe_);
    }
    int Port() const { return port_; }

private:
    FILE* pipe_ = nullptr;
    // Stays 0 when the server did not start; SetUp asserts on that.
    int port_ = 0;
    int pid_ = 0;
};

// Certificates made for the test, a served folder and the server on it.
class UpdateHttpsTest : public ::testing::Test {
protected:
    // The steps depend on each other: the CA, then the server's key and request, then the
    // certificate signed from both, and last the server that loads it. A skip or a failed
    // assertion returns early and leaves server_ null; the test body is then not run.
    void SetUp() override {
        if (!Shell("command -v python3") || !Shell("command -v openssl"))
            GTEST_SKIP() << "python3 and openssl are needed";
        const fs::path d = dir_.Path();
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        // Puts a space before the quoted path, so that it can follow an option directly.
        auto q = [](const fs::path& p) { return " '" + p.string() + "'"; };
        ASSERT_TRUE(Shell("openssl req -x509" + ec + " -keyout" + q(d / "ca.key") + " -out" +
                          q(d / "ca.pem") + " -days 2 -subj /CN=TestCA"));
        // This CA signs nothing the server uses. A client that trusts only other.pem must
        // therefore refuse the connection.
        ASSERT_TRUE(Shell("openssl req -x509" + ec + " -keyout" + q(d / "other.key") + " -out" +
                          q(d / "other.pem") + " -days 2 -subj /CN=OtherCA"));
        ASSERT_TRUE(Shell("openssl req" + ec + " -keyout" + q(d / "srv.key") + " -out" +
                          q(d / "srv.csr") + " -subj /CN=127.0.0.1"));
        // Both names are in the certificate so that a redirect to localhost passes the TLS check,
        // and only the rule about hosts can refuse it.
        Write(d / "ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        ASSERT_TRUE(Shell("openssl x509 -req -in" + q(d / "srv.csr") + " -CA" + q(d / "ca.pem") +
                          " -CAkey" + q(d / "ca.key") + " -CAcreateserial -days 2 -out" +
                          q(d / "srv.pem") + " -extfile" + q(d / "ext")));
        server_ = std::make_unique<LoopbackServer>(d, root_);
        ASSERT_NE(server_->Port(), 0);
        config_.server = Address("127.0.0.1", "/");
        config_.programId = "{id}";
        config_.version = "1.0";
        config_.userData = d / "data" / "Tarquil";
        config_.installData = d / "install";
        // Midnight at the start of day 20000 since the epoch: 1,728,000,000 seconds, which still
        // fits a 32-bit int.
        config_.now = 86400 * 20000;
    }

    // Needs the running server, since the port is known only after its start.
    std::string Address(const std::string& host, const std::string& path) const {
        return "https://" + host + ":" + std::to_string(server_->Port()) + path;
    }
    // Where the agent asks for `path` of the data folders.
    static std::string Download(const std::string& path) {
        // The 1.0 in the path is the version set in config_ and named by the manifests here.
        // "values/a.tqx" becomes "/sites/default/files/tqx_update/1.0/values/a.tqx".
        return "/sites/default/files/tqx_update/1.0/" + path;
    }
    // `path` begins with a slash, as in a request. It is cut off because joining an absolute path
    // to root_ would drop root_ and write outside the served folder.
    void Serve(const std::string& path, const std::string& text) {
        Write(root_ / path.substr(1), text);
    }
    // Appends, so one table can hold several paths. Unlike Serve it makes no folder: call Serve
    // first, or root_ does not exist and the line is lost.
    void AddLine(const char* table, const std::string& path, const std::string& value) {
        std::ofstream(root_ / table, std::ios::app) << path << '\t' << value << '\n';
    }
    // Reads config_ at the time of the call, so a test can change a setting before it. The cancel
    // flag stays false throughout.
    UpdateOutcome Run(HttpClient& http) {
        std::atomic<bool> cancel{false};
        return RunUpdate(config_, http, nullptr, cancel);
    }

    // The order of these members counts: root_ is built from dir_, and destruction in reverse
    // stops the server before dir_ goes.
    test::TempDir dir_;
    fs::path root_ = dir_.Path() / "www";
    std::unique_ptr<LoopbackServer> server_;
    UpdateRunConfig config_;
};

TEST_F(UpdateHttpsTest, InstallsFromATrustedLoopbackServerAndRefusesAnUntrustedOne) {
    const std::string u = "u := 1\n", t = "task\n";
    Serve("/tarquil_update.php",
          "<tqx_version>1.0</tqx_version><dir name=\"values\"><dir name=\"Units\"><file crc=\"" +
              CrcText(u) + "\">u.tqx</file></dir></dir><dir name=\"tasks\"><dir name=\"A\">" +
              "<file crc=\"" + CrcText(t) + "\">t.tqx</file></dir></dir>");
    Serve(Download("values/Units/u.tqx"), u);
    Serve(Download("tasks/A/t.tqx"), t);

    CurlHttpClient untrusted(dir_.Path() / "other.pem");
    // The refused run comes first, while the data folder does not exist yet; after a successful
    // run the check below could show nothing.
    EXPECT_EQ(Run(untrusted).status, UpdateStatus::NoAnswer);
    EXPECT_FALSE(fs::exists(config_.userData));

    CurlHttpClient trusted(dir_.Path() / "ca.pem");
    const UpdateOutcome outcome = Run(trusted);
    EXPECT_EQ(outcome.status, UpdateStatus::Updated);
    EXPECT_EQ(Read(config_.userData / "values/Units/u.tqx"), u);
    EXPECT_EQ(Read(config_.userData / "tasks/A/t.tqx"), t);
    // Both files were installed, but only the one under values is reported here; the task is not.
    EXPECT_EQ(outcome.newValues, std::vector<fs::path>{config_.userData / "values/Units/u.tqx"});

    // Plain http to the same port is never tried.
    std::atomic<bool> no{false};
    EXPECT_EQ(trusted
                  .Get("http://127.0.0.1:" + std::to_string(server_->Port()) + "/", 100,
                       std::chrono::steady_clock::now() + std::chrono::minutes(1), no)
                  .error,
              HttpError::NotHttps);
}

TEST_F(UpdateHttpsTest, RedirectsAreFollowedOnlyOnTheServersHost) {
    const std::string a = "a := 1\n", b = "b := 2\n";
    Serve("/manifest.xml", "<tqx_version>1.0</tqx_version><dir name=\"values\"><file crc=\"" +
                               CrcText(a) + "\">a.tqx</file><file crc=\"" + CrcText(b) +
                               "\">b.tqx</file></dir>");
    // A full address on the same host and port, which the agent is expected to follow even for the
    // manifest.
    AddLine(".redirects", "/tarquil_update.php", Address("127.0.0.1", "/manifest.xml"));
    // The same server under another name, whose certificate is as good.
    Serve("/elsewhere/a.tqx", a);
    AddLine(".redirects", Download("values/a.tqx"), Address("localhost", "/elsewhere/a.tqx"));
    Serve("/moved/b.tqx", b);
    // A location without a host stays on the server that sent it, so b.tqx should arrive where
    // a.tqx does not.
    AddLine(".redirects", Download("values/b.tqx"), "/moved/b.tqx");

    CurlHttpClient trusted(dir_.Path() / "ca.pem");
    std::atomic<bool> no{false};
    // Asked for directly because the run's outcome only counts failures, while this shows that the
    // change of host is the cause.
    EXPECT_EQ(trusted
                  .Get(Address("127.0.0.1", Download("values/a.tqx")), 100,
                       std::chrono::steady_clock::now() + std::chrono::minutes(1), no)
                  .error,
              HttpError::OtherHost);
    const UpdateOutcome outcome = Run(trusted);
    EXPECT_EQ(outcome.status, UpdateStatus::Updated) << "the manifest came by a redirect";
    EXPECT_FALSE(fs::exists(config_.userData / "values/a.tqx"));
    EXPECT_EQ(Read(config_.userData / "values/b.tqx"), b);
    // One refused file does not stop the other: b.tqx is installed, a.tqx counts as failed, and
    // the status is still Updated.
    EXPECT_EQ(outcome.replaced, 1u);
    EXPECT_EQ(outcome.failed, 1u);
}

TEST_F(UpdateHttpsTest, ATrickledBodyEndsAtTheRunsDeadline) {
    // Just above the stall limit, it would take a minute.
    const std::string slow(480, 'x');
    Serve("/tarquil_update.php", "<tqx_version>1.0</tqx_version><dir name=\"values\"><file crc=\"" +
                                     CrcText(slow) + "\">slow.tqx</file></dir>");
    Serve(Download("values/slow.tqx"), slow);
    // 480 bytes at 8 a second need 60 seconds. That rate stays above the limit of 1 byte a second
    // set below, so the stall check does not end the transfer.
    AddLine(".trickles", Download("values/slow.tqx"), "8");
    HttpTimeouts timeouts;
    timeouts.lowSpeedBytesPerSecond = 1;
    timeouts.lowSpeedSeconds = 5;
    CurlHttpClient trusted(dir_.Path() / "ca.pem", timeouts);
    // Only this limit can end the download early, after roughly 16 of the 480 bytes.
    config_.maxRunTime = std::chrono::seconds(2);

    const UpdateOutcome outcome = Run(trusted);
    EXPECT_EQ(outcome.status, UpdateStatus::Updated);
    // The cut-off file counts as failed and leaves nothing under its final name, while the run
    // itself still ends as Updated.
    EXPECT_EQ(outcome.failed, 1u);
    EXPECT_FALSE(fs::exists(config_.userData / "values/slow.tqx"));
}

}  // namespace
}  // namespace tq
