#include "view/GameIntf.h"

#include "ai/Random.h"
#include "diagnostics/InOutError.h"
#include "game/Game.h"
#include "rules/GameCls.h"

#include <QColor>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

namespace orv {

namespace {

constexpr int32_t BurstParticles = 70;
constexpr int32_t BurstCount = 5;
// How high a jumping piece arcs over the piece it passes, in pixels.
constexpr double JumpLift = 9.0;
// The keyboard cursor: four corners of a square round the hole, black in a white outline, so
// that it differs in shape from every ring and marker and shows on any colour. In 1x pixels.
constexpr int32_t CursorReach = 16; // from the hole's centre to the square's edge
constexpr int32_t CursorArm = 9;
constexpr int32_t CursorThickness = 3;
constexpr uint32_t CursorColour = 0x000000;
constexpr uint32_t CursorOutline = 0xffffff;
// A frame is composed this many of its rows at a time: some 150 KB at either scale, so that a
// band of the frame, of the background under it and of the window it goes to fit in a core's
// cache, while the pictures, some 90 rows high at scale 2, are cut into few pieces.
int32_t BandRows(int32_t scale) {
    return scale == 2 ? 32 : 64;
}

// A skin number the tables can be indexed with: the move's own, else its seat's.
int32_t SkinOf(const TShownMove& move) {
    return move.Skin >= 1 && move.Skin <= 6 ? move.Skin : move.Seat;
}

// A step moves one hole along a direction (|dx| + |dy| = 2), a jump two.
bool IsJump(const TBoardPoint& a, const TBoardPoint& b) {
    const int32_t dx = b.X - a.X;
    const int32_t dy = b.Y - a.Y;
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) > 2;
}

// Transfers `picture` centred on the 1x pixel `centre`, which need not be whole (at scale 2 the
// finer pixels are used). It is placed by the 1x picture's size, so both scales put it on the
// same spot.
void TransferCentred(TFramePlan& frame, const TPicture& picture, std::pair<double, double> centre,
                     int32_t scale, TRasterOp op) {
    const auto [px, py] = centre;
    const TBitmap& single = picture.Single();
    frame.Transfer(static_cast<int32_t>(std::lround(px * scale)) - single.Width() / 2 * scale,
                   static_cast<int32_t>(std::lround(py * scale)) - single.Height() / 2 * scale,
                   picture.At(scale), op);
}

std::size_t Index(int32_t i) {
    return static_cast<std::size_t>(i);
}

// The names of skin `n`'s pictures of the last move and the travelling piece, in the order of
// LastFrom, LastVia, LastTrail, LastTo, Travelling.
std::array<std::string, 5> MoveDisplayNames(int32_t n) {
    const std::string number = std::to_string(n);
    return {"odkud" + number, "pres" + number, "stopa" + number, "kam" + number, "letici" + number};
}

constexpr const char* TravelMaskName = "maska";

int32_t Sign(int32_t v) {
    return (v > 0) - (v < 0);
}

} // namespace

