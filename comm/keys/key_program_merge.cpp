// The linker's merge step.
#include "keys/key_program_merge.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr long kLargestCount = 32767;
// A mode is referred to as 1000 + its index in a 16-bit operand.
constexpr long kLargestModeCount = kLargestCount - MODE_OPERAND_BASE;

}  // namespace

void KeyProgramMerge::NameMerge::Build(const NameSet& left, const NameSet& right) {
    state = (left.count > 0 ? 1 : 0) | (right.count > 0 ? 2 : 0);
    map.clear();
    lengths.clear();
    appended.clear();
    appended_offsets.clear();
    count = state == 2 ? right.count : left.count;
    size = state == 2 ? right.size : left.size;
    if (state != 3) return;
    for (short i = 0; i < right.count; ++i) {
        const char* name = right.names + right.offsets[i];
        lengths.push_back(static_cast<short>(std::strlen(name)));
        short merged = -1;
        for (short j = 0; j < left.count && merged < 0; ++j)
            if (std::strcmp(left.names + left.offsets[j], name) == 0) merged = j;
        if (merged < 0) {
            merged = static_cast<short>(count++);
            appended_offsets.push_back(static_cast<short>(left.size + appended.size()));
            appended.append(name, lengths.back() + 1);
        }
        map.push_back(merged);
    }
    size = left.size + static_cast<long>(appended.size());
}

void KeyProgramMerge::NameMerge::Fill(const NameSet& left, const NameSet& right, char* names,
                                      short* offsets) const {
    const NameSet& own = state == 2 ? right : left;
    if (state == 0) return;
    std::copy(own.names, own.names + own.size, names);
    std::copy(own.offsets, own.offsets + own.count, offsets);
    if (state != 3) return;
    std::copy(appended.begin(), appended.end(), names + left.size);
    std::copy(appended_offsets.begin(), appended_offsets.end(), offsets + left.count);
}

bool KeyProgramMerge::Prepare(KEYPROG_HEADER* left_header, KEYPROG_BIN* left_bin,
                              KEYPROG_HEADER* right_header, KEYPROG_BIN* right_bin) {
    leftHeader_ = left_header;
    leftBin_ = left_bin;
    rightHeader_ = right_header;
    rightBin_ = right_bin;
    const auto mode_offsets = [](KEYPROG_BIN* bin) {
        std::vector<short> offsets;
        for (short i = 0; i < bin->modes->modes_header->number_of_modes; ++i)
            offsets.push_back(bin->modes->mode_entries[i].name_offset);
        return offsets;
    };
    leftModeOffsets_ = mode_offsets(left_bin);
    rightModeOffsets_ = mode_offsets(right_bin);
    const auto mode_names = [](KEYPROG_BIN* bin, const std::vector<short>& offsets) {
        const MODES_HEADER& h = *bin->modes->modes_header;
        return NameSet{bin->modes->mode_names.get(), offsets.data(), h.mode_names_size, h.number_of_modes};
    };
    const auto virtkey_names = [](KEYPROG_BIN* bin) {
        const VIRTKEYS_HEADER& h = *bin->virtkeys->virtkeys_header;
        return NameSet{bin->virtkeys->virtkey_names.get(), bin->virtkeys->virtkey_name_offsets.get(),
                       h.virtkey_names_size, h.number_of_virtkeys};
    };
    leftModes_ = mode_names(left_bin, leftModeOffsets_);
    rightModes_ = mode_names(right_bin, rightModeOffsets_);
    leftVirtkeys_ = virtkey_names(left_bin);
    rightVirtkeys_ = virtkey_names(right_bin);
    modes_.Build(leftModes_, rightModes_);
    virtkeys_.Build(leftVirtkeys_, rightVirtkeys_);
    const long blocks = long(left_header->number_of_keyblocks) + right_header->number_of_keyblocks;
    if (blocks > kLargestCount || modes_.count > kLargestModeCount || modes_.size > kLargestCount ||
        virtkeys_.count > kLargestCount || virtkeys_.size > kLargestCount) {
        error_ = "the linked key program would have more blocks, modes or virtual keys than a key file holds";
        return false;
    }
    return true;
}

