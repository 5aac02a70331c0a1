#include "view/GameIntf.h"

#include "ai/Random.h"
#include "game/Game.h"

#include <QColor>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv {

namespace {

constexpr int32_t BurstParticles = 70;
constexpr int32_t BurstCount = 5;
// How high a jumping piece arcs over the piece it passes, in pixels.
constexpr double JumpLift = 9.0;

// A skin number the tables can be indexed with: the move's own, else its seat's.
int32_t SkinOf(const TShownMove& move) {
    return move.Skin >= 1 && move.Skin <= 6 ? move.Skin : move.Seat;
}

// A step moves one hole along a direction (|dx| + |dy| = 2), a jump two.
bool IsJump(const TWayPoint& a, const TWayPoint& b) {
    const int32_t dx = b.X - a.X;
    const int32_t dy = b.Y - a.Y;
    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) > 2;
}

std::size_t Index(int32_t i) {
    return static_cast<std::size_t>(i);
}

int32_t Sign(int32_t v) {
    return (v > 0) - (v < 0);
}

} // namespace

TBoardIntf::TBoardIntf(IBoardHost* host, const std::string& graphicsDir) : TBoardState(host) {
    // Every picture is loaded, whichever seats take part; a failure unwinds the ones loaded.
    for (int32_t n = 1; n <= 6; ++n) {
        TSkinPictures& skin = Pictures_[Index(n)];
        const std::string number = std::to_string(n);
        skin.Piece.LoadFromFile(graphicsDir + "figurka" + number + ".bmp");
        skin.SelectedPiece.LoadFromFile(graphicsDir + "figurka" + number + "2.bmp");
        skin.Marker.LoadFromFile(graphicsDir + "high" + number + ".bmp");
        skin.LastFrom.LoadFromFile(graphicsDir + "odkud" + number + ".bmp");
        skin.LastVia.LoadFromFile(graphicsDir + "pres" + number + ".bmp");
        skin.LastTrail.LoadFromFile(graphicsDir + "stopa" + number + ".bmp");
        skin.LastTo.LoadFromFile(graphicsDir + "kam" + number + ".bmp");
        skin.Travelling.LoadFromFile(graphicsDir + "letici" + number + ".bmp");
    }
    TravelMask_.LoadFromFile(graphicsDir + "maska.bmp");
    Background_.LoadFromFile(graphicsDir + "plocha.bmp");
    Frame_.SetSize(Background_.Width(), Background_.Height());
    if (host != nullptr)
        host->SetBoardSize(Background_.Width(), Background_.Height());
    CentreX = Frame_.Width() / 2;
    CentreY = Frame_.Height() / 2;
    for (int32_t n = 1; n <= 6; ++n) {
        const TBitmap& piece = Pictures_[Index(n)].Piece;
        SeatColours[Index(n)] = piece.Pixel(piece.Width() / 2, piece.Height() / 2);
    }
}

TBoardIntf::~TBoardIntf() = default;

void TBoardIntf::RenderFrame(QPainter& target) {
    ComposeFrame();
    // The frame belongs to the window thread: the transfer needs no lock.
    Frame_.DrawTo(target, 0, 0);
}

void TBoardIntf::ComposeFrame() {
    const std::lock_guard<std::mutex> guard(Lock());
    FrameTaken();
    Compose();
}

std::pair<int32_t, int32_t> TBoardIntf::TravelPixel(const TMoveAnimation& travel,
                                                    TViewClock::duration elapsed) const {
    const TMoveWay& way = travel.Move.Way;
    const int32_t hops = way.Count - 1;
    const auto pixel = [this](const TWayPoint& p) {
        return std::pair<double, double>(p.X * PitchX + CentreX, p.Y * PitchY + CentreY);
    };
    if (hops < 1 || travel.Length.count() <= 0)
        return {way.Count > 0 ? static_cast<int32_t>(pixel(way[way.Count - 1]).first) : 0,
                way.Count > 0 ? static_cast<int32_t>(pixel(way[way.Count - 1]).second) : 0};
    const double done = std::clamp(std::chrono::duration<double>(elapsed).count() /
                                       std::chrono::duration<double>(travel.Length).count(),
                                   0.0, 1.0) *
                        hops;
    const int32_t hop = std::min(static_cast<int32_t>(done), hops - 1);
    const double t = done - hop;
    const double eased = t * t * (3 - 2 * t);
    const auto [ax, ay] = pixel(way[hop]);
    const auto [bx, by] = pixel(way[hop + 1]);
    const double lift =
        IsJump(way[hop], way[hop + 1]) ? JumpLift * std::sin(std::numbers::pi * t) : 0.0;
    return {static_cast<int32_t>(std::lround(ax + (bx - ax) * eased)),
            static_cast<int32_t>(std::lround(ay + (by - ay) * eased - lift))};
}

