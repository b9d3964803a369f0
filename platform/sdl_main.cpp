#include "platform/sdl_main.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/standins/settings.h"
#include "platform/standins/wince.h"
#include "support/error.h"

namespace {
int Redirect = -1;  // -1: from the environment

struct redirected_stream {
  FILE* stream;
  int fd;
  const char* device_name;
  std::string host_path;
  int original_fd;  // where the stream went before
  bool active;
};

redirected_stream Outputs[2] = {
    {nullptr, 1, "\\stdout.txt", {}, -1, false},
    {nullptr, 2, "\\stderr.txt", {}, -1, false},
};

bool redirect_stream(redirected_stream* r) {
  r->host_path = wince_host_path(r->device_name);
  int fd = open(r->host_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  std::fflush(r->stream);
  r->original_fd = dup(r->fd);
  bool ok = dup2(fd, r->fd) >= 0;
  close(fd);
  r->active = ok;
  return ok;
}

// At exit, after every other handler: flushes each redirected stream (so
// nothing buffered is lost) and deletes its file when it stayed empty. The
// stream then goes back where it went before, so that anything written
// later (a sanitizer's report) is not lost in a deleted file.
void remove_empty_outputs() {
  for (redirected_stream& r : Outputs) {
    if (!r.active) continue;
    r.active = false;
    std::fflush(r.stream);
    struct stat st;
    if (fstat(r.fd, &st) != 0 || st.st_size != 0) continue;
    if (r.original_fd >= 0) dup2(r.original_fd, r.fd);
    unlink(r.host_path.c_str());
  }
}
}  // namespace

void sdl_main_set_redirect(int on) { Redirect = on ? 1 : 0; }

int sdl_main_redirect() {
  if (Redirect >= 0) return Redirect;
  Redirect = setting_flag("KVX_NO_REDIRECT") ? 0 : 1;
  return Redirect;
}

void kvx_process_entry(int argc, char** argv, int (*game_main)(int argc, char* argv[])) {
  Outputs[0].stream = stdout;
  Outputs[1].stream = stderr;
  if (sdl_main_redirect()) {
    for (redirected_stream& r : Outputs)
      if (!redirect_stream(&r))
        std::fprintf(stderr, "Cannot write %s; the stream is not redirected\n",
                     r.host_path.c_str());
  }
  std::atexit(remove_empty_outputs);
  if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
    std::fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
    error_exit(1);
  }
  std::atexit(SDL_Quit);
  game_main(argc, argv);
  error_exit(0);
}