TBoardIntf::TBoardIntf(IBoardHost* host, const std::string& graphicsDir) : TBoardState(host) {
    // The nineteen pictures of the board and its pieces are always loaded, whichever seats
    // take part; a failure unwinds the ones loaded.
    std::vector<std::pair<TPicture*, std::string>> pictures;
    for (int32_t n = 1; n <= 6; ++n) {
        TSkinPictures& skin = Pictures_[Index(n)];
        const std::string number = std::to_string(n);
        pictures.insert(pictures.end(), {{&skin.Piece, "figurka" + number},
                                         {&skin.SelectedPiece, "figurka" + number + "2"},
                                         {&skin.Marker, "high" + number}});
    }
    pictures.emplace_back(&Background_, "plocha");
    for (const auto& [picture, name] : pictures)
        picture->Load(graphicsDir + name);
    // The last move and the travelling piece come as one set on top: a folder of the nineteen
    // alone still plays, without either option.
    std::vector<std::pair<TPicture*, std::string>> moveDisplay;
    for (int32_t n = 1; n <= 6; ++n) {
        TSkinPictures& skin = Pictures_[Index(n)];
        const std::array<std::string, 5> names = MoveDisplayNames(n);
        const std::array<TPicture*, 5> targets = {&skin.LastFrom, &skin.LastVia, &skin.LastTrail,
                                                  &skin.LastTo, &skin.Travelling};
        for (std::size_t i = 0; i < names.size(); ++i)
            moveDisplay.emplace_back(targets[i], names[i]);
    }
    moveDisplay.emplace_back(&TravelMask_, TravelMaskName);
    try {
        for (const auto& [picture, name] : moveDisplay)
            picture->Load(graphicsDir + name);
        pictures.insert(pictures.end(), moveDisplay.begin(), moveDisplay.end());
    } catch (const EInOutError&) {
        for (const auto& p : moveDisplay)
            *p.first = TPicture();
        MoveDisplayAvailable_ = false;
    }
    const TBitmap& background = Background_.Single();
    Frame_.SetSize(background.Width(), background.Height());
    // A dense screen gets the 2x pictures only as a whole set: one picture enlarged by Qt among
    // sharp ones would stand out, and the 1x frame is always right.
    if (std::all_of(pictures.begin(), pictures.end(),
                    [](const auto& p) { return p.first->HasDouble(); })) {
        Frame2_.SetSize(2 * background.Width(), 2 * background.Height());
        Frame2_.SetPixelRatio(2);
    } else {
        for (const auto& p : pictures)
            p.first->DropDouble();
    }
    if (host != nullptr)
        host->SetBoardSize(background.Width(), background.Height());
    CentreX_ = Frame_.Width() / 2;
    CentreY_ = Frame_.Height() / 2;
    std::array<uint32_t, 7> colours{};
    for (int32_t n = 1; n <= 6; ++n) {
        const TBitmap& piece = Pictures_[Index(n)].Piece.Single();
        colours[Index(n)] = piece.Pixel(piece.Width() / 2, piece.Height() / 2);
    }
    SetSeatColours(colours);
}

TBoardIntf::~TBoardIntf() = default;

bool TBoardIntf::HasMoveDisplayPictures(const std::string& graphicsDir) {
    const auto present = [&](const std::string& name) {
        std::error_code error;
        return std::filesystem::is_regular_file(graphicsDir + name + ".bmp", error);
    };
    for (int32_t n = 1; n <= 6; ++n)
        for (const std::string& name : MoveDisplayNames(n))
            if (!present(name))
                return false;
    return present(TravelMaskName);
}

