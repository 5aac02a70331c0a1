#include "game/Course.h"

#include "ai/Evaluation.h"
#include "game/Game.h"
#include "game/Texts.h"
#include "rules/GoalDistance.h"
#include "rules/Star.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace orv {

namespace {

constexpr std::size_t Cell(TBoardPoint p) {
    return static_cast<std::size_t>((p.Y + 8) * 25 + (p.X + 12));
}

// Takes `moves` back from the position `now`, newest first, on coordinates alone: each move's
// piece is the one on its To square. Leaves the squares where the game began in `now`.
void TakeBack(std::array<std::optional<std::array<TBoardPoint, 10>>, 7>& now,
              const std::vector<TCourseMove>& moves) {
    // (seat, slot + 1) on each square; 0 for an empty one.
    std::array<std::pair<int8_t, int8_t>, 17 * 25> owner{};
    for (int32_t n = 1; n <= 6; ++n) {
        const auto& pieces = now[static_cast<std::size_t>(n)];
        if (!pieces)
            continue;
        for (std::size_t k = 0; k < 10; ++k)
            owner[Cell((*pieces)[k])] = {static_cast<int8_t>(n), static_cast<int8_t>(k + 1)};
    }
    for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
        if (!IsHole(m->From.X, m->From.Y) || !IsHole(m->To.X, m->To.Y))
            throw std::invalid_argument("course: a move off the board");
        const auto [seat, slot] = owner[Cell(m->To)];
        if (seat == 0 || owner[Cell(m->From)].first != 0)
            throw std::invalid_argument("course: a move that does not fit the position");
        owner[Cell(m->From)] = {seat, slot};
        owner[Cell(m->To)] = {0, 0};
        (*now[static_cast<std::size_t>(seat)])[static_cast<std::size_t>(slot - 1)] = m->From;
    }
}

// A seat's distance with its piece on `from` moved to `to` for a moment.
int32_t DistanceAfter(TPlayer& seat, TBoard& board, TNode* from, TNode* to) {
    board.RelocatePiece(from, to);
    const int32_t d = GoalDistance(seat);
    board.RelocatePiece(to, from);
    return d;
}

std::string Quoted(const std::string& field) {
    if (field.find_first_of(",\"\n") == std::string::npos)
        return field;
    std::string out = "\"";
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

} // namespace

TCourseGame CourseGameOf(const TGame& game) {
    TCourseGame course;
    const TGame::TLocked locked(game);
    for (int32_t n = 1; n <= 6; ++n) {
        const TPlayer* p = locked.Seat(n);
        if (p == nullptr)
            continue;
        std::array<TBoardPoint, 10> pieces{};
        for (int k = 1; k <= 10; ++k)
            pieces[static_cast<std::size_t>(k - 1)] = {p->PieceAt(k)->Node->X,
                                                       p->PieceAt(k)->Node->Y};
        course.Start[static_cast<std::size_t>(n)] = pieces;
        course.Control[static_cast<std::size_t>(n)] = p->ControlType;
    }
    const TMoves& history = locked.History();
    course.Moves.reserve(static_cast<std::size_t>(history.Count()));
    for (const TMove& m : history)
        course.Moves.push_back({{m.From->X, m.From->Y}, {m.To->X, m.To->Y}});
    TakeBack(course.Start, course.Moves);
    return course;
}

TCourseGame CourseGameOf(const TSavedGame& saved) {
    TCourseGame course;
    for (const TSavedSeat& s : saved.Seats) {
        if (s.Number < 1 || s.Number > 6)
            throw std::invalid_argument("course: a seat outside 1..6");
        std::array<TBoardPoint, 10> pieces{};
        for (std::size_t k = 0; k < 10; ++k)
            pieces[k] = {s.Pieces[k].X, s.Pieces[k].Y};
        course.Start[static_cast<std::size_t>(s.Number)] = pieces;
        course.Control[static_cast<std::size_t>(s.Number)] = s.ControlType;
    }
    course.Moves.reserve(saved.History.size());
    for (const TSavedMove& m : saved.History)
        course.Moves.push_back({{m.From.X, m.From.Y}, {m.To.X, m.To.Y}});
    TakeBack(course.Start, course.Moves);
    return course;
}

