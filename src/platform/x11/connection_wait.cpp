#include "platform/x11/connection_wait.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kestrix::x11 {

bool WaitForInputOrWake(Display* display, int wakeFd) {
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
  if (poll(fds, 2, -1) < 0 && errno != EINTR) return false;
  if (fds[1].revents) {
    char wake = 1;
    if (read(wakeFd, &wake, 1) != 1 || wake == 1) return false;
  }
  return !(fds[0].revents & (POLLERR | POLLHUP));
}

}  // namespace kestrix::x11
