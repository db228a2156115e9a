#pragma once
// Federal return files (".R91") built record by record, for the tests of priming.
#include <cstdint>
#include <string>

#include "support/return_files_fixture.h"

namespace compute_test {

// A federal return file, record by record, in the framing the return files share.
struct Federal {
  std::string bytes;
  Federal& header(const std::string& name = "JONES MARY") {
    std::string payload = "03/01/9209:30" + name;
    payload.resize(38, ' ');
    bytes += returns_test::record('H', payload);
    return *this;
  }
  Federal& copy(int form, int copy = 1) {
    bytes +=
        returns_test::record('F', std::string{static_cast<char>(form), static_cast<char>(copy)});
    return *this;
  }
  Federal& field(int index, const std::string& value, char type = '$') {
    bytes += returns_test::record('D', returns_test::le16(index) + type + '\0' + value);
    return *this;
  }
  Federal& amount(int index, int32_t cents) { return field(index, returns_test::le32(cents)); }
  Federal& text(int index, const std::string& t) { return field(index, t + '\0', 'A'); }
  Federal& end() {
    bytes += returns_test::record('S', "") + std::string(4770, '\0');
    return *this;
  }
  Federal& raw(const std::string& b) {
    bytes += b;
    return *this;
  }
};

}  // namespace compute_test
