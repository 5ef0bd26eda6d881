// The agent against a real TLS server on 127.0.0.1, whose certificate comes
// from a throwaway CA made here and handed to the client as its trust store.

#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TestSupport.h"
#include "update/CUpdateAgent.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

constexpr char kServer[] = R"(import http.server, os, ssl, sys
root, cert, key = sys.argv[1:4]
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], os.getpid(), flush=True)
server.serve_forever()
)";

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string CrcText(const std::string& text) {
    boost::crc_32_type crc;
    crc.process_bytes(text.data(), text.size());
    return std::to_string(crc.checksum());
}

bool Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The server process, stopped by its own id.
class LoopbackServer {
public:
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
    ~LoopbackServer() {
        if (pid_ > 0)
            kill(pid_, SIGTERM);
        if (pipe_)
            pclose(pipe_);
    }
    int Port() const { return port_; }

private:
    FILE* pipe_ = nullptr;
    int port_ = 0;
    int pid_ = 0;
};

TEST(UpdateHttps, InstallsFromATrustedLoopbackServerAndRefusesAnUntrustedOne) {
    if (!Shell("command -v python3") || !Shell("command -v openssl"))
        GTEST_SKIP() << "python3 and openssl are needed";
    test::TempDir dir;
    const fs::path d = dir.Path();
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    auto q = [](const fs::path& p) { return " '" + p.string() + "'"; };
    ASSERT_TRUE(Shell("openssl req -x509" + ec + " -keyout" + q(d / "ca.key") + " -out" +
                      q(d / "ca.pem") + " -days 2 -subj /CN=TestCA"));
    ASSERT_TRUE(Shell("openssl req -x509" + ec + " -keyout" + q(d / "other.key") + " -out" +
                      q(d / "other.pem") + " -days 2 -subj /CN=OtherCA"));
    ASSERT_TRUE(Shell("openssl req" + ec + " -keyout" + q(d / "srv.key") + " -out" +
                      q(d / "srv.csr") + " -subj /CN=127.0.0.1"));
    Write(d / "ext", "subjectAltName=IP:127.0.0.1\n");
    ASSERT_TRUE(Shell("openssl x509 -req -in" + q(d / "srv.csr") + " -CA" + q(d / "ca.pem") +
                      " -CAkey" + q(d / "ca.key") + " -CAcreateserial -days 2 -out" +
                      q(d / "srv.pem") + " -extfile" + q(d / "ext")));

    const std::string u = "u := 1\n", t = "task\n";
    const fs::path root = d / "www";
    Write(root / "tarquil_update.php",
          "<tqx_version>1.0</tqx_version><dir name=\"values\"><dir name=\"Units\"><file crc=\"" +
              CrcText(u) + "\">u.tqx</file></dir></dir><dir name=\"tasks\"><dir name=\"A\">" +
              "<file crc=\"" + CrcText(t) + "\">t.tqx</file></dir></dir>");
    Write(root / "sites/default/files/tqx_update/1.0/values/Units/u.tqx", u);
    Write(root / "sites/default/files/tqx_update/1.0/tasks/A/t.tqx", t);

    LoopbackServer server(d, root);
    ASSERT_NE(server.Port(), 0);
    UpdateRunConfig config;
    config.server = "https://127.0.0.1:" + std::to_string(server.Port()) + "/";
    config.programId = "{id}";
    config.version = "1.0";
    config.userData = d / "data" / "Tarquil";
    config.installData = d / "install";
    config.now = 86400 * 20000;
    std::atomic<bool> cancel{false};

    CurlHttpClient untrusted(d / "other.pem");
    EXPECT_EQ(RunUpdate(config, untrusted, nullptr, cancel).status, UpdateStatus::NoAnswer);
    EXPECT_FALSE(fs::exists(config.userData));

    CurlHttpClient trusted(d / "ca.pem");
    const UpdateOutcome outcome = RunUpdate(config, trusted, nullptr, cancel);
    EXPECT_EQ(outcome.status, UpdateStatus::Updated);
    EXPECT_EQ(Read(config.userData / "values/Units/u.tqx"), u);
    EXPECT_EQ(Read(config.userData / "tasks/A/t.tqx"), t);
    EXPECT_EQ(outcome.newValues, std::vector<fs::path>{config.userData / "values/Units/u.tqx"});

    // Plain http to the same port is never tried.
    std::atomic<bool> no{false};
    EXPECT_EQ(trusted.Get("http://127.0.0.1:" + std::to_string(server.Port()) + "/", 100, no).error,
              HttpError::NotHttps);
}

}  // namespace
}  // namespace tq
