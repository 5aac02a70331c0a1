/*
 * Builds Czech sentences about holes, moves, turns, replay steps and the course of a game from the
 * values passed in, keeping no state between calls. Longer texts are put together from shorter
 * ones: coordinates and seat numbers go into hole names and move sentences, and a move sentence
 * goes into a replay step. An invalid move gives an empty string, which the replay text tests for.
 */
#include "game/Texts.h"

namespace orv {

namespace {

// Czech has three forms after a number: 1 tah, 2 to 4 tahy, and tahů for the rest, so 0, 5 and 22
// all take the last one.
const char* PluralOfMoves(int32_t n) {
    if (n == 1)
        return "tah";
    if (n >= 2 && n <= 4)
        return "tahy";
    return "tahů";
}

std::string SeatNumber(int32_t seat) {
    return "č. " + std::to_string(seat);
}

} // namespace

std::string HoleCoordinates(int32_t x, int32_t y) {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

std::string HoleName(const THoleFacts& hole) {
    std::string text = HoleCoordinates(hole.X, hole.Y);
    if (hole.Seat == 0)
        text += " prázdná";
    else
        text += " figurka hráče " + SeatNumber(hole.Seat);
    if (hole.Selected)
        text += ", vybraná";
    if (hole.HintFrom)
        text += ", nápověda odsud";
    // The hint's destination wins over an ordinary marked one, so a hole that is both is announced
    // once, as the hint.
    if (hole.HintTo)
        text += ", nápověda sem";
    else if (hole.Marked)
        text += ", lze sem táhnout";
    if (hole.HomeOf != 0)
        text += ", domov hráče " + SeatNumber(hole.HomeOf);
    if (hole.TargetOf != 0)
        text += ", cíl hráče " + SeatNumber(hole.TargetOf);
    return text;
}

std::string EdgeText(const THoleFacts& hole) {
    return "Okraj, " + HoleName(hole);
}

std::string MoveText(const TShownMove& move) {
    const TMoveWay& way = move.Way;
    // A way needs at least a start and an end, and seats run from 1 to 6. This test must come
    // before way[0] and way[way.Count - 1] are read.
    if (move.Seat < 1 || move.Seat > 6 || way.Count < 2)
        return {};
    std::string text =
        "Hráč " + SeatNumber(move.Seat) + " táhl z " + HoleCoordinates(way[0].X, way[0].Y);
    // Walks only the points between the first and the last: a way of 4 points gives " přes "
    // before point 1 and ", " before point 2, and a way of 2 points gives nothing.
    for (int32_t i = 1; i + 1 < way.Count; ++i)
        text += (i == 1 ? " přes " : ", ") + HoleCoordinates(way[i].X, way[i].Y);
    const TBoardPoint& to = way[way.Count - 1];
    return text + " na " + HoleCoordinates(to.X, to.Y) + ".";
}

std::string ReplayRowText(int32_t number, TBoardPoint from, TBoardPoint to) {
    return "Tah " + std::to_string(number) + ": z " + HoleCoordinates(from.X, from.Y) + " na " +
           HoleCoordinates(to.X, to.Y);
}

std::string ReplayPositionText(int32_t position, int32_t moves, const TShownMove& move) {
    // At the start no move has led here, so `move` is not looked at.
    if (position < 0)
        return ReplayEndText(true);
    std::string text = "Tah " + std::to_string(position + 1);
    // substr(1) drops one byte, which works because the sentence starts with the ASCII letter H.
    // The sentence brings its own full stop; the else branch adds one when there is no move to
    // tell.
    if (const std::string made = MoveText(move); !made.empty())
        text += ": h" + made.substr(1); // "Hráč č. ..." goes on after the move's number
    else
        text += ".";
    // `position` counts from 0: with 12 moves, position 11 reads "Tah 12" and also gets the
    // closing sentence.
    return position + 1 >= moves ? text + " " + ReplayEndText(false) : text;
}

std::string ReplayEndText(bool atStart) {
    return atStart ? "Začátek hry." : "Konec hry.";
}

namespace {

const char* OptionState(bool on) {
    return on ? "zapnuto" : "vypnuto";
}

} // namespace

std::string OptionName(const std::string& caption, bool on) {
    return caption + ", " + OptionState(on);
}

std::string OptionChangedText(const std::string& caption, bool on) {
    return caption + ": " + OptionState(on) + ".";
}

std::string TurnText(TTurnState state, int32_t seat) {
    switch (state) {
    case TTurnState::NoGame:
        return "Žádná hra neběží. Novou hru začnete klávesou F2.";
    case TTurnState::Person:
        return "Na tahu je hráč " + SeatNumber(seat) + ".";
    case TTurnState::Computer:
        return "Na tahu je počítač, hráč " + SeatNumber(seat) + ".";
    case TTurnState::Won:
        return "Hra skončila, zvítězil hráč " + SeatNumber(seat) + ".";
    case TTurnState::Stalled:
        return "Hra skončila, hráč " + SeatNumber(seat) + " nemá žádný možný tah.";
    case TTurnState::Replay:
        return "Přehrávání partie, na tahu je hráč " + SeatNumber(seat) + ".";
    }
    return {};
}

std::string MoveText(const TCourseMove& move) {
    return "z (" + std::to_string(move.From.X) + "," + std::to_string(move.From.Y) + ") na (" +
           std::to_string(move.To.X) + "," + std::to_string(move.To.Y) + ")";
}

std::string HintText(const TCourseMove& hint) {
    return "Nápověda by táhla " + MoveText(hint) + ".";
}

std::string CourseSummary(const TCourse& course) {
    std::string text;
    for (int32_t n = 1; n <= 6; ++n) {
        const int32_t led = course.Led[static_cast<std::size_t>(n)];
        if (!course.Seats.Has(n) || led == 0)
            continue;
        text += text.empty() ? "Hráč č. " : ", hráč č. ";
        text += std::to_string(n) + " vedl " + std::to_string(led) + " " + PluralOfMoves(led);
    }
    // No seat was listed, either because there are no rows yet or because no playing seat has a
    // lead counted.
    if (text.empty())
        text = course.Rows.empty() ? "Zatím nepadl žádný tah" : "Žádný hráč nevedl";
    if (course.Winner != 0)
        text += "; zvítězil hráč č. " + std::to_string(course.Winner) + ".";
    else
        text += "; partie zatím nemá vítěze.";
    return text;
}

} // namespace orv
