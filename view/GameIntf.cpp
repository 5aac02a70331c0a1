#include "view/GameIntf.h"

#include "ai/Random.h"
#include "game/Game.h"

#include <QColor>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orv {

namespace {

constexpr int32_t BurstParticles = 70;
constexpr int32_t BurstCount = 5;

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
        skin.Piece.Load(graphicsDir + "figurka" + number);
        skin.SelectedPiece.Load(graphicsDir + "figurka" + number + "2");
        skin.Marker.Load(graphicsDir + "high" + number);
    }
    Background_.Load(graphicsDir + "plocha");
    const TBitmap& background = Background_.Single();
    Frame_.SetSize(background.Width(), background.Height());
    // A dense screen gets the 2x pictures only as a whole set: one picture enlarged by Qt among
    // sharp ones would stand out, and the 1x frame is always right.
    std::vector<TPicture*> pictures = {&Background_};
    for (int32_t n = 1; n <= 6; ++n) {
        TSkinPictures& skin = Pictures_[Index(n)];
        pictures.insert(pictures.end(), {&skin.Piece, &skin.SelectedPiece, &skin.Marker});
    }
    if (std::all_of(pictures.begin(), pictures.end(),
                    [](const TPicture* p) { return p->HasDouble(); })) {
        Frame2_.SetSize(2 * background.Width(), 2 * background.Height());
        Frame2_.SetPixelRatio(2);
    } else {
        for (TPicture* p : pictures)
            p->DropDouble();
    }
    if (host != nullptr)
        host->SetBoardSize(background.Width(), background.Height());
    CentreX = Frame_.Width() / 2;
    CentreY = Frame_.Height() / 2;
    for (int32_t n = 1; n <= 6; ++n) {
        const TBitmap& piece = Pictures_[Index(n)].Piece.Single();
        SeatColours[Index(n)] = piece.Pixel(piece.Width() / 2, piece.Height() / 2);
    }
}

TBoardIntf::~TBoardIntf() = default;

void TBoardIntf::RenderFrame(QPainter& target) {
    const qreal ratio = target.device() != nullptr ? target.device()->devicePixelRatioF() : 1.0;
    const int32_t scale = ratio > 1.0 && HasDoubleSize() ? 2 : 1;
    ComposeFrame(scale);
    // At a ratio between whole numbers (1.5, say) Qt resamples the frame on its way to the
    // screen; smoothly, or the holes come out uneven. Whole ratios keep sharp pixels.
    const bool resampled = ratio != std::floor(ratio);
    const bool smooth = target.testRenderHint(QPainter::SmoothPixmapTransform);
    if (resampled)
        target.setRenderHint(QPainter::SmoothPixmapTransform);
    // The frame belongs to the window thread: the transfer needs no lock.
    Frame(scale).DrawTo(target, 0, 0);
    if (resampled)
        target.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void TBoardIntf::ComposeFrame(int32_t scale) {
    const std::lock_guard<std::mutex> guard(Lock());
    FrameTaken();
    Compose(scale == 2 && HasDoubleSize() ? 2 : 1);
}

void TBoardIntf::Compose(int32_t scale) {
    TBitmap& frame = scale == 2 ? Frame2_ : Frame_;
    // 1. The board.
    frame.Transfer(0, 0, Background_.At(scale), TRasterOp::Copy);
    // Placed by the 1x picture's size, so both scales put a picture on the same spot.
    const auto place = [this, &frame, scale](const TPicture& picture, int32_t x, int32_t y,
                                             TRasterOp op) {
        const TBitmap& single = picture.Single();
        frame.Transfer((x * PitchX + CentreX - single.Width() / 2) * scale,
                       (y * PitchY + CentreY - single.Height() / 2) * scale, picture.At(scale), op);
    };
    // 2. Pieces by seat and slot; the seat chooses the pictures, Look only selected or not.
    for (int32_t seat = 1; seat <= 6; ++seat) {
        const TSkinPictures& skin = Pictures_[Index(seat)];
        for (int32_t slot = 1; slot <= 10; ++slot) {
            const TSpriteSlot& s = Sprites[Index(seat)][Index(slot)];
            if (!s.Used)
                continue;
            if (s.Look > 6)
                place(skin.SelectedPiece, s.X, s.Y, TRasterOp::Copy);
            else
                place(skin.Piece, s.X, s.Y, TRasterOp::And);
        }
    }
    // 3. Target markers.
    for (int32_t i = 1; i <= 121; ++i) {
        const TMarkerSlot& m = Markers[Index(i)];
        if (m.Used && m.Skin >= 1 && m.Skin <= 6)
            place(Pictures_[Index(m.Skin)].Marker, m.X, m.Y, TRasterOp::Or);
    }
    // 4. Firework particles, only once somebody has won.
    if (Winner > 0 && Winner <= 6) {
        const uint32_t colour = SeatColours[Index(Winner)];
        for (int32_t b = 1; b <= BurstCount; ++b) {
            const TFirework& burst = Fireworks[Index(b)];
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