TCourse ComputeCourse(const TCourseGame& game) {
    TCourse course;
    // 1. The seats on a board of their own, where the game began.
    TBoard board;
    std::array<std::unique_ptr<TPlayer>, 7> seats;
    std::array<int8_t, HoleCount> owner{}; // the seat of the piece on each hole, by Index
    for (int32_t n = 1; n <= 6; ++n) {
        const auto& start = game.Start[static_cast<std::size_t>(n)];
        if (!start)
            continue;
        auto seat = std::make_unique<TPlayer>(board, n);
        for (const TBoardPoint& p : *start)
            if (seat->AddPieceAt(p.X, p.Y) != TAddPiece::Added)
                throw std::invalid_argument("course: a start square that is no free hole");
        seat->SetControlType(TControl::Person); // the hint's evaluator for every seat
        for (int k = 1; k <= 10; ++k)
            owner[static_cast<std::size_t>(seat->PieceAt(k)->Node->Index)] = static_cast<int8_t>(n);
        course.Seats.Add(n);
        course.StartDistance[static_cast<std::size_t>(n)] = GoalDistance(*seat);
        seats[static_cast<std::size_t>(n)] = std::move(seat);
    }
    std::array<int32_t, 7> distance = course.StartDistance;

    // 2. Move by move: the hint in the position before a person's move, then the move itself.
    // Only the mover's distance can change, since it depends on the seat's own pieces alone.
    course.Rows.reserve(game.Moves.size());
    TMoves list;
    for (const TCourseMove& m : game.Moves) {
        TNode* from = board.NodeAt(m.From.X, m.From.Y);
        TNode* to = board.NodeAt(m.To.X, m.To.Y);
        if (from == nullptr || to == nullptr || from->Occupant() == nullptr ||
            to->Occupant() != nullptr || from == to)
            throw std::invalid_argument("course: a move that does not fit the position");
        const int32_t n = owner[static_cast<std::size_t>(from->Index)];
        TPlayer& seat = *seats[static_cast<std::size_t>(n)];
        TCourseRow row;
        row.Move = static_cast<int32_t>(course.Rows.size()) + 1;
        row.Seat = n;
        row.Played = m;
        if (game.Control[static_cast<std::size_t>(n)] == TControl::Person) {
            // The hint's best score, as ChooseMove takes it with the hint evaluator; of the
            // equally scored moves, whose pick the hint draws at random, the one that leaves
            // the seat furthest, so that only a move worse than every pick is marked.
            list.Clear();
            seat.GenerateAllMovesInto(list);
            for (TMove& c : list)
                EvaluateMove(c, seat, /*forHint=*/true);
            const auto best =
                std::max_element(list.begin(), list.end(),
                                 [](const TMove& a, const TMove& b) { return a.Value < b.Value; });
            if (best != list.end()) {
                int32_t hintDistance = -1;
                for (const TMove& c : list) {
                    if (c.Value != best->Value)
                        continue;
                    const int32_t d = DistanceAfter(seat, board, c.From, c.To);
                    if (d > hintDistance) {
                        hintDistance = d;
                        row.Hint = TCourseMove{{c.From->X, c.From->Y}, {c.To->X, c.To->Y}};
                    }
                }
                row.HintDistance = hintDistance;
            }
        }
        board.RelocatePiece(from, to);
        owner[static_cast<std::size_t>(to->Index)] = static_cast<int8_t>(n);
        owner[static_cast<std::size_t>(from->Index)] = 0;
        distance[static_cast<std::size_t>(n)] = GoalDistance(seat);
        row.Distance = distance;
        if (row.Hint)
            row.Missed =
                distance[static_cast<std::size_t>(n)] - row.HintDistance >= MissedHintSteps;
        course.Rows.push_back(row);
    }

    // 3. Who was nearest after each move, and who won.
    course.Leader.reserve(course.Rows.size());
    for (const TCourseRow& row : course.Rows) {
        int32_t leader = 0;
        bool tie = false;
        for (int32_t n = 1; n <= 6; ++n) {
            if (!course.Seats.Has(n))
                continue;
            const int32_t d = row.Distance[static_cast<std::size_t>(n)];
            if (leader == 0 || d < row.Distance[static_cast<std::size_t>(leader)]) {
                leader = n;
                tie = false;
            } else if (d == row.Distance[static_cast<std::size_t>(leader)]) {
                tie = true;
            }
        }
        if (tie)
            leader = 0;
        course.Leader.push_back(leader);
        ++course.Led[static_cast<std::size_t>(leader)];
    }
    course.Led[0] = 0;
    if (!course.Rows.empty() &&
        course.Rows.back().Distance[static_cast<std::size_t>(course.Rows.back().Seat)] == 0)
        course.Winner = course.Rows.back().Seat;
    return course;
}

void WriteCourseCsv(std::ostream& out, const TCourse& course) {
    out << "Tah č.,Hráč,Tah";
    for (int32_t n = 1; n <= 6; ++n)
        if (course.Seats.Has(n))
            out << ",Hráč č. " << n;
    out << ",Nápověda,Vzdálenost po nápovědě\n";
    for (const TCourseRow& row : course.Rows) {
        out << row.Move << ',' << row.Seat << ',' << Quoted(MoveText(row.Played));
        for (int32_t n = 1; n <= 6; ++n)
            if (course.Seats.Has(n))
                out << ',' << row.Distance[static_cast<std::size_t>(n)];
        if (row.Hint)
            out << ',' << Quoted(MoveText(*row.Hint)) << ',' << row.HintDistance;
        else
            out << ",,";
        out << '\n';
    }
}

} // namespace orv
