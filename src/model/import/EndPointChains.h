#pragma once

#include "support/WorkControl.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <deque>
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
// found at once. Every distinct end point gets a number (through a flat
// hash table), and the two indexes are flat lists grouped by that number:
// large drawings have hundreds of thousands of ends, and a node per end
// would cost more in allocation and cache misses than the chaining itself.
//
// Items tell their end points once, through ends(i, first, last), which
// returns false for an item without usable ends (no points, or a coordinate
// that is not a number: it never attaches, and a chain it starts does not
// grow). grows(i) says whether a chain started by item i may grow; reverse(i)
// reverses an item; chain(items) receives each finished chain front to back.
// A cancel is looked for between chains; false when it stopped the chaining.
template <typename Key, typename Hash, typename Ends, typename Grows, typename Reverse, typename Chain>
bool ChainByEndPoints(int nCount, Ends ends, Grows grows, Reverse reverse, Chain chain, const CWorkControl& control)
{
    constexpr int kNone = -1;
    const std::size_t nItems = static_cast<std::size_t>(std::max(nCount, 0));
    // End point numbers of each item: first at 2i, last at 2i + 1; kNone without ends.
    std::vector<int> endIds(2 * nItems, kNone);
    std::vector<Key> distinct;
    // Drawings of closed figures share every end between two items.
    distinct.reserve(nItems);
    {
        // Open addressing with linear probing, kept at most half full.
        std::vector<int> table(std::bit_ceil(std::max<std::size_t>(16, 2 * nItems)), kNone);
        const Hash hash;
        const auto slotOf = [&](const Key& key) {
            const std::size_t nMask = table.size() - 1;
            std::size_t nSlot = hash(key) & nMask;
            while (table[nSlot] != kNone && !(distinct[static_cast<std::size_t>(table[nSlot])] == key))
                nSlot = (nSlot + 1) & nMask;
            return nSlot;
        };
        const auto number = [&](const Key& key) {
            const std::size_t nSlot = slotOf(key);
            if (table[nSlot] != kNone)
                return table[nSlot];
            const int nId = static_cast<int>(distinct.size());
            distinct.push_back(key);
            table[nSlot] = nId;
            if (2 * distinct.size() > table.size()) {
                table.assign(2 * table.size(), kNone);
                for (std::size_t n = 0; n < distinct.size(); ++n)
                    table[slotOf(distinct[n])] = static_cast<int>(n);
            }
            return nId;
        };
        Key first {};
        Key last {};
        for (std::size_t i = 0; i < nItems; ++i) {
            if (!ends(static_cast<int>(i), first, last))
                continue;
            endIds[2 * i] = number(first);
            endIds[2 * i + 1] = number(last);
        }
    }

    // For each end point number, the items whose first (last) point it is,
    // in list order, and a cursor past the ones already used.
    struct Index {
        std::vector<int> starts;
        std::vector<int> items;
        std::vector<int> cursors;
    };
    const std::size_t nIds = distinct.size();
    const auto makeIndex = [&](std::size_t nWhich) {
        Index index;
        index.starts.assign(nIds + 1, 0);
        for (std::size_t i = 0; i < nItems; ++i) {
            if (endIds[2 * i + nWhich] != kNone)
                ++index.starts[static_cast<std::size_t>(endIds[2 * i + nWhich]) + 1];
        }
        for (std::size_t n = 0; n < nIds; ++n)
            index.starts[n + 1] += index.starts[n];
        index.items.resize(static_cast<std::size_t>(index.starts[nIds]));
        // Filled through the cursors, which then stand at the ends of their
        // lists and are set back to the starts.
        index.cursors.assign(index.starts.begin(), index.starts.end() - 1);
        for (std::size_t i = 0; i < nItems; ++i) {
            const int nId = endIds[2 * i + nWhich];
            if (nId != kNone)
                index.items[static_cast<std::size_t>(index.cursors[static_cast<std::size_t>(nId)]++)] =
                    static_cast<int>(i);
        }
        std::copy(index.starts.begin(), index.starts.end() - 1, index.cursors.begin());
        return index;
    };
    Index byFirst = makeIndex(0);
    Index byLast = makeIndex(1);
    std::vector<bool> used(nItems, false);
    // The lowest-listed item not yet used under the end point, or nCount for none.
    const auto lowest = [&](Index& index, int nId) {
        const std::size_t n = static_cast<std::size_t>(nId);
        int& nCursor = index.cursors[n];
        while (nCursor < index.starts[n + 1]
               && used[static_cast<std::size_t>(index.items[static_cast<std::size_t>(nCursor)])])
            ++nCursor;
        return nCursor < index.starts[n + 1] ? index.items[static_cast<std::size_t>(nCursor)] : nCount;
    };
    // Reversing an item swaps its ends.
    const auto reverseItem = [&](int i) {
        reverse(i);
        std::swap(endIds[2 * static_cast<std::size_t>(i)], endIds[2 * static_cast<std::size_t>(i) + 1]);
    };

    std::deque<int> items;
    CCancelCheck cancel(control);
    std::size_t nNextStart = 0;
    for (;;) {
        while (nNextStart < nItems && used[nNextStart])
            ++nNextStart;
        if (nNextStart == nItems)
            break;
        const int nFirst = static_cast<int>(nNextStart);
        items.clear();
        items.push_back(nFirst);
        used[nNextStart] = true;
        bool bGrow = endIds[2 * nNextStart] != kNone && grows(nFirst);
        int nStart = endIds[2 * nNextStart];
        int nEnd = endIds[2 * nNextStart + 1];
        while (bGrow) {
            const int nCandidate = std::min(std::min(lowest(byFirst, nStart), lowest(byLast, nStart)),
                                            std::min(lowest(byFirst, nEnd), lowest(byLast, nEnd)));
            if (nCandidate == nCount)
                break;
            const std::size_t n = static_cast<std::size_t>(nCandidate);
            used[n] = true;
            if (endIds[2 * n] == nStart) {
                reverseItem(nCandidate);
                items.push_front(nCandidate);
            } else if (endIds[2 * n + 1] == nStart) {
                items.push_front(nCandidate);
            } else if (endIds[2 * n] == nEnd) {
                items.push_back(nCandidate);
            } else {
                reverseItem(nCandidate);
                items.push_back(nCandidate);
            }
            nStart = endIds[2 * static_cast<std::size_t>(items.front())];
            nEnd = endIds[2 * static_cast<std::size_t>(items.back()) + 1];
            bGrow = nStart != nEnd;
        }
        chain(std::as_const(items));
        if (cancel.Step())
            return false;
    }
    return true;
}
