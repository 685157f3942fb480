// Construction of the key-program records from their headers.
#include "keys/key_program.h"

namespace {

template <class T>
std::unique_ptr<T[]> allocate(short count) {
    if (count <= 0) return nullptr;
    return std::make_unique<T[]>(static_cast<std::size_t>(count));
}

}  // namespace

KEYPROG_HEADER::KEYPROG_HEADER(short blocks)
    : number_of_keyblocks(blocks),
      keyblock_headers(allocate<KEYBLOCK_HEADER>(blocks)),
      modes_header(std::make_unique<MODES_HEADER>()),
      virtkeys_header(std::make_unique<VIRTKEYS_HEADER>()) {}

KEYBLOCK_BIN::KEYBLOCK_BIN(KEYBLOCK_HEADER* header)
    : left_cond_exp(allocate<short>(header->number_of_conditions)),
      right_cond_exp(allocate<short>(header->number_of_conditions)),
      sendstring_data(allocate<char>(header->sendstring_size)),
      executerexx_data(allocate<char>(header->executerexx_size)),
      key_statements(allocate<KEY_STATEMENT>(header->number_of_key_statements)),
      keyblock_header(header) {}

MODES_POST_HEADER::MODES_POST_HEADER(MODES_HEADER* header)
    : mode_names(allocate<char>(header->mode_names_size)),
      mode_entries(allocate<MODE_ENTRY>(header->number_of_modes)),
      modes_header(header) {}

VIRTKEYS_POST_HEADER::VIRTKEYS_POST_HEADER(VIRTKEYS_HEADER* header)
    : virtkey_names(allocate<char>(header->virtkey_names_size)),
      virtkey_name_offsets(allocate<short>(header->number_of_virtkeys)),
      virtkeys_header(header) {}

KEYPROG_BIN::KEYPROG_BIN(KEYPROG_HEADER* header)
    : keyprog_header(header),
      modes(std::make_unique<MODES_POST_HEADER>(header->modes_header.get())),
      virtkeys(std::make_unique<VIRTKEYS_POST_HEADER>(header->virtkeys_header.get())) {
    for (short b = 0; b < header->number_of_keyblocks; ++b)
        keyblocks.push_back(std::make_unique<KEYBLOCK_BIN>(&header->keyblock_headers[b]));
}

KEYPROG_BIN::~KEYPROG_BIN() {
    while (!keyblocks.empty()) keyblocks.pop_back();
}
