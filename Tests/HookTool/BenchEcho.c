/* The plainest server the bridge socket allows, for scripts/bench-bridge to compare the application
 * with: it decodes nothing. Every connection is read until its second line (the hello and the
 * call), answered with the fixed line given on the command line, and closed; any number of
 * connections are served at once from one thread through epoll, as a well-made socket thread
 * would.
 *
 *   corvane-bench-echo SOCKET REPLY_LINE
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

enum { kMaxFds = 65536, kEvents = 256 };

/* Newlines seen so far on each open connection. */
static unsigned char lines[kMaxFds];

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: corvane-bench-echo SOCKET REPLY_LINE\n");
        return 2;
    }
    size_t replyLength = strlen(argv[2]);
    char* reply = malloc(replyLength + 1);
    if (!reply) return 1;
    memcpy(reply, argv[2], replyLength);
    reply[replyLength++] = '\n';

    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (strlen(argv[1]) >= sizeof address.sun_path) return 1;
    strcpy(address.sun_path, argv[1]);
    unlink(argv[1]);
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof address) != 0 || listen(listener, 512) != 0) {
        perror("corvane-bench-echo");
        return 1;
    }
    int poller = epoll_create1(EPOLL_CLOEXEC);
    struct epoll_event event = {.events = EPOLLIN, .data.fd = listener};
    epoll_ctl(poller, EPOLL_CTL_ADD, listener, &event);
    struct epoll_event ready[kEvents];
    char buffer[65536];
    for (;;) {
        int count = epoll_wait(poller, ready, kEvents, -1);
        if (count < 0 && errno != EINTR) return 1;
        for (int i = 0; i < count; ++i) {
            int fd = ready[i].data.fd;
            if (fd == listener) {
                int client;
                while ((client = accept4(listener, NULL, NULL, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
                    if (client >= kMaxFds) {
                        close(client);
                        continue;
                    }
                    lines[client] = 0;
                    struct epoll_event watch = {.events = EPOLLIN, .data.fd = client};
                    epoll_ctl(poller, EPOLL_CTL_ADD, client, &watch);
                }
                continue;
            }
            int done = 0;
            for (;;) {
                ssize_t n = read(fd, buffer, sizeof buffer);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                    done = 1;
                    break;
                }
                if (n < 0) break;
                for (const char* at = buffer; (at = memchr(at, '\n', (size_t)(buffer + n - at))) != NULL; ++at)
                    if (++lines[fd] == 2) break;
                if (lines[fd] >= 2) {
                    (void)!send(fd, reply, replyLength, MSG_NOSIGNAL);
                    done = 1;
                    break;
                }
            }
            if (done) close(fd); /* closing drops it from the epoll set */
        }
    }
}
