#pragma once
// Helpers shared by the tests: scratch folders, byte files, death-test
// output capture.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace kvx_test {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
struct scratch_dir {
  std::filesystem::path path;
  scratch_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvx-test-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) path = made;
  }
  ~scratch_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;
  std::string file(std::string_view name) const { return (path / name).string(); }
  std::string str() const { return path.string(); }
};

// Writes the bytes as the file; a link of that name is replaced, not
// written through.
inline void write_file(const std::string& path, std::string_view bytes) {
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) std::filesystem::remove(path, ec);
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The prefix followed by n in decimal. ("t" + std::to_string(n) is reported
// as an overlapping copy by GCC 12 at -O3, falsely.)
inline std::string numbered(std::string_view prefix, long long n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

// The files under `dir` that a safe replace writes or sets aside for the
// length of one call ("*.tmp", "*.old"): after the call, none may be left.
// Links are passed over.
inline std::vector<std::string> replace_leftovers(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    if (!it->is_symlink() && (ext == ".tmp" || ext == ".old")) out.push_back(it->path().string());
  }
  return out;
}

// Little-endian bytes of a 32-bit value.
inline std::string le32(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  return std::string{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                     static_cast<char>(u >> 24)};
}

// A hog entry: the 13-byte NUL-padded name, the length, the data.
inline std::string hog_entry_bytes(std::string_view name, std::string_view data) {
  std::string e(name.substr(0, 13));
  e.resize(13, '\0');
  return e + le32(static_cast<int32_t>(data.size())) + std::string(data);
}

// What a program printed, and its exit status (-1 when it did not exit, or
// was stopped).
struct command_result {
  int status;
  std::string out;
};

// Runs `argv` (argv[0] a path; no shell) with the environment `envp` (this
// process's when null) in the folder `dir`, in a process group of its own,
// its standard output (and error with `both_streams`) into the result. The
// group is killed when it runs longer than `seconds`: the program may close
// the streams long before it ends (the game sends them to files) and then
// wait for a key that never comes, so its end is waited for, not the end of
// its output.
inline command_result run_child(const std::string& dir, const std::vector<std::string>& argv,
                                const std::vector<std::string>* envp, bool both_streams,
                                int seconds) {
  command_result r{-1, {}};
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  if (envp) {
    for (const std::string& e : *envp) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
  }
  int out[2];
  if (argv.empty() || pipe(out) != 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    close(out[0]);
    setpgid(0, 0);
    if (dup2(out[1], 1) < 0 || (both_streams && dup2(out[1], 2) < 0) || chdir(dir.c_str()) != 0)
      _exit(127);
    execve(args[0], args.data(), envp ? env.data() : environ);
    _exit(127);
  }
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return r;
  }
  setpgid(pid, pid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  auto ms_left = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now())
        .count();
  };
  bool open = true, killed = false;
  int st = 0;
  for (;;) {
    if (!open) {
      const pid_t done = waitpid(pid, &st, WNOHANG);
      if (done == pid || (done < 0 && errno != EINTR)) break;
    }
    const long long left = ms_left();
    if (left <= 0) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      killed = true;
      while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    if (!open) {
      usleep(static_cast<useconds_t>(std::min(left, 20LL) * 1000));
      continue;
    }
    pollfd p{out[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min(left, 1000LL)));
    if (ready < 0 && errno != EINTR) open = false;
    if (ready <= 0) continue;
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) open = false;
    if (n > 0) r.out.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  r.status = !killed && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// A shell command (sh -c) in the working folder, its standard output into
// the result; stopped after `seconds`.
inline command_result run_command(const std::string& command, int seconds = 600) {
  return run_child(".", {"/bin/sh", "-c", command}, nullptr, false, seconds);
}

// Death tests match standard error: send standard output there as well, so
// that what the program prints at exit is seen.
inline void stdout_to_stderr() {
  std::fflush(stdout);
  dup2(2, 1);
}

// The text as a regular expression that matches it literally.
inline std::string literal(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

#ifdef KVX_DATA_DIR
// Whether a file of the data folder (its path relative to the folder) is
// one that runs of the game and tests leave there rather than the kit's:
// pilots, saved games, the configuration, the files of a replace cut short.
inline bool left_by_a_run(const std::filesystem::path& rel) {
  if (rel.has_parent_path()) return false;
  const std::string name = rel.filename().string(), ext = rel.extension().string();
  const bool saved_game = ext.size() == 4 && (ext.starts_with(".sg") || ext.starts_with(".sc"));
  return ext == ".plr" || ext == ".tmp" || ext == ".old" || saved_game || name == "karvane.cfg";
}

// The kit's data set in `to`, without what runs left there: each file
// copied, or with `link` a symbolic link to it (in folders of their own).
// Tests running at the same time may be replacing such a file (a new file
// written, then renamed): files that go away meanwhile are left out.
// The kit's second missions ("missions/") are left out unless asked for.
inline void mirror_kit_data(const std::filesystem::path& to, bool with_missions, bool link) {
  namespace fs = std::filesystem;
  const fs::path from = KVX_DATA_DIR;
  fs::create_directories(to);
  std::error_code ec;
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), from);
    if (!with_missions && *rel.begin() == "missions") continue;
    if (left_by_a_run(rel)) continue;
    std::error_code file_ec;
    if (it->is_directory(file_ec)) {
      fs::create_directories(to / rel);
      continue;
    }
    if (link)
      fs::create_symlink(it->path(), to / rel, file_ec);
    else
      fs::copy_file(it->path(), to / rel, fs::copy_options::overwrite_existing, file_ec);
    if (file_ec && fs::exists(it->path()))
      throw fs::filesystem_error("cannot copy the kit's data", it->path(), to / rel, file_ec);
  }
  if (ec) throw fs::filesystem_error("cannot list the kit's data", from, ec);
}

