// Requests from other programs over a per-user local socket: the server on the window system's
// event loop (QLocalServer), the client on plain blocking sockets so that a second start hands over
// its work without bringing up the window system at all.
#include "platform/os_requests.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/os_app.h"
#include "platform/os_error.h"
#include "platform/os_window.h"

namespace {

// The longest acknowledgement a client takes.
constexpr uint32_t longest_reply = 1 << 20;

void put_length(char* out, uint32_t length)
{
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
}

uint32_t get_length(const char* in)
{
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return length;
}

// Whether PATH is a folder (not a link to one) that belongs to UID and is open to no one else.
bool private_folder(const char* path, uid_t uid)
{
    struct stat info {};
    if (lstat(path, &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & 077) == 0;
}

}  // namespace

class os_request_connection;

struct os_request {
    QPointer<os_request_connection> connection;
    std::string text;
    size_t announced;  // the length the client announced
    bool read;         // the text was read (it was not too long)
};

namespace {

std::set<os_request*> pending;  // posted and not yet acknowledged
QLocalServer* server = nullptr;
os_hwnd server_window = nullptr;

}  // namespace

// One client's connection: reads one request at a time and reads nothing more until it is
// acknowledged.
class os_request_connection : public QObject {
public:
    explicit os_request_connection(QLocalSocket* socket) : QObject(socket), socket_(socket)
    {
        // Qt buffers no more than one request ahead of what is handled.
        socket_->setReadBufferSize(static_cast<qint64>(OS_REQUEST_MAX_LENGTH) + 4);
        QObject::connect(socket_, &QLocalSocket::readyRead, this, [this] { pump(); });
        QObject::connect(socket_, &QLocalSocket::disconnected, socket_, &QObject::deleteLater);
    }

    void acknowledge(const std::string& reply, bool close_after)
    {
        char header[4];
        put_length(header, static_cast<uint32_t>(reply.size()));
        socket_->write(header, 4);
        socket_->write(reply.data(), static_cast<qint64>(reply.size()));
        socket_->flush();
        waiting_ = false;
        if (close_after) {
            closed_ = true;
            socket_->disconnectFromServer();
            return;
        }
        pump();
    }

private:
    void post(os_request* request)
    {
        waiting_ = true;
        pending.insert(request);
        if (!os_post_message(server_window, WM_DDE_EXECUTE, reinterpret_cast<os_wparam>(request), 0)) {
            pending.erase(request);
            delete request;
            closed_ = true;
            socket_->abort();
        }
    }

    void pump()
    {
        while (!waiting_ && !closed_) {
            if (!have_length_) {
                if (socket_->bytesAvailable() < 4) return;
                char header[4];
                if (socket_->read(header, 4) != 4) return;
                length_ = get_length(header);
                have_length_ = true;
                discarding_ = length_ > OS_REQUEST_MAX_LENGTH ? length_ : 0;
            }
            if (length_ > OS_REQUEST_MAX_LENGTH) {
                // Too long to hold: its text is read and dropped, and only then does the server
                // answer it and close the connection. Closing with the text unread would reset
                // the connection under the answer on its way to the client.
                while (discarding_ > 0) {
                    const qint64 skipped =
                        socket_->skip(std::min<qint64>(socket_->bytesAvailable(), static_cast<qint64>(discarding_)));
                    if (skipped <= 0) return;
                    discarding_ -= static_cast<uint32_t>(skipped);
                }
                post(new os_request{this, std::string(), length_, false});
                return;
            }
            if (socket_->bytesAvailable() < static_cast<qint64>(length_)) return;
            QByteArray text = socket_->read(static_cast<qint64>(length_));
            have_length_ = false;
            post(new os_request{this, std::string(text.constData(), static_cast<size_t>(text.size())), length_, true});
        }
    }

