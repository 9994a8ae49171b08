#pragma once

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

// Joins items whose end points meet into chains, as both drawing imports do.
// Each chain starts with the first item left; then, over and over, the
// lowest-listed remaining item that meets one of the chain's two ends is
// attached, tested in this order: its first point at the chain's start (it
// is reversed and put in front), its last point at the start (put in front),
// its first point at the chain's end (put at the back), its last point at the
// end (reversed and put at the back). The chain ends when nothing meets it or
// its two ends meet.
//
// Rescanning the remaining items after every attachment would take quadratic
// time; instead the items are indexed by their end points, each index entry
// listing items in list order, so the lowest-listed candidate of an end is
// found at once.
//
// Items tell their end points once, through ends(i, first, last), which
// returns false for an item without usable ends (no points, or a coordinate
// that is not a number: it never attaches, and a chain it starts does not grow); reversing an item must swap its ends. grows(i)
// says whether a chain started by item i may grow; reverse(i) reverses an
// item; chain(items) receives each finished chain front to back.
template <typename Key, typename Hash, typename Ends, typename Grows, typename Reverse, typename Chain>
void ChainByEndPoints(int nCount, Ends ends, Grows grows, Reverse reverse, Chain chain)
{
    struct Bucket {
        std::vector<int> items;
        std::size_t nCursor = 0;
    };
    using Index = std::unordered_map<Key, Bucket, Hash>;
    Index byFirst;
    Index byLast;
    byFirst.reserve(static_cast<std::size_t>(nCount));
    byLast.reserve(static_cast<std::size_t>(nCount));
    // The ends are read once; reversing an item swaps them.
    std::vector<Key> firstKeys(static_cast<std::size_t>(nCount));
    std::vector<Key> lastKeys(static_cast<std::size_t>(nCount));
    std::vector<bool> hasEnds(static_cast<std::size_t>(nCount), false);
    std::vector<bool> used(static_cast<std::size_t>(nCount), false);
    for (int i = 0; i < nCount; ++i) {
        const std::size_t n = static_cast<std::size_t>(i);
        if (!ends(i, firstKeys[n], lastKeys[n]))
            continue;
        hasEnds[n] = true;
        byFirst[firstKeys[n]].items.push_back(i);
        byLast[lastKeys[n]].items.push_back(i);
    }
    // The lowest-listed item not yet used under the key, or nCount for none.
    const auto lowest = [&](Index& index, const Key& key) {
        const auto it = index.find(key);
        if (it == index.end())
            return nCount;
        Bucket& bucket = it->second;
        while (bucket.nCursor < bucket.items.size() && used[static_cast<std::size_t>(bucket.items[bucket.nCursor])])
            ++bucket.nCursor;
        return bucket.nCursor < bucket.items.size() ? bucket.items[bucket.nCursor] : nCount;
    };
    const auto reverseItem = [&](int i) {
        reverse(i);
        std::swap(firstKeys[static_cast<std::size_t>(i)], lastKeys[static_cast<std::size_t>(i)]);
    };

    int nNextStart = 0;
    for (;;) {
        while (nNextStart < nCount && used[static_cast<std::size_t>(nNextStart)])
            ++nNextStart;
        if (nNextStart == nCount)
            break;
        std::deque<int> items { nNextStart };
        used[static_cast<std::size_t>(nNextStart)] = true;
        bool bGrow = hasEnds[static_cast<std::size_t>(nNextStart)] && grows(nNextStart);
        Key start = firstKeys[static_cast<std::size_t>(nNextStart)];
        Key end = lastKeys[static_cast<std::size_t>(nNextStart)];
        while (bGrow) {
            const int nCandidate = std::min(std::min(lowest(byFirst, start), lowest(byLast, start)),
                std::min(lowest(byFirst, end), lowest(byLast, end)));
            if (nCandidate == nCount)
                break;
            const std::size_t n = static_cast<std::size_t>(nCandidate);
            used[n] = true;
            if (firstKeys[n] == start) {
                reverseItem(nCandidate);
                items.push_front(nCandidate);
            } else if (lastKeys[n] == start) {
                items.push_front(nCandidate);
            } else if (firstKeys[n] == end) {
                items.push_back(nCandidate);
            } else {
                reverseItem(nCandidate);
                items.push_back(nCandidate);
            }
            start = firstKeys[static_cast<std::size_t>(items.front())];
            end = lastKeys[static_cast<std::size_t>(items.back())];
            bGrow = !(start == end);
        }
        chain(items);
    }
}