void TBoardIntf::RenderFrame(QPainter& target) {
    const qreal ratio = target.device() != nullptr ? target.device()->devicePixelRatioF() : 1.0;
    const int32_t scale = ratio > 1.0 && HasDoubleSize() ? 2 : 1;
    // The frame belongs to the window thread: the transfer needs no lock.
    if (ratio == scale) {
        // Pixel for pixel: each band goes to the window while it is in the cache.
        ComposeFrame(scale, [&target, scale](const TBitmap& holder, int32_t shift, TRowBand rows) {
            holder.DrawTo(target, 0, shift / scale, {rows.Top - shift, rows.Bottom - shift});
        });
        return;
    }
    ComposeFrame(scale, nullptr);
    // At a ratio between whole numbers (1.5, say) Qt resamples the frame on its way to the
    // screen; smoothly, or the holes come out uneven. Whole ratios keep sharp pixels. Either
    // way the frame goes over whole: a band resampled alone would miss its neighbours' rows.
    const bool resampled = ratio != std::floor(ratio);
    const bool smooth = target.testRenderHint(QPainter::SmoothPixmapTransform);
    if (resampled)
        target.setRenderHint(QPainter::SmoothPixmapTransform);
    Frame(scale).DrawTo(target, 0, 0);
    if (resampled)
        target.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

const TBitmap& TBoardIntf::Frame(int32_t scale) const {
    TBitmap& frame = scale == 2 ? Frame2_ : Frame_;
    if (Unmade_ == scale) {
        Plan_.Draw(frame, BandRows(scale));
        Unmade_ = 0;
    }
    return frame;
}

void TBoardIntf::ComposeFrame(int32_t scale) {
    ComposeFrame(scale, nullptr);
}

void TBoardIntf::ComposeFrame(int32_t scale, const TBandDone& finished) {
    // The copy (some 4 KB) is what keeps a computer's operation from waiting for the drawing.
    TFrameContent content;
    {
        const TLock<TMutex> guard(Lock());
        content.Board = TakeFrame(content.Elapsed);
        content.Cursor = Cursor_.Hole();
        content.CursorShown = CursorShown_;
        content.Drag = Drag_;
    }
    Compose(content, scale == 2 && HasDoubleSize() ? 2 : 1, finished);
}

std::pair<double, double> TBoardIntf::HolePixel(const TBoardPoint& hole) const {
    return {hole.X * Grid_.PitchX + CentreX_, hole.Y * Grid_.PitchY + CentreY_};
}

std::pair<double, double> TBoardIntf::TravelPixel(const TMoveAnimation& travel,
                                                  TViewClock::duration elapsed) const {
    const TMoveWay& way = travel.Move.Way;
    if (way.Count < 1)
        return {CentreX_, CentreY_};
    const int32_t hops = way.Count - 1;
    if (hops < 1 || travel.Length.count() <= 0)
        return HolePixel(way[way.Count - 1]);
    const double done = std::clamp(std::chrono::duration<double>(elapsed).count() /
                                       std::chrono::duration<double>(travel.Length).count(),
                                   0.0, 1.0) *
                        hops;
    const int32_t hop = std::min(static_cast<int32_t>(done), hops - 1);
    const double t = done - hop;
    const double eased = t * t * (3 - 2 * t);
    const auto [ax, ay] = HolePixel(way[hop]);
    const auto [bx, by] = HolePixel(way[hop + 1]);
    const double lift =
        IsJump(way[hop], way[hop + 1]) ? JumpLift * std::sin(std::numbers::pi * t) : 0.0;
    return {ax + (bx - ax) * eased, ay + (by - ay) * eased - lift};
}

void TBoardIntf::DrawLastMove(TFramePlan& frame, const TShownMove& last, int32_t scale) {
    const TMoveWay& way = last.Way;
    const TSkinPictures& skin = Pictures_[Index(SkinOf(last))];
    // The trail: a dot in every gap between two cups along the way, which makes its order
    // plain. A jump's half-way point is the hole it passes over.
    for (int32_t i = 0; i + 1 < way.Count; ++i) {
        // Copied into the lambda by name: Clang 14 cannot capture structured bindings.
        const auto [ax, ay] = HolePixel(way[i]);
        const auto [bx, by] = HolePixel(way[i + 1]);
        const auto dot = [&frame, &skin, scale, ax = ax, ay = ay, bx = bx, by = by](double share) {
            TransferCentred(frame, skin.LastTrail, {ax + (bx - ax) * share, ay + (by - ay) * share},
                            scale, TRasterOp::Or);
        };
        if (IsJump(way[i], way[i + 1])) {
            dot(0.25);
            dot(0.75);
        } else {
            dot(0.5);
        }
    }
    TransferCentred(frame, skin.LastFrom, HolePixel(way[0]), scale, TRasterOp::And);
    for (int32_t i = 1; i + 1 < way.Count; ++i)
        TransferCentred(frame, skin.LastVia, HolePixel(way[i]), scale, TRasterOp::And);
    TransferCentred(frame, skin.LastTo, HolePixel(way[way.Count - 1]), scale, TRasterOp::Or);
}

void TBoardIntf::DrawCursor(TFramePlan& frame, const TBoardPoint& hole, int32_t scale) {
    const int32_t cx = (hole.X * Grid_.PitchX + CentreX_) * scale;
    const int32_t cy = (hole.Y * Grid_.PitchY + CentreY_) * scale;
    const int32_t left = cx - CursorReach * scale;
    const int32_t top = cy - CursorReach * scale;
    const int32_t right = cx + CursorReach * scale + scale; // one past the last pixel
    const int32_t bottom = cy + CursorReach * scale + scale;
    const int32_t arm = CursorArm * scale;
    const int32_t thick = CursorThickness * scale;
    // Each corner as two bars: along the top or bottom edge, and along the side.
    struct TBar {
        int32_t Left, Top, Right, Bottom;
    };
    const std::array<TBar, 8> bars{{{left, top, left + arm, top + thick},
                                    {left, top, left + thick, top + arm},
                                    {right - arm, top, right, top + thick},
                                    {right - thick, top, right, top + arm},
                                    {left, bottom - thick, left + arm, bottom},
                                    {left, bottom - arm, left + thick, bottom},
                                    {right - arm, bottom - thick, right, bottom},
                                    {right - thick, bottom - arm, right, bottom}}};
    for (const TBar& b : bars)
        frame.FillRect(b.Left - scale, b.Top - scale, b.Right + scale, b.Bottom + scale,
                       CursorOutline);
    for (const TBar& b : bars)
        frame.FillRect(b.Left, b.Top, b.Right, b.Bottom, CursorColour);
}

void TBoardIntf::Compose(const TFrameContent& content, int32_t scale, const TBandDone& finished) {
    // The plan of a frame not yet drawn at the other scale is about to go: that frame is drawn
    // first, so that Frame() at either scale keeps showing the last frame composed at it.
    if (Unmade_ != 0 && Unmade_ != scale)
        Frame(Unmade_);
    Unmade_ = 0;
    TFramePlan& frame = Plan_;
    frame.Clear();
    const TBoardPicture& board = content.Board;
    const TMoveAnimation& travel = board.Animation;
    const TDrag& drag = content.Drag;
    // 1. The board.
    frame.Transfer(0, 0, Background_.At(scale), TRasterOp::Copy);
    const auto place = [this, &frame, scale](const TPicture& picture, int32_t x, int32_t y,
                                             TRasterOp op) {
        TransferCentred(frame, picture, HolePixel({x, y}), scale, op);
    };
    // A piece whose time was up has landed already (TakeFrame): this frame shows it arrived.
    const bool travelling = travel.Active && travel.Move.Way.Count >= 2 && travel.Move.Seat >= 1 &&
                            travel.Move.Seat <= 6;
    const TBoardPoint travelEnd =
        travelling ? travel.Move.Way[travel.Move.Way.Count - 1] : TBoardPoint{};
    // The board tells one move at a time: while a piece travels, the next seat's selection and
    // its destinations (already in the tables when the computer picks up at once) wait until
    // it has landed, and so does the last-move marker, which would show the way ahead of it.
    // 2. Pieces by seat and slot; the seat chooses the pictures, Look only selected or not.
    // The travelling piece's sprite already stands at the end of its way; it is drawn later.
    for (int32_t seat = 1; seat <= 6; ++seat) {
        const TSkinPictures& skin = Pictures_[Index(seat)];
        for (int32_t slot = 1; slot <= 10; ++slot) {
            const TSpriteSlot& s = board.Sprites[Index(seat)][Index(slot)];
            if (!s.Used)
                continue;
            if (travelling && seat == travel.Move.Seat && s.X == travelEnd.X && s.Y == travelEnd.Y)
                continue;
            if (seat == drag.Seat && s.X == drag.From.X && s.Y == drag.From.Y)
                continue; // in the hand, drawn at the pointer below
            if (s.Look > 6 && !travelling)
                place(skin.SelectedPiece, s.X, s.Y, TRasterOp::Copy);
            else
                place(skin.Piece, s.X, s.Y, TRasterOp::And);
        }
    }
    // 3. The last move, over the pieces and under the target markers.
    if (board.ShowLastMove && !travelling && board.LastMove.Seat >= 1 && board.LastMove.Seat <= 6 &&
        board.LastMove.Way.Count >= 2)
        DrawLastMove(frame, board.LastMove, scale);
    // 4. Target markers.
    for (int32_t i = 1; i <= 121 && !travelling; ++i) {
        const TMarkerSlot& m = board.Markers[Index(i)];
        if (m.Used && m.Skin >= 1 && m.Skin <= 6)
            place(Pictures_[Index(m.Skin)].Marker, m.X, m.Y, TRasterOp::Or);
    }
    // What is drawn so far changes only with the tables; what follows moves from tick to tick.
    frame.Keep();
    // 5. The travelling piece, over everything on the board: its mask cuts out the marble's
    // shape, its picture fills it.
    if (travelling) {
        const std::pair<double, double> at = TravelPixel(travel, content.Elapsed);
        TransferCentred(frame, TravelMask_, at, scale, TRasterOp::And);
        TransferCentred(frame, Pictures_[Index(SkinOf(travel.Move))].Travelling, at, scale,
                        TRasterOp::Or);
        RequestFrame(); // it goes on travelling: the next tick draws it further on
    }
    // The keyboard cursor, over the board's contents and under the fireworks.
    if (content.CursorShown)
        DrawCursor(frame, content.Cursor, scale);
    // A piece dragged with the mouse, at the pointer, as a travelling piece is drawn; without
    // those pictures, as a piece in a hole.
    if (drag.Seat >= 1 && drag.Seat <= 6) {
        const TSkinPictures& skin = Pictures_[Index(drag.Seat)];
        if (MoveDisplayAvailable_) {
            TransferCentred(frame, TravelMask_, {drag.X, drag.Y}, scale, TRasterOp::And);
            TransferCentred(frame, skin.Travelling, {drag.X, drag.Y}, scale, TRasterOp::Or);
        } else {
            TransferCentred(frame, skin.Piece, {drag.X, drag.Y}, scale, TRasterOp::And);
        }
    }
    // 6. Firework particles, only once somebody has won.
    if (board.Winner > 0 && board.Winner <= 6) {
        const uint32_t colour = board.SeatColours[Index(board.Winner)];
        for (int32_t b = 1; b <= BurstCount; ++b) {
            const TFirework& burst = Fireworks_[Index(b)];
            if (burst.ActiveCount <= 0)
                continue;
            for (int32_t p = 1; p <= BurstParticles; ++p) {
                const TParticle& q = burst.Particles[Index(p)];
                if (q.Active)
                    frame.FillEllipse((q.X - 3) * scale, (q.Y - 3) * scale, (q.X + 3) * scale,
                                      (q.Y + 3) * scale, colour);
            }
        }
    }
    if (finished) {
        frame.DrawInBands(Frame_.Width() * scale, Frame_.Height() * scale, BandRows(scale), scale,
                          finished);
        Unmade_ = scale; // Frame() draws it when somebody asks
    } else {
        frame.Draw(scale == 2 ? Frame2_ : Frame_, BandRows(scale));
    }
}

void TBoardIntf::DrawStatusPanel(QPainter& painter, const QRect& rect) const {
    uint32_t colour = 0;
    {
        const TLock<TMutex> guard(Lock());
        const TBoardPicture& board = ShownLocked();
        if (board.CurrentSeat >= 1 && board.CurrentSeat <= 6)
            colour = board.SeatColours[Index(board.CurrentSeat)];
    }
    painter.fillRect(rect, QColor::fromRgb(static_cast<QRgb>(colour)));
}

std::optional<TBoardPoint> TBoardIntf::HoleAtPixel(int32_t x, int32_t y) const {
    const auto [pitchX, pitchY, tolerance] = Grid_;
    if (pitchX <= 0 || pitchY <= 0)
        return std::nullopt; // not yet set up by the window
    // Built-in division truncates toward zero and the remainder takes the dividend's sign.
    const int32_t dx = x - CentreX_;
    const int32_t dy = y - CentreY_;
    const int32_t col = dx / pitchX;
    const int32_t rx = dx % pitchX;
    const int32_t row = dy / pitchY;
    const int32_t ry = dy % pitchY;
    const int32_t c = rx >= -tolerance && rx <= tolerance ? col : col + Sign(rx);
    int32_t r = row;
    if (ry < -tolerance || ry > tolerance) {
        if (ry <= -(pitchY - tolerance) || ry >= pitchY - tolerance)
            r = row + Sign(ry);
        else
            return std::nullopt; // the band between two rows
    }
    if ((c + r) % 2 != 0)
        return std::nullopt; // no hole has an odd sum
    return TBoardPoint{c, r};
}

void TBoardIntf::ClickAtPixel(int32_t x, int32_t y) {
    const std::optional<TBoardPoint> hole = HoleAtPixel(x, y);
    if (!hole) {
        EndAnimation(); // any press lands a travelling piece, also one that the board does not take
        LastClickResult_ = 0;
        return;
    }
    ClickHole(*hole);
}

int32_t TBoardIntf::ClickHole(TBoardPoint hole) {
    EndAnimation();
    LastClickResult_ = 0;
    TGame* game = nullptr;
    {
        const TLock<TMutex> guard(Lock());
        if (!ShownLocked().InputEnabled)
            return 0;
        game = Game_;
    }
    if (game == nullptr)
        return 0;
    // No lock here: the controller reports back through the state operations, which take it.
    LastClickResult_ = game->HandleClick(hole.X, hole.Y);
    return LastClickResult_;
}

TBoardPoint TBoardIntf::CursorHole() const {
    const TLock<TMutex> guard(Lock());
    return Cursor_.Hole();
}

bool TBoardIntf::CursorShown() const {
    const TLock<TMutex> guard(Lock());
    return CursorShown_;
}

void TBoardIntf::ShowCursor(bool shown) {
    const TLock<TMutex> guard(Lock());
    if (CursorShown_ == shown)
        return;
    CursorShown_ = shown;
    RequestFrame();
}

bool TBoardIntf::StepCursor(TCursorStep step) {
    const TLock<TMutex> guard(Lock());
    if (!Cursor_.Step(step))
        return false;
    if (CursorShown_)
        RequestFrame();
    return true;
}

bool TBoardIntf::MoveCursorTo(TBoardPoint hole) {
    const TLock<TMutex> guard(Lock());
    const TBoardPoint before = Cursor_.Hole();
    if (!Cursor_.MoveTo(hole))
        return false;
    if (CursorShown_ && !(before == Cursor_.Hole()))
        RequestFrame();
    return true;
}

void TBoardIntf::DragPiece(TBoardPoint hole, double px, double py) {
    const TLock<TMutex> guard(Lock());
    int32_t seat = 0;
    for (int32_t n = 1; n <= 6 && seat == 0; ++n)
        for (int32_t slot = 1; slot <= 10; ++slot)
            if (const TSpriteSlot& s = ShownLocked().Sprites[Index(n)][Index(slot)];
                s.Used && s.X == hole.X && s.Y == hole.Y)
                seat = n;
    Drag_ = seat != 0 ? TDrag{seat, hole, px, py} : TDrag{};
    RequestFrame();
}

void TBoardIntf::EndDrag() {
    const TLock<TMutex> guard(Lock());
    if (Drag_.Seat == 0)
        return;
    Drag_ = TDrag{};
    RequestFrame();
}

std::vector<TBoardPoint> TBoardIntf::MarkedHoles() const {
    std::vector<TBoardPoint> holes;
    const TLock<TMutex> guard(Lock());
    for (int32_t i = 1; i <= 121; ++i)
        if (const TMarkerSlot& m = ShownLocked().Markers[Index(i)]; m.Used)
            holes.push_back({m.X, m.Y});
    return holes;
}

std::vector<THoleFacts> TBoardIntf::DescribeHoles(const std::array<TBoardPoint, 2>* hint) const {
    const auto& order = ReadingOrderHoles();
    std::vector<THoleFacts> facts(order.size());
    const auto at = [&facts](int32_t x, int32_t y) -> THoleFacts* {
        const int32_t n = ReadingIndex({x, y});
        return n < 0 ? nullptr : &facts[Index(n)];
    };
    std::array<bool, 7> playing{};
    {
        const TLock<TMutex> guard(Lock());
        const TBoardPicture& board = ShownLocked();
        for (int32_t seat = 1; seat <= 6; ++seat) {
            playing[Index(seat)] = board.Sprites[Index(seat)][1].Used;
            for (int32_t slot = 1; slot <= 10; ++slot)
                if (const TSpriteSlot& s = board.Sprites[Index(seat)][Index(slot)]; s.Used)
                    if (THoleFacts* f = at(s.X, s.Y)) {
                        f->Seat = seat;
                        f->Selected = s.Look > 6;
                    }
        }
        for (int32_t i = 1; i <= 121; ++i)
            if (const TMarkerSlot& m = board.Markers[Index(i)]; m.Used)
                if (THoleFacts* f = at(m.X, m.Y))
                    f->Marked = true;
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        THoleFacts& f = facts[i];
        f.X = order[i].X;
        f.Y = order[i].Y;
        for (int32_t seat = 1; seat <= 6; ++seat) {
            if (!playing[Index(seat)])
                continue;
            if (InHomeOf(seat, f.X, f.Y))
                f.HomeOf = seat;
            if (InTargetOf(seat, f.X, f.Y))
                f.TargetOf = seat;
        }
        if (hint != nullptr) {
            f.HintFrom = (*hint)[0] == order[i];
            f.HintTo = (*hint)[1] == order[i];
        }
    }
    return facts;
}

void TBoardIntf::SetFirework(int32_t burst, const TFirework& firework) {
    Fireworks_.at(Index(burst)) = firework;
    RequestFrame();
}

void TBoardIntf::LaunchFirework() {
    TFirework* burst = nullptr;
    for (int32_t b = 1; b <= BurstCount && burst == nullptr; ++b)
        if (Fireworks_[Index(b)].ActiveCount == 0)
            burst = &Fireworks_[Index(b)];
    // A frame without 50 pixels of room on every side has no start point: nothing to launch.
    if (burst == nullptr || FrameWidth() <= 100 || FrameHeight() <= 100)
        return;
    burst->ActiveCount = BurstParticles;
    const int32_t startY = Random(FrameHeight() - 100) + 50;
    const int32_t startX = Random(FrameWidth() - 100) + 50;
    for (int32_t p = 1; p <= BurstParticles; ++p) {
        TParticle& q = burst->Particles[Index(p)];
        q.Active = true;
        q.SpeedX = Random(13) - 6;
        const int32_t a = q.SpeedX < 0 ? -q.SpeedX : q.SpeedX;
        q.SpeedY = Random(13 - a) - 6 + a / 2;
        if (q.SpeedX == 0 && q.SpeedY == 0) {
            q.SpeedX = 1;
            q.SpeedY = -1;
        }
        q.X = startX;
        q.Y = startY;
        q.Life = Random(50) + 50;
    }
    RequestFrame();
}

void TBoardIntf::AdvanceFireworks() {
    for (int32_t b = 1; b <= BurstCount; ++b) {
        TFirework& burst = Fireworks_[Index(b)];
        if (burst.ActiveCount <= 0)
            continue;
        // Moved or retired particles: also the frame after the last one has died shows it.
        RequestFrame();
        for (int32_t p = 1; p <= BurstParticles; ++p) {
            TParticle& q = burst.Particles[Index(p)];
            if (!q.Active)
                continue;
            --q.Life;
            if (q.Life == 0) {
                q.Active = false;
                --burst.ActiveCount;
            } else {
                q.X += q.SpeedX;
                q.Y += q.SpeedY;
            }
        }
    }
}

} // namespace orv
