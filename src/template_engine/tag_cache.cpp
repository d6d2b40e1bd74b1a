/*
 * Maps tag start positions to entries kept in a deque, so references returned by Add stay valid,
 * through an open-addressing table that Place probes linearly from the multiplicative-hash home
 * slot.
 */
#include "template_engine/tag_cache.h"

namespace zv::te {

TagCache::Entry& TagCache::Add(Pos start) {
    // Keeps the table at most half full, so Place always finds a free slot: the first entry
    // creates 64 slots, and with 64 slots the 33rd entry ((32 + 1) * 2 = 66 > 64) doubles the
    // table to 128.
    if ((entries_.size() + 1) * 2 > keys_.size()) {
        // Rebuild the table at twice the size (at least 64 slots).
        const std::size_t slots = keys_.empty() ? 64 : keys_.size() * 2;
        std::vector<Pos> oldKeys(slots, 0);
        std::vector<std::uint32_t> oldIndex(slots, 0);
        oldKeys.swap(keys_); // keys_ and index_ are now the empty larger table
        oldIndex.swap(index_);
        mask_ = slots - 1;
        shift_ = 64;
        // shift_ becomes 64 minus log2 of the slot count, so Home keeps the top bits of the
        // product; 64 slots give shift 58.
        for (std::size_t s = slots; s > 1; s >>= 1)
            --shift_;
        for (std::size_t i = 0; i < oldKeys.size(); ++i)
            if (oldKeys[i] != 0)
                Place(oldKeys[i], oldIndex[i]);
    }
    Place(start, static_cast<std::uint32_t>(entries_.size()));
    return entries_.emplace_back();
}

void TagCache::Place(Pos start, std::uint32_t index) {
    std::size_t i = Home(start);
    while (keys_[i] != 0)
        i = (i + 1) & mask_;
    keys_[i] = start;
    index_[i] = index;
}

void TagCache::Clear() {
    entries_.clear();
    keys_.clear();
    index_.clear();
    mask_ = 0;
    shift_ = 64;
}

} // namespace zv::te
