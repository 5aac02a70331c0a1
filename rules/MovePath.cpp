/*
 * Recovers the holes between the two ends of a move by searching the jumps from the origin, then
 * following the recorded predecessors back from the destination.
 */
#include "rules/MovePath.h"

#include "rules/Star.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace orv {

std::vector<const TNode*> FindMovePath(const TNode* from, const TNode* to) {
    if (from == nullptr || to == nullptr || from == to)
        return {};
    // Only the link is tested, not the occupants, so a step is recognised both before and after
    // the move.
    for (int d = 1; d <= 6; ++d)
        if (from->Neighbour(d) == to)
            return {from, to};
    const auto occupied = [from, to](const TNode* h) {
        return h == from || (h != to && h->Occupant() != nullptr);
    };
    // Breadth-first over landings: the first time `to` is reached, the chain is a shortest one.
    std::array<const TNode*, HoleCount> cameFrom{};
    // One entry per hole is enough: a landing gets its predecessor before it is queued, and a hole
    // with a predecessor is not queued again.
    std::array<const TNode*, HoleCount> queue{};
    std::size_t head = 0, tail = 0;
    cameFrom[static_cast<std::size_t>(from->Index)] = from;
    queue[tail++] = from;
    while (head < tail) {
        const TNode* h = queue[head++];
        for (int d = 1; d <= 6; ++d) {
            const TNode* over = h->Neighbour(d);
            if (over == nullptr || !occupied(over))
                continue;
            const TNode* landing = over->Neighbour(d);
            if (landing == nullptr || occupied(landing) ||
                cameFrom[static_cast<std::size_t>(landing->Index)] != nullptr)
                continue;
            cameFrom[static_cast<std::size_t>(landing->Index)] = h;
            if (landing == to) {
                // Collected from the end: for a chain A, B, C the list is C, B, A until it is
                // reversed.
                std::vector<const TNode*> path{to};
                for (const TNode* p = h; p != from;
                     p = cameFrom[static_cast<std::size_t>(p->Index)])
                    path.push_back(p);
                path.push_back(from);
                std::reverse(path.begin(), path.end());
                return path;
            }
            queue[tail++] = landing;
        }
    }
    return {};
}

} // namespace orv
