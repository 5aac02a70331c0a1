#pragma once
// Games set up for the computer player's tests and benchmarks: a board with seats in their
// start layouts, random walks to reach varied positions, a snapshot to prove a position
// unchanged, and a scripted source of draws that records every draw.

#include "ai/GameAI.h"
#include "ai/Random.h"
#include "rules/GameCls.h"

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace orv::testing {

class TTable {
public:
    // Seats by number, each with a control type (0 person, 1 medium, 2 high), in their start
    // layouts or without pieces (to be placed with AddPieceAt).
    TTable(const std::vector<int>& numbers, const std::vector<uint8_t>& controls,
           bool startLayouts = true) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            auto seat = std::make_unique<TPlayer>(Board, numbers[i]);
            if (startLayouts)
                seat->PlaceStartPieces();
            seat->SetControlType(
                static_cast<TControl>(i < controls.size() ? controls[i] : uint8_t{1}));
            Slots[static_cast<std::size_t>(numbers[i] - 1)] = seat.get();
            Seats.push_back(std::move(seat));
        }
    }
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    TPlayer& Seat(int number) { return *Slots[static_cast<std::size_t>(number - 1)]; }
    int NextSeat(int number) const { return orv::NextSeat(PresentSeatsOf(Slots), number); }

    // Plays one uniformly random legal move of `number`; false when it has none.
    bool PlayRandom(int number, std::mt19937& rng) {
        TMoves list;
        Seat(number).GenerateAllMovesInto(list);
        if (list.Count() == 0)
            return false;
        const TMove m = list.Items(std::uniform_int_distribution<int>(0, list.Count() - 1)(rng));
        Board.RelocatePiece(m.From, m.To);
        return true;
    }

    // Who stands where: every hole's occupant and every piece's hole.
    std::vector<const void*> Snapshot() const {
        std::vector<const void*> out;
        for (int i = 0; i < Board.Holes.Count(); ++i)
            out.push_back(Board.Holes.Items(i)->Occupant());
        for (const auto& s : Seats)
            for (int k = 1; k <= 10; ++k)
                out.push_back(s->PieceAt(k) != nullptr ? s->PieceAt(k)->Node : nullptr);
        return out;
    }

    TBoard Board;
    std::vector<std::unique_ptr<TPlayer>> Seats;
    TSeatSlots Slots{};
};

// Draws from a private generator, or from a fixed script first; records every request.
class TScriptedDraws final : public TRandomSource {
public:
    explicit TScriptedDraws(uint32_t seed, std::vector<int32_t> script = {})
        : Rng_(seed), Script_(std::move(script)) {}
    int32_t Below(int32_t n) override {
        Requests.push_back(n);
        if (Next_ < Script_.size())
            return Script_[Next_++];
        return std::uniform_int_distribution<int32_t>(0, n - 1)(Rng_);
    }
    std::vector<int32_t> Requests;

private:
    std::mt19937 Rng_;
    std::vector<int32_t> Script_;
    std::size_t Next_ = 0;
};

inline bool SameMove(const TMove& a, const TMove& b) {
    return a.From == b.From && a.To == b.To && a.Value == b.Value;
}

} // namespace orv::testing
