#pragma once
// The printer-driver toolchain: readable driver sources (data/drivers/*.txt) compiled
// into the .DRV files the program loads, and .DRV files dumped back into that source
// form. See data/README.md, "Printer drivers".
#include <string>
#include <vector>

namespace drv {

constexpr int kCodeCount = 15;     // "A" to "O"
constexpr int kPoolSize = 200;     // bytes the program keeps for all codes of a driver
constexpr int kMinimumRoom = 5;    // every code takes at least this many bytes, plus its zero
constexpr int kNumberCount = 250;  // numbers of all the lists together, each list's 9999 too
constexpr int kListEnd = 9999;

struct NumberList {
  char key = 0;
  std::vector<int> numbers;  // without the 9999 the loader adds
};

struct Driver {
  std::string name;    // EPSON9 for EPSON9.DRV
  bool laser = false;  // code A is sent at every page start, after the set-up string
  bool given[kCodeCount] = {};
  std::string codes[kCodeCount];
  std::vector<NumberList> lists;
};

struct Error {
  int line = 0;  // 0: the source as a whole
  std::string message;
};

// Parses and checks a source. On success `out` holds the driver and the result is
// empty; otherwise every refusal is listed and `out` is not to be used.
std::vector<Error> compile(const std::string& source, Driver& out);

// The bytes of the .DRV file: one line per code in letter order, then the number lines,
// each ended by CR LF.
std::string write_driver(const Driver& driver);

// Reads .DRV bytes back the way the program does (codes up to a double quote or the
// line end, numbers at each comma) and writes them as a source.
// `laser` writes the source's "laser" mark (HP.DRV is the laser printers' driver).
std::string dump(const std::string& name, const std::string& drv_bytes, bool laser);

// Bytes the pool needs for the given codes: each its length (at least 5) and a zero.
int pool_bytes(const Driver& driver);

}  // namespace drv
