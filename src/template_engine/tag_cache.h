#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "template_engine/string_parameters.h"
#include "template_engine/tag_reader.h"
#include "template_engine/text_routines.h"

namespace zv::te {

/// What one run of the engine learnt about the "<" at one position of its text: the word read
/// there, once a handler has parsed the tag its parameters and where the tag ends, and where
/// the search for the next "<" went from there. All of it depends on positions alone while the
/// text and the prefix stay the same, so the body of a loop is searched, read and parsed once
/// per run however often it repeats.
class TagCache {
public:
    struct Entry {
        TagWord Word;
        std::string OwnWord; ///< the word's text when it is no slice of the template
        bool Parsed = false;
        bool Closed = false;
        Pos End = 0; ///< the position right after the tag's ">"
        TStringParameters Params;
        int NameIndex = -2; ///< index of the parameter "name" in Params (-1: none; -2: not looked up)
        /// The last search for the next "<" made after this one: where it started, what it
        /// found (0: none) and that "<"'s entry when it has one.
        Pos NextFrom = 0;
        Pos NextStart = 0;
        Entry* NextEntry = nullptr;
    };

    /// The entry of the "<" at `start`, or null.
    Entry* Find(Pos start) {
        if (entries_.empty())
            return nullptr;
        for (std::size_t i = Home(start);; i = (i + 1) & mask_) {
            if (keys_[i] == start)
                return &entries_[index_[i]];
            if (keys_[i] == 0)
                return nullptr;
        }
    }
    /// A new, empty entry for `start`, which has none yet. Entries never move.
    Entry& Add(Pos start);
    void Clear();

private:
    std::size_t Home(Pos start) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(start) * 0x9E3779B97F4A7C15u) >>
                                        shift_);
    }
    void Place(Pos start, std::uint32_t index);

    std::vector<Pos> keys_; // open addressing; 0 marks a free slot (positions start at 1)
    std::vector<std::uint32_t> index_;
    std::size_t mask_ = 0;
    int shift_ = 64;
    std::deque<Entry> entries_;
};

} // namespace zv::te
