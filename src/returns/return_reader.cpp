#include "returns/return_reader.h"

#include <cstring>

#include "compute/recalculate.h"
#include "compute/results_table.h"
#include "config/options.h"
#include "forms/copies.h"
#include "forms/definitions/definitions.h"
#include "forms/form_table.h"
#include "forms/records.h"
#include "forms/work_file.h"
#include "platform/machine.h"
#include "returns/return_writer.h"
#include "screen/messages.h"
#include "screen/text.h"

namespace returns {

namespace {

// The record buffer holds a record after its length word: 3 to 258 bytes in all.
constexpr int kRecordRoom = 256;
// An "I" or "B" record is followed by this many bytes that the loader skips.
constexpr int kSkippedBlock = 3960;

// Reads the disk in blocks of up to 4096 bytes, so that the many small record reads do not each
// reach the disk. The handle stays the caller's to close.
class FileBytes : public ReturnBytes {
 public:
  explicit FileBytes(int handle) : handle_(handle) {}
  int read(uint8_t* out, int count) override {
    int done = 0;
    while (done < count) {
      // The buffer is refilled only once it is used up, and a request may span two fills: with 10
      // bytes left and 256 wanted, 10 are copied, then 246 from the next block. A result below
      // count means the end of the file or a read error.
      if (position_ == length_) {
        const int got = platform::machine().disk.read(handle_, buffer_, sizeof buffer_);
        if (got <= 0) break;
        length_ = got;
        position_ = 0;
      }
      const int take = count - done < length_ - position_ ? count - done : length_ - position_;
      std::memcpy(out + done, buffer_ + position_, static_cast<size_t>(take));
      position_ += take;
      done += take;
    }
    return done;
  }

