// libFuzzer target: the option file and the command line. The input up to
// its first pair of NUL bytes is "kvx.ini"; after them come command-line
// entries, each ended by a NUL.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/args.h"
#include "support/strutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::init();
  size_t split = size;
  for (size_t i = 0; i + 1 < size; i++)
    if (data[i] == 0 && data[i + 1] == 0) {
      split = i;
      break;
    }
  fuzz::write_file("kvx.ini", data, split);
  std::vector<std::string> words{"kvx"};
  for (size_t i = split + 2; i < size && words.size() < 2 * MAX_ARGS;) {
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data + i, 0, size - i));
    const size_t n = end ? static_cast<size_t>(end - (data + i)) : size - i;
    words.emplace_back(reinterpret_cast<const char*>(data + i), n);
    i += n + 1;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  fuzz::run([&] {
    args_init(static_cast<int>(words.size()), argv.data());
    fuzz::require(Num_args >= 0 && Num_args <= MAX_ARGS && Args[Num_args] == nullptr,
                  "arguments out of bounds");
    for (int i = 0; i < Num_args; i++) {
      fuzz::require(Args[i] != nullptr, "a missing argument");
      const int found = args_find(Args[i]);
      // The first entry equal to it, or 0 for the program name itself.
      fuzz::require(found <= i && (found > 0 || str_icmp(Args[0], Args[i]) == 0),
                    "an argument found elsewhere");
      (void)args_value(Args[i]);
    }
    int w = 0, h = 0;
    args_find_resolution("", &w, &h);
    args_find_resolution("display", &w, &h);
    (void)args_value("-ini");
    (void)args_value("-hogdir");
  });
  args_free();
  return 0;
}