void TBoardIntf::DrawLastMove() {
    const TMoveWay& way = LastMove.Way;
    const TSkinPictures& skin = Pictures_[Index(SkinOf(LastMove))];
    const auto at = [this](const TBitmap& picture, double px, double py, TRasterOp op) {
        Frame_.Transfer(static_cast<int32_t>(std::lround(px)) - picture.Width() / 2,
                        static_cast<int32_t>(std::lround(py)) - picture.Height() / 2, picture, op);
    };
    const auto pixelX = [this](const TWayPoint& p) {
        return static_cast<double>(p.X * PitchX + CentreX);
    };
    const auto pixelY = [this](const TWayPoint& p) {
        return static_cast<double>(p.Y * PitchY + CentreY);
    };
    // The trail: a dot in every gap between two cups along the way, which makes its order
    // plain. A jump's half-way point is the hole it passes over.
    for (int32_t i = 0; i + 1 < way.Count; ++i) {
        const TWayPoint& a = way[i];
        const TWayPoint& b = way[i + 1];
        const auto dot = [&](double share) {
            at(skin.LastTrail, pixelX(a) + (pixelX(b) - pixelX(a)) * share,
               pixelY(a) + (pixelY(b) - pixelY(a)) * share, TRasterOp::Or);
        };
        if (IsJump(a, b)) {
            dot(0.25);
            dot(0.75);
        } else {
            dot(0.5);
        }
    }
    at(skin.LastFrom, pixelX(way[0]), pixelY(way[0]), TRasterOp::And);
    for (int32_t i = 1; i + 1 < way.Count; ++i)
        at(skin.LastVia, pixelX(way[i]), pixelY(way[i]), TRasterOp::And);
    const TWayPoint& end = way[way.Count - 1];
    at(skin.LastTo, pixelX(end), pixelY(end), TRasterOp::Or);
}

void TBoardIntf::Compose() {
    // 1. The board.
    Frame_.Transfer(0, 0, Background_, TRasterOp::Copy);
    const auto place = [this](const TBitmap& picture, int32_t x, int32_t y, TRasterOp op) {
        Frame_.Transfer(x * PitchX + CentreX - picture.Width() / 2,
                        y * PitchY + CentreY - picture.Height() / 2, picture, op);
    };
    // A travelling piece whose time is up has arrived: from now on it is an ordinary sprite,
    // and this frame is the one that shows it landed.
    const TViewClock::duration elapsed =
        Animation.Active ? Clock() - Animation.Start : TViewClock::duration{};
    if (Animation.Active && elapsed >= Animation.Length)
        Animation.Active = false;
    const bool travelling = Animation.Active && Animation.Move.Way.Count >= 2 &&
                            Animation.Move.Seat >= 1 && Animation.Move.Seat <= 6;
    const TWayPoint travelEnd =
        travelling ? Animation.Move.Way[Animation.Move.Way.Count - 1] : TWayPoint{};
    // 2. Pieces by seat and slot; the seat chooses the pictures, Look only selected or not.
    // The travelling piece's sprite already stands at the end of its way; it is drawn later.
    for (int32_t seat = 1; seat <= 6; ++seat) {
        const TSkinPictures& skin = Pictures_[Index(seat)];
        for (int32_t slot = 1; slot <= 10; ++slot) {
            const TSpriteSlot& s = Sprites[Index(seat)][Index(slot)];
            if (!s.Used)
                continue;
            if (travelling && seat == Animation.Move.Seat && s.X == travelEnd.X &&
                s.Y == travelEnd.Y)
                continue;
            if (s.Look > 6)
                place(skin.SelectedPiece, s.X, s.Y, TRasterOp::Copy);
            else
                place(skin.Piece, s.X, s.Y, TRasterOp::And);
        }
    }
    // 3. The last move, over the pieces and under the target markers.
    if (ShowLastMove && LastMove.Seat >= 1 && LastMove.Seat <= 6 && LastMove.Way.Count >= 2)
        DrawLastMove();
    // 4. Target markers.
    for (int32_t i = 1; i <= 121; ++i) {
        const TMarkerSlot& m = Markers[Index(i)];
        if (m.Used && m.Skin >= 1 && m.Skin <= 6)
            place(Pictures_[Index(m.Skin)].Marker, m.X, m.Y, TRasterOp::Or);
    }
    // 5. The travelling piece, over everything on the board: its mask cuts out the marble's
    // shape, its picture fills it.
    if (travelling) {
        const auto [px, py] = TravelPixel(Animation, elapsed);
        const TBitmap& marble = Pictures_[Index(SkinOf(Animation.Move))].Travelling;
        Frame_.Transfer(px - TravelMask_.Width() / 2, py - TravelMask_.Height() / 2, TravelMask_,
                        TRasterOp::And);
        Frame_.Transfer(px - marble.Width() / 2, py - marble.Height() / 2, marble, TRasterOp::Or);
        RequestFrame(); // it goes on travelling: the next tick draws it further on
    }
    // 6. Firework particles, only once somebody has won.
    if (Winner > 0 && Winner <= 6) {
        const uint32_t colour = SeatColours[Index(Winner)];
        for (int32_t b = 1; b <= BurstCount; ++b) {
            const TFirework& burst = Fireworks[Index(b)];
            if (burst.ActiveCount <= 0)
                continue;
            for (int32_t p = 1; p <= BurstParticles; ++p) {
                const TParticle& q = burst.Particles[Index(p)];
                if (q.Active)
                    Frame_.FillEllipse(q.X - 3, q.Y - 3, q.X + 3, q.Y + 3, colour);
            }
        }
    }
}

