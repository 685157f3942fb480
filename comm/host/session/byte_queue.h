// Bytes on their way from one end of the relay to the other: appended at the
// back, taken from the front as the far end accepts them. Its limit is how
// far a reader may run ahead of a slow writer before it is held back.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

namespace host {

class ByteQueue {
public:
    explicit ByteQueue(std::size_t limit) : limit_(limit) {}

    bool Empty() const { return head_ == bytes_.size(); }
    std::size_t Size() const { return bytes_.size() - head_; }
    bool Full() const { return Size() >= limit_; }
    const char* Front() const { return bytes_.data() + head_; }

    void Append(const char* data, std::size_t length) { bytes_.insert(bytes_.end(), data, data + length); }
    void Consume(std::size_t length) {
        head_ += length;
        if (head_ == bytes_.size()) {
            bytes_.clear();
            head_ = 0;
        } else if (head_ > bytes_.size() / 2 && head_ > 65536) {
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<long>(head_));
            head_ = 0;
        }
    }

private:
    std::vector<char> bytes_;
    std::size_t head_ = 0;
    std::size_t limit_;
};

}  // namespace host
