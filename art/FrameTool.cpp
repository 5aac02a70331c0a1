// orvanta-frames GRAPHICSDIR OUTDIR: renders sample frames of the board view to PNG files
// (start layouts for 2, 3, 4 and 6 seats, a selected piece with its targets, fireworks), so
// the artwork can be looked at without the window.

#include "ai/Random.h"
#include "rules/GameCls.h"
#include "rules/HoleGrid.h"
#include "rules/Star.h"
#include "view/GameIntf.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

void Seat(orv::TBoardIntf& view, int seat) {
    for (int y = -8; y <= 8; ++y)
        for (int x = -12; x <= 12; ++x)
            if (orv::IsHole(x, y) && orv::InHomeOf(seat, x, y))
                view.AddPieceSprite(x, y, seat, seat);
}

std::unique_ptr<orv::TBoardIntf> NewView(const std::string& graphics,
                                         const std::vector<int>& seats) {
    auto view = std::make_unique<orv::TBoardIntf>(nullptr, graphics);
    view->SetHoleGrid(orv::HoleGrid);
    for (int s : seats)
        Seat(*view, s);
    return view;
}

void Save(const QImage& image, const std::string& dir, const std::string& name) {
    const std::string path = dir + "/" + name;
    if (!image.save(QString::fromStdString(path), "PNG"))
        throw std::runtime_error("cannot write " + path);
}

// Writes the frame, and with `zoom` also a part of it enlarged four times, pixel for pixel.
void Write(orv::TBoardIntf& view, const std::string& dir, const std::string& name,
           const QRect& zoom = QRect()) {
    QImage image(view.FrameWidth(), view.FrameHeight(), QImage::Format_RGB32);
    {
        QPainter p(&image);
        view.RenderFrame(p);
    }
    Save(image, dir, name + ".png");
    if (!zoom.isNull())
        Save(
            image.copy(zoom).scaled(zoom.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation),
            dir, name + "-zoom.png");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvanta-frames GRAPHICSDIR/ OUTDIR\n");
        return 2;
    }
    try {
        const std::string graphics = argv[1];
        const std::string out = argv[2];
        Write(*NewView(graphics, {1, 4}), out, "start2");
        Write(*NewView(graphics, {1, 3, 5}), out, "start3");
        Write(*NewView(graphics, {2, 3, 5, 6}), out, "start4");
        Write(*NewView(graphics, {1, 2, 3, 4, 5, 6}), out, "start6", QRect(0, 0, 200, 160));

        // A piece of seat 1 lifted, with the holes it reaches marked, after a few moves.
        auto view = NewView(graphics, {1, 2, 3, 4, 5, 6});
        view->MovePieceSprite(1, -1, -5, 0, -4);
        view->MovePieceSprite(4, 1, 5, 2, 4);
        view->HighlightPiece(1, 1, -5);
        for (const auto& [x, y] :
             std::vector<std::pair<int, int>>{{2, -4}, {-1, -3}, {3, -3}, {1, -1}})
            view->AddTargetMarker(1, x, y);
        Write(*view, out, "selected", QRect(200, 60, 180, 130));

        // Every skin: a piece, the same piece selected and a marker, side by side in row 0.
        auto skins = NewView(graphics, {});
        for (int seat = 1; seat <= 6; ++seat) {
            const int x = -14 + 4 * seat;
            skins->AddPieceSprite(x, -2, seat, seat);
            skins->AddPieceSprite(x, 0, seat, seat);
            skins->HighlightPiece(seat, x, 0);
            skins->AddTargetMarker(seat, x, 2);
        }
        Write(*skins, out, "skins", QRect(40, 180, 490, 140));

        // Fireworks after a win of seat 4.
        orv::Randomize(7);
        auto won = NewView(graphics, {1, 4});
        won->ShowWinner(4);
        for (int tick = 0; tick < 90; ++tick) {
            won->AdvanceFireworks();
            if (tick % 15 == 0)
                won->LaunchFirework();
        }
        Write(*won, out, "fireworks");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanta-frames: %s\n", e.what());
        return 1;
    }
    return 0;
}
