// Writes the benchmark return of COPIES copies (1 to 100, every field filled) as a
// return file, for bench/batch_job.sh:
//   make_batch_return COPIES FILE
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "return_fixture.h"
#include "returns/return_writer.h"

// Builds the return in a scratch folder, saves it there as BENCH.PA1, then copies that file to the
// path given. A wrong argument count, like a COPIES that is not a number, becomes 0 copies and so
// falls into the usage branch. Exit status 2 means bad arguments, 1 a failed build, save or copy.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const int copies = argc == 3 ? std::atoi(argv[1]) : 0;
  if (copies < 1 || copies > forms::kMaxCopies) {
    std::fprintf(stderr, "usage: make_batch_return COPIES(1-%d) FILE\n", forms::kMaxCopies);
    return 2;
  }
  std::error_code ec;
  {
    bench::HundredCopyReturn made(
        "pa91-batch-return",
        [](platform::Machine&) { return platform::make_answering_console('2'); },
        [](int seed, int j) { return seed * 1000 + j; }, copies);
    // The index counts from 0, so 100 copies end at 99.
    if (forms::copies_state().last_copy_index != copies - 1 ||
        returns::save_return("C:\\RETURNS", returns::ReplaceAnswer::replace).status !=
            returns::SaveStatus::saved) {
      std::fprintf(stderr, "the return of %d copies could not be built or saved\n", copies);
      return 1;
    }
    fs::copy_file(made.root / "RETURNS" / "BENCH.PA1", argv[2],
                  fs::copy_options::overwrite_existing, ec);
  }
  if (ec) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[2], ec.message().c_str());
    return 1;
  }
  return 0;
}