const KEYBLOCK_BIN& KeyProgramMerge::Source(short block) const {
    return FromRight(block) ? *rightBin_->keyblocks[block - leftHeader_->number_of_keyblocks]
                            : *leftBin_->keyblocks[block];
}

short KeyProgramMerge::MapOperand(short block, short operand) const {
    if (!FromRight(block) || operand < MODE_OPERAND_BASE) return operand;
    return static_cast<short>(MODE_OPERAND_BASE + modes_.Map(operand - MODE_OPERAND_BASE));
}

void KeyProgramMerge::Install(ELEMENT_FUNCTIONS* table) {
    table->keycomp_version = [this](float* version) { *version = leftHeader_->keycomp_version; };
    table->number_of_keyblocks = [this](short* blocks) {
        *blocks = static_cast<short>(leftHeader_->number_of_keyblocks + rightHeader_->number_of_keyblocks);
    };
    table->modes_header = [this](KEYPROG_HEADER* h) {
        *h->modes_header = {static_cast<short>(modes_.size), static_cast<short>(modes_.count)};
    };
    table->virtkeys_header = [this](KEYPROG_HEADER* h) {
        *h->virtkeys_header = {static_cast<short>(virtkeys_.size), static_cast<short>(virtkeys_.count)};
    };
    table->keyblock_header = [this](KEYPROG_HEADER* h, short b) {
        h->keyblock_headers[b] = *Source(b).keyblock_header;
    };
    table->sendstring_data = [this](KEYPROG_BIN* bin, short b) {
        const KEYBLOCK_BIN& from = Source(b);
        if (from.keyblock_header->sendstring_size > 0)
            std::memcpy(bin->keyblocks[b]->sendstring_data.get(), from.sendstring_data.get(),
                        from.keyblock_header->sendstring_size);
    };
    table->executerexx_data = [this](KEYPROG_BIN* bin, short b) {
        const KEYBLOCK_BIN& from = Source(b);
        if (from.keyblock_header->executerexx_size > 0)
            std::memcpy(bin->keyblocks[b]->executerexx_data.get(), from.executerexx_data.get(),
                        from.keyblock_header->executerexx_size);
    };
    table->left_cond_exp = [this](KEYPROG_BIN* bin, short b, short c) {
        bin->keyblocks[b]->left_cond_exp[c] = MapOperand(b, Source(b).left_cond_exp[c]);
    };
    table->right_cond_exp = [this](KEYPROG_BIN* bin, short b, short c) {
        bin->keyblocks[b]->right_cond_exp[c] = MapOperand(b, Source(b).right_cond_exp[c]);
    };
    table->key_statement = [this](KEYPROG_BIN* bin, short b, short n) {
        KEY_STATEMENT t = Source(b).key_statements[n];
        if (FromRight(b)) {
            if (t.action == SETMODEVALUE) t.first_argument = modes_.Map(t.first_argument);
            if (t.action == PRESSVIRTKEY) t.first_argument = virtkeys_.Map(t.first_argument);
            if (t.virtkey != KEY_NOT_USED) t.virtkey = virtkeys_.Map(t.virtkey);
        }
        bin->keyblocks[b]->key_statements[n] = t;
    };
    table->modes_post_header = [this](KEYPROG_BIN* bin) {
        std::vector<short> offsets(modes_.count);
        modes_.Fill(leftModes_, rightModes_, bin->modes->mode_names.get(), offsets.data());
        for (long i = 0; i < modes_.count; ++i) bin->modes->mode_entries[i].name_offset = offsets[i];
        const MODES_POST_HEADER& own = modes_.state == 2 ? *rightBin_->modes : *leftBin_->modes;
        for (short i = 0; i < own.modes_header->number_of_modes; ++i)
            bin->modes->mode_entries[i].initial_value = own.mode_entries[i].initial_value;
        if (modes_.state == 3)  // a mode both declare takes the right's initial value
            for (short i = 0; i < rightModes_.count; ++i)
                bin->modes->mode_entries[modes_.map[i]].initial_value =
                    rightBin_->modes->mode_entries[i].initial_value;
    };
    table->virtkeys_post_header = [this](KEYPROG_BIN* bin) {
        virtkeys_.Fill(leftVirtkeys_, rightVirtkeys_, bin->virtkeys->virtkey_names.get(),
                       bin->virtkeys->virtkey_name_offsets.get());
    };
}