// A copy of the kit's data set. Without its second missions, "New game"
// goes straight to the difficulty, as the tests' key scripts expect.
inline void copy_kit_data(const std::filesystem::path& to, bool with_missions = false) {
  mirror_kit_data(to, with_missions, false);
}

// The whole kit's data set seen through links in a folder of a test's own,
// which the game writes into (the configuration, pilots, saved games,
// demos): tests running at the same time share no file they write. A file
// the game writes takes the place of its link (the safe replace), and
// write_file replaces a link too: neither writes through one.
inline void link_kit_data(const std::filesystem::path& to) { mirror_kit_data(to, true, true); }
#endif

// Whether a program is on the PATH.
inline bool have_tool(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

#ifdef KVX_BINARY_DIR
// Runs the bash script (as dir/run.sh, its output in dir/run.log) under
// xvfb-run on a 640 x 480 screen, with DIR the folder and KVX the game;
// up to three tries, each from its own display number (seed picks them)
// in case another server took it. The last exit status. The server does not
// reset when its last client leaves: a connection made meanwhile (SDL opens
// the display twice at start-up) would be refused.
inline int run_script_under_xvfb(const scratch_dir& dir, const std::string& script, int seed) {
  write_file(dir.file("run.sh"), script);
  int status = -1;
  for (int attempt = 0; attempt < 3 && status != 0; attempt++) {
    const int display = 300 + static_cast<int>((getpid() * seed + attempt * 173) % 20000);
    const std::string run = "DIR='" + dir.str() + "' KVX='" KVX_BINARY_DIR "/kvx' xvfb-run -a -n " +
                            std::to_string(display) + " -s '-screen 0 640x480x24 -noreset' bash '" +
                            dir.file("run.sh") + "' >'" + dir.file("run.log") + "' 2>&1";
    status = std::system(run.c_str());
  }
  return status;
}
#endif

#if defined(KVX_BINARY_DIR) && defined(KVX_DATA_DIR)
// Runs the program `argv[0]` with that argument vector and that environment
// (no shell), in the folder `dir`, standard output and error together into
// the result; killed after `seconds` (the status then -1).
inline command_result run_program(const std::string& dir, const std::vector<std::string>& argv,
                                  const std::vector<std::string>& env, int seconds) {
  return run_child(dir, argv, &env, true, seconds);
}

// The environment of this process without the variables named, then the
// settings given ("NAME=value" each).
inline std::vector<std::string> environment_with(const std::vector<std::string>& unset,
                                                 const std::vector<std::string>& set) {
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    bool drop = false;
    for (const std::string& u : unset) drop = drop || name == u;
    for (const std::string& s : set)
      drop = drop || name == std::string_view(s).substr(0, s.find('='));
    if (!drop) env.emplace_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

// The real program, headless, on a fresh copy of the kit's data set in
// ROOT/data with ROOT its device root and working folder: KEYS typed
// (KVX_KEYS), each frame dumped as ROOT/frameNNNNNN.ppm unless DUMP is
// false, at 30 frames a second without the titles, the level movies and
// the briefings, ARGS added; killed after 120 s. Keys and arguments reach
// it as they are (no shell reads them). Its output, and the game's log is
// ROOT/stdout.txt.
inline command_result run_kvx_on_kit(const scratch_dir& root, const std::string& keys,
                                     const std::vector<std::string>& args = {}, bool dump = true) {
  copy_kit_data(root.path / "data");
  std::vector<std::string> argv = {
      KVX_BINARY_DIR "/kvx", "-hogdir",    root.file("data"), "-notitles",
      "-nomovies",           "-noscreens", "-maxfps",         "30"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> set = {"KVX_ROOT=" + root.str(), "SDL_VIDEODRIVER=dummy",
                                  "SDL_AUDIODRIVER=dummy", "KVX_KEYS=" + keys};
  if (dump) set.push_back("KVX_FRAME_DUMP=" + root.file("frame"));
  return run_program(root.str(), argv, environment_with({"KVX_NO_REDIRECT", "KVX_FRAME_DUMP"}, set),
                     120);
}
#endif

}  // namespace kvx_test