    QLocalSocket* socket_;
    bool have_length_ = false;
    uint32_t length_ = 0;
    uint32_t discarding_ = 0;  // bytes of a too-long request still to be dropped
    bool waiting_ = false;
    bool closed_ = false;
};

namespace {

void accept_connections()
{
    while (server && server->hasPendingConnections()) {
        QLocalSocket* socket = server->nextPendingConnection();
        uint32_t uid = 0;
        // Another user's process is sent away before a byte of it is read.
        if (!os_socket_peer_uid(static_cast<int>(socket->socketDescriptor()), &uid) ||
            !os_peer_allowed(uid, static_cast<uint32_t>(getuid()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new os_request_connection(socket);
    }
}

// Whether a program answers on PATH.
bool someone_listens(const char* path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    bool live = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return live;
}

// Waits up to TIMEOUT_MS for FD to be ready for EVENTS.
bool wait_for(int fd, short events, int timeout_ms)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        int ready = poll(&entry, 1, timeout_ms);
        if (ready > 0) return true;
        if (ready == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR) return false;
    }
}

bool send_all(int fd, const char* data, size_t length, int timeout_ms)
{
    while (length > 0) {
        if (!wait_for(fd, POLLOUT, timeout_ms)) return false;
        ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

bool receive_all(int fd, char* out, size_t length, int timeout_ms)
{
    while (length > 0) {
        if (!wait_for(fd, POLLIN, timeout_ms)) return false;
        ssize_t got = recv(fd, out, length, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) errno = ECONNRESET;
        if (got <= 0) return false;
        out += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

bool os_request_socket_path(const char* service, bool create, char* out, size_t size)
{
    const uid_t uid = getuid();
    sockaddr_un address{};
    const size_t limit = size < sizeof address.sun_path ? size : sizeof address.sun_path;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    int written = 0;
    if (runtime && runtime[0] == '/' && private_folder(runtime, uid)) {
        written = std::snprintf(out, size, "%s/%s-%u", runtime, service, static_cast<unsigned>(uid));
    } else {
        char folder[128];
        std::snprintf(folder, sizeof folder, "/tmp/%s-%u", service, static_cast<unsigned>(uid));
        if (create && mkdir(folder, 0700) != 0 && errno != EEXIST) {
            os_set_last_error_from_errno();
            return false;
        }
        // A folder someone else made in the shared place, or a link, is not used.
        if (!private_folder(folder, uid)) {
            os_set_last_error(EACCES);
            return false;
        }
        written = std::snprintf(out, size, "%s/socket", folder);
    }
    if (written < 0 || static_cast<size_t>(written) >= limit) {
        os_set_last_error(ENAMETOOLONG);
        return false;
    }
    return true;
}

bool os_request_listen(const char* service, os_hwnd window)
{
    if (!os_app_started()) {
        os_set_last_error(OS_ERROR_NO_DISPLAY);
        return false;
    }
    char path[sizeof(sockaddr_un::sun_path)];
    if (!os_request_socket_path(service, true, path, sizeof path)) return false;
    os_request_stop();
    // No socket options: with them the socket is made elsewhere and renamed into place, over a
    // socket another program still answers on. The folder keeps others out.
    auto* listener = new QLocalServer();
    if (!listener->listen(QString::fromLocal8Bit(path))) {
        // A socket left by a program that ended without removing it is taken over; one that a
        // running program answers on is not.
        if (someone_listens(path)) {
            delete listener;
            os_set_last_error(EADDRINUSE);
            return false;
        }
        QLocalServer::removeServer(QString::fromLocal8Bit(path));
        if (!listener->listen(QString::fromLocal8Bit(path))) {
            delete listener;
            os_set_last_error(EADDRINUSE);
            return false;
        }
    }
    server = listener;
    server_window = window;
    QObject::connect(server, &QLocalServer::newConnection, server, accept_connections);
    return true;
}

void os_request_stop()
{
    for (os_request* request : pending) delete request;
    pending.clear();
    if (!server) return;
    server->close();  // removes the socket file
    delete server;    // and with it every connection
    server = nullptr;
    server_window = nullptr;
}

const char* os_request_text(const os_request* request, size_t* out_length)
{
    *out_length = request->read ? request->text.size() : request->announced;
    return request->read ? request->text.c_str() : nullptr;
}

void os_request_acknowledge(os_request* request, const char* reply)
{
    if (!pending.erase(request)) return;
    if (request->connection) request->connection->acknowledge(reply ? reply : "", !request->read);
    delete request;
}

int os_request_send(const char* service, const char* const* texts, int count, int timeout_ms, os_request_answer answer,
                    void* context)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (!os_request_socket_path(service, false, address.sun_path, sizeof address.sun_path)) return OS_REQUEST_NO_SERVER;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        os_set_last_error_from_errno();
        return OS_REQUEST_FAILED;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        if (error == ENOENT || error == ECONNREFUSED) return OS_REQUEST_NO_SERVER;
        os_set_last_error(error);
        return OS_REQUEST_FAILED;
    }
    // Paths go only to a program of this user.
    uint32_t uid = 0;
    if (!os_socket_peer_uid(fd, &uid) || !os_peer_allowed(uid, static_cast<uint32_t>(getuid()))) {
        close(fd);
        os_set_last_error(EACCES);
        return OS_REQUEST_FAILED;
    }
    for (int i = 0; i < count; ++i) {
        const size_t length = std::strlen(texts[i]);
        char header[4];
        put_length(header, static_cast<uint32_t>(length));
        std::string reply;
        bool ok = send_all(fd, header, 4, timeout_ms) && send_all(fd, texts[i], length, timeout_ms) &&
                  receive_all(fd, header, 4, timeout_ms);
        if (ok) {
            const uint32_t reply_length = get_length(header);
            if (reply_length > longest_reply) {
                errno = EPROTO;
                ok = false;
            } else {
                reply.resize(reply_length);
                ok = receive_all(fd, reply.data(), reply_length, timeout_ms);
            }
        }
        if (!ok) {
            os_set_last_error_from_errno();
            close(fd);
            return OS_REQUEST_FAILED;
        }
        if (answer) answer(i, reply.c_str(), context);
    }
    close(fd);
    return OS_REQUEST_SENT;
}

bool os_socket_peer_uid(int fd, uint32_t* out_uid)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
        os_set_last_error_from_errno();
        return false;
    }
    *out_uid = static_cast<uint32_t>(credentials.uid);
    return true;
}

bool os_peer_allowed(uint32_t peer_uid, uint32_t own_uid) { return peer_uid == own_uid; }
