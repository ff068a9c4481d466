// The native-messaging host of the Sarvel browser extension. The browser starts it for the
// extension and talks to it over standard input and output; it passes whole frames between the
// browser and Sarvel's socket ($XDG_RUNTIME_DIR/sarvel/browser-bridge), saying first which
// browser it serves. It ends when the browser goes; when Sarvel goes (a restart, a rest, a new
// copy), it waits for Sarvel's socket to come back and connects again, so the extension needs
// no tab event to be heard.

#include "Framing.h"
#include "Origin.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace BrowserHost;

namespace {

constexpr const char *kFolderName = "sarvel";
constexpr const char *kSocketName = "browser-bridge";

// Exit codes, for the log of whoever started us.
enum Exit : int {
    Done = 0, // the browser closed
    BadFrame = 1, // a frame of length 0, above its cap, or cut short
    Refused = 2, // not started for our extension
    NoRuntime = 3, // no usable runtime folder
    IOFailed = 4,
};

void say(const char *text)
{
    std::fprintf(stderr, "sarvel-browser-host: %s\n", text);
}

std::string readSmallFile(const std::string &path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return text;
    char buffer[4096];
    while (text.size() < 64 * 1024) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return text;
}

bool writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = fd == STDOUT_FILENO ? ::write(fd, bytes.data() + done, bytes.size() - done)
                                              : ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

class Relay
{
public:
    Relay(std::string runtimeDir, std::string desktopId)
        : m_folder(std::move(runtimeDir) + "/" + kFolderName),
          m_socketPath(m_folder + "/" + kSocketName),
          m_desktopId(std::move(desktopId))
    {}

    int run(const std::string &runtimeDir)
    {
        if (m_socketPath.size() >= sizeof(sockaddr_un::sun_path)) {
            say("the runtime folder's path is too long for a socket");
            return NoRuntime;
        }
        for (;;) {
            const int fd = waitForSocket(runtimeDir);
            if (fd < 0)
                return m_exit;
            m_connectedTo = socketFile();
            if (!relay(fd))
                return m_exit;
            // Sarvel went: what the browser sends meanwhile answers a Sarvel that is gone.
            m_held.clear();
            m_heldBytes = 0;
            m_fromSarvelLost = true;
        }
    }

private:
    // Reads what the browser sent; false when it is done (the exit code is in m_exit).
    bool readBrowser(std::vector<std::string> &frames)
    {
        char buffer[64 * 1024];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return true;
        if (n <= 0) {
            m_exit = n == 0 && !m_fromBrowser.midFrame() ? Done : BadFrame;
            return false;
        }
        if (!m_fromBrowser.feed(buffer, std::size_t(n), frames)) {
            say("the browser sent a frame of length 0 or above 1 MiB");
            m_exit = BadFrame;
            return false;
        }
        return true;
    }

    // The socket is Sarvel's when its folder is ours alone and the listener runs as us.
    int tryConnect(int *error)
    {
        *error = ENOENT;
        struct stat folder
        {};
        if (::lstat(m_folder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) || folder.st_uid != ::getuid() ||
            (folder.st_mode & 077) != 0)
            return -1;
        struct stat socketFile
        {};
        if (::lstat(m_socketPath.c_str(), &socketFile) != 0 || !S_ISSOCK(socketFile.st_mode) || socketFile.st_uid != ::getuid())
            return -1;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            *error = errno;
            return -1;
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, m_socketPath.c_str(), m_socketPath.size() + 1);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            *error = errno;
            ::close(fd);
            return -1;
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
            *error = EPERM;
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // Which socket file is there now: a new Sarvel makes a new one.
    struct SocketFile
    {
        dev_t device = 0;
        ino_t inode = 0;
        timespec changed{};
        bool operator==(const SocketFile &o) const
        {
            return device == o.device && inode == o.inode && changed.tv_sec == o.changed.tv_sec &&
                changed.tv_nsec == o.changed.tv_nsec;
        }
    };
    SocketFile socketFile() const
    {
        struct stat st
        {};
        if (::lstat(m_socketPath.c_str(), &st) != 0)
            return {};
        return {st.st_dev, st.st_ino, st.st_ctim};
    }