void TBoardIntf::DrawStatusPanel(QPainter& painter, const QRect& rect) const {
    uint32_t colour = 0;
    {
        const std::lock_guard<std::mutex> guard(Lock());
        if (CurrentSeat >= 1 && CurrentSeat <= 6)
            colour = SeatColours[Index(CurrentSeat)];
    }
    painter.fillRect(rect, QColor::fromRgb(static_cast<QRgb>(colour)));
}

std::optional<TBoardPoint> TBoardIntf::HoleAtPixel(int32_t x, int32_t y) const {
    if (PitchX <= 0 || PitchY <= 0)
        return std::nullopt; // not yet set up by the window
    // Built-in division truncates toward zero and the remainder takes the dividend's sign.
    const int32_t dx = x - CentreX;
    const int32_t dy = y - CentreY;
    const int32_t col = dx / PitchX;
    const int32_t rx = dx % PitchX;
    const int32_t row = dy / PitchY;
    const int32_t ry = dy % PitchY;
    const int32_t c = rx >= -Tolerance && rx <= Tolerance ? col : col + Sign(rx);
    int32_t r = row;
    if (ry < -Tolerance || ry > Tolerance) {
        if (ry <= -(PitchY - Tolerance) || ry >= PitchY - Tolerance)
            r = row + Sign(ry);
        else
            return std::nullopt; // the band between two rows
    }
    if ((c + r) % 2 != 0)
        return std::nullopt; // no hole has an odd sum
    return TBoardPoint{c, r};
}

void TBoardIntf::ClickAtPixel(int32_t x, int32_t y) {
    TGame* game = nullptr;
    {
        const std::lock_guard<std::mutex> guard(Lock());
        // Any press lands a travelling piece, also one that the board does not take.
        if (Animation.Active)
            RequestFrame();
        Animation.Active = false;
        if (!InputEnabled)
            return;
        game = Game;
    }
    if (game == nullptr)
        return;
    const std::optional<TBoardPoint> hole = HoleAtPixel(x, y);
    if (!hole)
        return;
    // No lock here: the controller reports back through the state operations, which take it.
    const int32_t result = game->HandleClick(hole->X, hole->Y);
    if (result >= 1 && result <= 6)
        DisableRedo();
}

void TBoardIntf::LaunchFirework() {
    TFirework* burst = nullptr;
    for (int32_t b = 1; b <= BurstCount && burst == nullptr; ++b)
        if (Fireworks[Index(b)].ActiveCount == 0)
            burst = &Fireworks[Index(b)];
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
        TFirework& burst = Fireworks[Index(b)];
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