 private:
  int handle_;
  uint8_t buffer_[4096];
  int length_ = 0, position_ = 0;
};

// Bytes a value of the field's type occupies in its storage.
int value_room(const forms::FieldDescriptor& field) {
  // Only the low four bits hold the type. Text needs one byte more than its width for the closing
  // zero.
  switch (field.type & 0x0F) {
    case forms::kTypeA:
      return field.width + 1;
    case forms::kTypeB:
    case forms::kTypeY:
      return 1;
    case forms::kTypeI:
      return 2;
    default:
      return 4;
  }
}

// For these types the type saved in the file must equal the field's own. Other saved codes are not
// compared, and the size check in read_field limits their values.
bool compared_type(uint8_t code) {
  return code == forms::kTypeA || code == forms::kTypeI || code == forms::kTypeB ||
         code == forms::kTypeY;
}

// Only the file's bytes are folded, so `upper` must already be in capitals.
bool equal_ignoring_case(const uint8_t* bytes, const char* upper, int n) {
  for (int i = 0; i < n; ++i) {
    uint8_t c = bytes[i];
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (c != static_cast<uint8_t>(upper[i])) return false;
  }
  return true;
}

// The state of one load: the next CopyTable index, the form of the copy the field
// records belong to, and the highest copy index a LinkBytes entry names.
struct Loading {
  int next = 0;
  // Zero while no copy is ready to take fields. read_copy clears it early and sets it last, so
  // read_field refuses a record that comes before any copy.
  int form = 0;
  int highest_link = 0;
  bool recalculate = false;
};

int read_header(const uint8_t* record, int length, Loading& load) {
  if (length < kHeaderLength - 2) return screen::kMsgLoadError;
  if (equal_ignoring_case(record + 1, "TAX", 3)) load.recalculate = true;
  char name[26];
  screen::copy_text(name, reinterpret_cast<const char*>(record + 14), 25);
  forms::set_taxpayer_name(name);
  return 0;
}

int read_copy(const uint8_t* record, int length, Loading& load) {
  if (length < kCopyLength - 2 || load.next >= forms::kMaxCopies) return screen::kMsgLoadError;
  forms::CopyRecord copy = decode_copy_record(record + 1);
  const int form = copy.form;
  // Entry 0 is the PA-40 and only entry 0: everything that walks the return relies
  // on it. The links must stay inside the form and field tables.
  if (form < 1 || form > 11 || (form == forms::kPA40) != (load.next == 0) ||
      copy.parent_form > 11 || copy.parent_field >= forms::kFormFields ||
      copy.parent_field2 >= forms::kFormFields)
    return screen::kMsgLoadError;
  copy.line_label[3] = 0;
  copy.work_position = -1;

  const int n = load.next;
  forms::store_copy(n, copy);
  load.next = n + 1;
  load.form = 0;
  if (forms::load_definition(form) != 1) return screen::kMsgLoadError;
  forms::FormEntry& entry = forms::form_entry(form);
  if (form != forms::kPA40) ++entry.copy_count;
  if (entry.first_copy == 0)
    entry.first_copy = static_cast<uint8_t>(n);
  else if (forms::save_copy(entry.last_copy) != 1)
    return screen::kMsgTempStorage;
  forms::clear_form(form);
  entry.last_copy = static_cast<uint8_t>(n);
  entry.current_copy = static_cast<uint8_t>(n);
  load.form = form;
  return 0;
}

int read_field(const uint8_t* record, int length, Loading& load) {
  if (load.form == 0 || length < 5 || forms::current_form() != load.form)
    return screen::kMsgLoadError;
  const int field = record[1] | record[2] << 8;
  if (field >= forms::loaded_field_count(load.form)) return screen::kMsgLoadError;
  const forms::FieldDescriptor& descriptor = forms::current_fields()[field];
  const uint8_t saved = record[3] & 0x0F;
  const uint8_t type = descriptor.type & 0x0F;
  if (compared_type(saved) && saved != type) return screen::kMsgLoadError;
  const uint8_t link = record[4];
  const uint8_t* value = record + 5;
  const int size = length - 5;
  const bool one_byte = type == forms::kTypeY || type == forms::kTypeB;
  if (one_byte ? size != 1 : size > value_room(descriptor)) return screen::kMsgLoadError;

  forms::set_current_link(field, link);
  if ((link & 0x7F) > load.highest_link) load.highest_link = link & 0x7F;
  // A field the binding keeps off the record (it does not fit its room) has no
  // value to take.
  uint8_t* storage = descriptor.storage;
  if (storage == nullptr || forms::is_scratch_storage(storage) || size == 0) return 0;
  const int room = value_room(descriptor);
  if (forms::room_for(descriptor, room) < room) return 0;
  std::memcpy(storage, value, static_cast<size_t>(size));
  if (type == forms::kTypeA) storage[descriptor.width] = 0;
  return 0;
}

int read_results(ReturnBytes& in) {
  uint8_t bytes[kResultsBytes];
  if (in.read(bytes, kResultsBytes) != kResultsBytes) return screen::kMsgLoadError;
  for (int slot = 0; slot < kResultsBytes / 4; ++slot)
    compute::restore_result(slot, forms::get_i32(bytes + 4 * slot));
  return 0;
}

int skip_block(ReturnBytes& in) {
  uint8_t bytes[512];
  // Read in pieces of 512 bytes: seven full ones and a last one of 376.
  for (int left = kSkippedBlock; left > 0;) {
    const int take = left < static_cast<int>(sizeof bytes) ? left : static_cast<int>(sizeof bytes);
    if (in.read(bytes, take) != take) return screen::kMsgLoadError;
    left -= take;
  }
  return 0;
}

// Every copy index the return holds in its chains and LinkBytes must be one of its
// copies; the lists, the printing and the deleting follow them without looking.
int check_links(const Loading& load) {
  const int last = load.next - 1;
  if (load.highest_link > last && load.highest_link != 0) return screen::kMsgLoadError;
  for (int i = 0; i <= last; ++i)
    if (forms::copy(i).next_copy > last) return screen::kMsgLoadError;
  return 0;
}

}  // namespace

void start_loading() {
  for (int f = 1; f <= 11; ++f) {
    forms::FormEntry& entry = forms::form_entry(f);
    entry.copy_count = 0;
    entry.first_copy = 0;
    entry.last_copy = 0;
    entry.current_copy = 0;
  }
  forms::clear_copies();
}

int read_return_records(ReturnBytes& in, bool& recalculate) {
  Loading load;
  uint8_t record[kRecordRoom];
  int error = 0;
  while (error == 0) {
    uint8_t word[2];
    // The end of the stream is expected here, between records, and is no error; a record cut short
    // after its length word is one.
    if (in.read(word, 2) != 2) break;
    // The length word counts itself, low byte first: a word of 7 means 5 more bytes, and 258 just
    // fills the buffer.
    const int length = (word[0] | word[1] << 8) - 2;
    if (length < 1 || length > kRecordRoom || in.read(record, length) != length) {
      error = screen::kMsgLoadError;
      break;
    }
    switch (record[0]) {
      case 'H':
        error = read_header(record, length, load);
        break;
      case 'S':
        error = read_results(in);
        break;
      case 'F':
        error = read_copy(record, length, load);
        break;
      case 'I':
      case 'B':
        error = skip_block(in);
        break;
      // Any other first byte is taken as a field record.
      default:
        error = read_field(record, length, load);
        break;
    }
  }
  if (error == 0) error = check_links(load);
  // A file without the return's PA-40 (empty, a header alone) holds no return.
  if (error == 0 && load.next == 0) error = screen::kMsgLoadError;
  recalculate = load.recalculate;
  return error;
}

void discard_return() {
  forms::reset_return_state();
  forms::clear_copies();
}

LoadStatus load_return(const compute::RecalculationNotice& notice) {
  char path[96];
  screen::join_path(path, config::options().ReturnDir, forms::return_name(), ".PA1");
  start_loading();

  int error = screen::kMsgDiskError;
  bool recalculate = false;
  auto& disk = platform::machine().disk;
  const int handle = disk.open(path, platform::OpenMode::read);
  if (handle >= 0) {
    FileBytes bytes(handle);
    error = read_return_records(bytes, recalculate);
    disk.close(handle);
  }
  if (error != 0) {
    discard_return();
    return error == screen::kMsgDiskError     ? LoadStatus::cannot_open
           : error == screen::kMsgTempStorage ? LoadStatus::no_work_space
                                              : LoadStatus::unreadable;
  }
  if (recalculate) compute::recalculate_return(notice);
  return LoadStatus::loaded;
}

}  // namespace returns