    // A frame saying whether the browser's window has the focus; the one Sarvel most needs
    // again after it comes back. Quotes inside a JSON string are escaped, so these bytes only
    // occur as the message's own member.
    static bool isFocusFrame(const std::string &frame) { return frame.find("\"type\":\"focus\"") != std::string::npos; }

    // Frames the browser sends before Sarvel first listens wait here, the oldest going first when
    // they pass the cap. Once Sarvel was there and went, only the browser's focus is kept.
    void hold(std::vector<std::string> &frames)
    {
        for (std::string &frame : frames) {
            if (isFocusFrame(frame))
                m_lastFocus = frame;
            if (m_fromSarvelLost)
                continue;
            m_heldBytes += frame.size();
            m_held.push_back(std::move(frame));
        }
        frames.clear();
        while (m_heldBytes > kToSarvelCap && !m_held.empty()) {
            m_heldBytes -= m_held.front().size();
            m_held.pop_front();
        }
    }

    // Connects, waiting on the folder's changes (never on a clock) while Sarvel is not listening.
    int waitForSocket(const std::string &runtimeDir)
    {
        const int notify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (notify < 0) {
            say("no inotify");
            m_exit = IOFailed;
            return -1;
        }
        constexpr std::uint32_t kChanges = IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR;
        if (::inotify_add_watch(notify, runtimeDir.c_str(), kChanges) < 0) {
            say("the runtime folder cannot be watched");
            ::close(notify);
            m_exit = NoRuntime;
            return -1;
        }
        int folderWatch = -1;
        bool socketAppeared = false;
        std::vector<std::string> frames;
        for (;;) {
            if (folderWatch < 0)
                folderWatch = ::inotify_add_watch(notify, m_folder.c_str(), kChanges | IN_DELETE_SELF);
            int error = 0;
            // After Sarvel went, the socket it left (or one that refused us) is not tried again:
            // only a new one is, so a refusing Sarvel is not asked over and over.
            const bool fresh = !m_fromSarvelLost || !(socketFile() == m_connectedTo);
            int fd = fresh ? tryConnect(&error) : -1;
            // A socket that just appeared may not listen yet: Sarvel binds and then listens.
            for (int attempt = 0; fd < 0 && socketAppeared && error == ECONNREFUSED && attempt < 100; ++attempt) {
                const timespec pause{0, 5 * 1000 * 1000};
                ::nanosleep(&pause, nullptr);
                fd = tryConnect(&error);
            }
            socketAppeared = false;
            if (fd >= 0) {
                ::close(notify);
                return fd;
            }
            pollfd fds[2] = {{notify, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                m_exit = IOFailed;
                ::close(notify);
                return -1;
            }
            if (fds[1].revents != 0) {
                if (!readBrowser(frames)) {
                    ::close(notify);
                    return -1;
                }
                hold(frames);
            }
            if (fds[0].revents != 0) {
                alignas(inotify_event) char events[4096];
                for (;;) {
                    const ssize_t n = ::read(notify, events, sizeof events);
                    if (n <= 0)
                        break;
                    for (ssize_t at = 0; at < n;) {
                        const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                        if (event->wd == folderWatch && (event->mask & (IN_IGNORED | IN_DELETE_SELF)))
                            folderWatch = -1;
                        if (event->wd == folderWatch && event->len > 0 && std::string(event->name) == kSocketName)
                            socketAppeared = true;
                        at += ssize_t(sizeof(inotify_event) + event->len);
                    }
                }
            }
        }
    }

    // Passes frames both ways until a side goes. True when Sarvel went and the browser is still
    // there (wait for Sarvel again); false when the host is done (the exit code is in m_exit).
    bool relay(int socketFd)
    {
        const std::string hello = "{\"type\":\"hello\",\"browser\":\"" + m_desktopId + "\",\"protocol\":1}";
        bool ok = writeAll(socketFd, encodeFrame(hello));
        // A Sarvel that came back first learns where the browser's focus is.
        if (ok && m_fromSarvelLost && !m_lastFocus.empty())
            ok = writeAll(socketFd, encodeFrame(m_lastFocus));
        for (const std::string &frame : m_held) {
            if (ok)
                ok = writeAll(socketFd, encodeFrame(frame));
        }
        m_held.clear();
        m_heldBytes = 0;
        if (!ok) {
            ::close(socketFd);
            return true;
        }
        FrameReader fromSarvel(kToBrowserCap);
        std::vector<std::string> frames;
        bool sarvelGone = false;
        // A frame the browser began before this Sarvel was there answers the one that went.
        bool skipFirst = m_fromSarvelLost && m_fromBrowser.midFrame();
        for (;;) {
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {socketFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                m_exit = IOFailed;
                break;
            }
            if (fds[0].revents != 0) {
                if (!readBrowser(frames))
                    break;
                for (const std::string &frame : frames) {
                    if (isFocusFrame(frame))
                        m_lastFocus = frame;
                    if (std::exchange(skipFirst, false))
                        continue;
                    if (!sarvelGone && !writeAll(socketFd, encodeFrame(frame)))
                        sarvelGone = true;
                }
                frames.clear();
                if (sarvelGone)
                    break;
            }
            if (fds[1].revents != 0) {
                char buffer[64 * 1024];
                const ssize_t n = ::recv(socketFd, buffer, sizeof buffer, 0);
                if (n < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;
                if (n <= 0) {
                    // Closed, or reset: Sarvel went (a frame it was writing is lost with it).
                    sarvelGone = true;
                    break;
                }
                if (!fromSarvel.feed(buffer, std::size_t(n), frames)) {
                    say("Sarvel sent a frame of length 0 or above 64 KiB");
                    m_exit = BadFrame;
                    break;
                }
                for (const std::string &frame : frames) {
                    if (!writeAll(STDOUT_FILENO, encodeFrame(frame))) {
                        m_exit = Done;
                        break;
                    }
                }
                frames.clear();
                if (m_exit != Running)
                    break;
            }
        }
        ::close(socketFd);
        return sarvelGone && m_exit == Running;
    }

    static constexpr int Running = -1;
    std::string m_folder;
    std::string m_socketPath;
    std::string m_desktopId;
    FrameReader m_fromBrowser{kToSarvelCap};
    std::deque<std::string> m_held;
    std::size_t m_heldBytes = 0;
    std::string m_lastFocus;
    bool m_fromSarvelLost = false; // Sarvel was connected once and went
    SocketFile m_connectedTo; // the socket file of the Sarvel last connected
    int m_exit = Running;
};

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    const std::string program = argc > 0 && argv[0] ? argv[0] : "";
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

    // Our ids: the unpacked copy's, and those set-up lists beside the link we were started by
    // (a copy packed on this computer has an id of its own).
    std::vector<std::string> ids{std::string(kUnpackedExtensionId)};
    const std::size_t slash = program.rfind('/');
    if (slash != std::string::npos) {
        for (std::string &id : idsFromText(readSmallFile(program.substr(0, slash) + "/extension-ids")))
            ids.push_back(std::move(id));
    }
    if (!originAllowed(args, ids)) {
        say("not started for the Sarvel extension");
        return Refused;
    }
    const std::string desktopId = desktopIdFromProgram(program);
    if (desktopId.empty()) {
        say("started under a name that names no browser");
        return Refused;
    }
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') {
        say("XDG_RUNTIME_DIR is not set");
        return NoRuntime;
    }
    Relay relay(runtime, desktopId);
    return relay.run(runtime);
}
