// The board view's showing of moves: the last move drawn over the pieces and under the target
// markers, and a played move's piece travelling along its way until its time is up or a press
// on the board lands it. The pictures are the tests' own (tests/view/ViewTestSupport.h).

#include "tests/view/ViewTestSupport.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace orv::test {
namespace {

using Folder = TPictureFolder;
using std::chrono::milliseconds;

// The pixel of hole (x, y) on the hole grid around the centre (285, 261).
int Px(int x) {
    return 285 + HoleGrid.PitchX * x;
}
int Py(int y) {
    return 261 + HoleGrid.PitchY * y;
}

TShownMove Shown(int32_t seat, std::initializer_list<TBoardPoint> way) {
    TShownMove m{seat, seat, {}};
    for (const TBoardPoint& p : way)
        m.Way.Add(p.X, p.Y);
    return m;
}

// A chain of seat 1 from (0, 0) over (1, -1) to (2, -2) and over (3, -3) to (4, -4); seat 4's
// pieces stand on the two holes passed over.
class ViewMoves : public ::testing::Test {
protected:
    void SetUp() override { Prepare(); }
    // Sets the view up as the window does, with the two pieces passed over.
    void Prepare() {
        view->SetHoleGrid(HoleGrid);
        view->SetClock([this] { return Now; });
        view->AddPieceSprite(1, -1, 4, 4);
        view->AddPieceSprite(3, -3, 4, 4);
    }
    QImage Render() {
        QImage target(view->FrameWidth(), view->FrameHeight(), QImage::Format_RGB32);
        QPainter painter(&target);
        view->RenderFrame(painter);
        return target;
    }

    Folder folder;
    std::unique_ptr<TBoardIntf> view = std::make_unique<TBoardIntf>(nullptr, folder.Path());
    TViewClock::time_point Now{std::chrono::seconds(50)};
    const TShownMove Chain = Shown(1, {{0, 0}, {2, -2}, {4, -4}});
};

TEST_F(ViewMoves, TheLastMoveIsDrawnOnlyWhenAskedOverThePiecesAndUnderTheTargetMarkers) {
    view->AddPieceSprite(4, -4, 1, 1); // the piece that moved, at the end of its way
    view->SetLastMove(Chain);
    view->AddTargetMarker(4, 0, 0); // a target of the next seat on the hole just left
    const QImage off = Render();
    EXPECT_EQ(At(off, Px(0), Py(0)), Bg(Px(0), Py(0)) | Folder::MarkerCore(4));
    EXPECT_EQ(At(off, Px(2), Py(-2)), Bg(Px(2), Py(-2)));

    view->SetMoveDisplay(true, false);
    const QImage on = Render();
    // The hole left (ANDed), under the target marker (ORed over it).
    EXPECT_EQ(At(on, Px(0), Py(0)),
              (Bg(Px(0), Py(0)) & Folder::FromCore(1)) | Folder::MarkerCore(4));
    // The hole landed on on the way.
    EXPECT_EQ(At(on, Px(2), Py(-2)), Bg(Px(2), Py(-2)) & Folder::ViaCore(1));
    // The hole reached: its ring over the piece standing there.
    EXPECT_EQ(At(on, Px(4), Py(-4)),
              (Bg(Px(4), Py(-4)) & Folder::PieceCore(1)) | Folder::ToCore(1));
    // The trail: a dot in each gap, a quarter and three quarters along every jump.
    for (const auto& [x, y] : {std::pair{296, 246}, {318, 216}, {340, 186}, {362, 156}})
        EXPECT_EQ(At(on, x, y), Bg(x, y) | Folder::TrailCore(1)) << x << "," << y;
    // The pieces passed over are drawn as ever.
    EXPECT_EQ(At(on, Px(1), Py(-1)), Bg(Px(1), Py(-1)) & Folder::PieceCore(4));

    view->SetLastMove(TShownMove{});
    EXPECT_EQ(At(Render(), Px(2), Py(-2)), Bg(Px(2), Py(-2))) << "no move, no marker";
}

TEST_F(ViewMoves, APlayedPieceTravelsHopByHopArchingOverWhatItJumps) {
    view->AddPieceSprite(0, 0, 1, 1);
    view->SetMoveDisplay(false, true);
    view->MovePlayed(Chain, true, -1); // a person's two hops: 300 ms
    ASSERT_EQ(view->Snapshot().Sprites[1][1].X, 4) << "the state changes at once";
    const uint32_t marble = Folder::TravelCore(1);

    QImage frame = Render();
    EXPECT_EQ(At(frame, Px(0), Py(0)), marble) << "sets out from its origin";
    EXPECT_EQ(At(frame, Px(4), Py(-4)), Bg(Px(4), Py(-4))) << "not yet at its destination";

    Now += milliseconds(75); // half way through the first hop, lifted over (1, -1)
    frame = Render();
    EXPECT_EQ(At(frame, Px(1), Py(-1) - 9), marble);
    EXPECT_EQ(At(frame, Px(1), Py(-1)), Bg(Px(1), Py(-1)) & Folder::PieceCore(4))
        << "the piece jumped over shows below it";

    Now += milliseconds(75); // landed on the way
    frame = Render();
    EXPECT_EQ(At(frame, Px(2), Py(-2)), marble);
    EXPECT_TRUE(view->IsAnimating());

    Now += milliseconds(150); // its time is up: an ordinary sprite again
    frame = Render();
    EXPECT_FALSE(view->IsAnimating());
    EXPECT_EQ(At(frame, Px(4), Py(-4)), Bg(Px(4), Py(-4)) & Folder::PieceCore(1));
    EXPECT_EQ(At(frame, Px(2), Py(-2)), Bg(Px(2), Py(-2)));
}

TEST_F(ViewMoves, APressOnTheBoardLandsTheTravellingPieceAtOnce) {
    view->AddPieceSprite(0, 0, 1, 1);
    view->SetMoveDisplay(false, true);
    view->MovePlayed(Chain, true, -1);
    Now += milliseconds(150);
    ASSERT_EQ(At(Render(), Px(2), Py(-2)), Folder::TravelCore(1));
    // Input is off (a computer's turn, say): the press lands the piece all the same.
    view->ClickAtPixel(Px(8), Py(0));
    EXPECT_FALSE(view->IsAnimating());
    const QImage frame = Render();
    EXPECT_EQ(At(frame, Px(2), Py(-2)), Bg(Px(2), Py(-2)));
    EXPECT_EQ(At(frame, Px(4), Py(-4)), Bg(Px(4), Py(-4)) & Folder::PieceCore(1));
}

TEST_F(ViewMoves, ATravellingPieceAsksForEveryFrameUntilTheOneThatShowsItLanded) {
    view->AddPieceSprite(0, 0, 1, 1);
    view->SetMoveDisplay(true, true);
    view->ComposeFrame();
    ASSERT_FALSE(view->FrameRequested());
    view->MovePlayed(Chain, true, -1);
    EXPECT_TRUE(view->FrameRequested());
    for (int i = 0; i < 3; ++i) {
        view->ComposeFrame();
        EXPECT_TRUE(view->FrameRequested()) << "still on its way: frame " << i;
        Now += milliseconds(90);
    }
    Now += milliseconds(100); // past its 300 ms
    view->ComposeFrame();
    EXPECT_FALSE(view->FrameRequested()) << "landed: nothing changes any more";

    view->MovePlayed(Shown(1, {{4, -4}, {5, -3}}), true, -1);
    view->ComposeFrame();
    view->EndAnimation();
    EXPECT_TRUE(view->FrameRequested()) << "landing it early changes the frame";
    view->ComposeFrame();
    view->SetLastMove(TShownMove{});
    EXPECT_TRUE(view->FrameRequested()) << "so does the last move";
}

// Guards against the board telling two moves at once: the trail and the ring round an empty
// destination while the piece was still on its way, and the next seat's pick-up with its
// destinations (the computer's comes at once) while the piece was flying.
TEST_F(ViewMoves, WhileAPieceTravelsNeitherItsMarkerNorTheNextSelectionIsShown) {
    view->AddPieceSprite(0, 0, 1, 1);
    view->SetMoveDisplay(true, true);
    view->MovePlayed(Chain, true, -1); // 300 ms
    view->HighlightPiece(4, 3, -3);    // the next seat picks up the piece at (3, -3)
    view->AddTargetMarker(4, 6, 0);
    Now += milliseconds(75);
    QImage frame = Render();
    EXPECT_EQ(At(frame, Px(4), Py(-4)), Bg(Px(4), Py(-4))) << "no ring round the empty hole";
    EXPECT_EQ(At(frame, Px(0), Py(0)), Bg(Px(0), Py(0))) << "no mark on the hole left";
    for (const auto& [x, y] : {std::pair{296, 246}, {340, 186}, {362, 156}})
        EXPECT_EQ(At(frame, x, y), Bg(x, y)) << "no trail at " << x << "," << y;
    EXPECT_EQ(At(frame, Px(3), Py(-3)), Bg(Px(3), Py(-3)) & Folder::PieceCore(4))
        << "the next selection waits";
    EXPECT_EQ(At(frame, Px(6), Py(0)), Bg(Px(6), Py(0))) << "so do its destinations";

    Now += milliseconds(225); // landed: the move, then the next selection
    frame = Render();
    EXPECT_FALSE(view->IsAnimating());
    EXPECT_EQ(At(frame, Px(4), Py(-4)),
              (Bg(Px(4), Py(-4)) & Folder::PieceCore(1)) | Folder::ToCore(1));
    EXPECT_EQ(At(frame, Px(0), Py(0)), Bg(Px(0), Py(0)) & Folder::FromCore(1));
    EXPECT_EQ(At(frame, Px(3), Py(-3)), Folder::SelectedColour(4));
    EXPECT_EQ(At(frame, Px(6), Py(0)), Bg(Px(6), Py(0)) | Folder::MarkerCore(4));
}

TEST_F(ViewMoves, AtRatioTwoTheMoveIsDrawnFromThe2xPicturesWhereItLiesAt1x) {
    folder.WriteDoubles();
    view = std::make_unique<TBoardIntf>(nullptr, folder.Path());
    Prepare();
    ASSERT_TRUE(view->HasDoubleSize());
    view->AddPieceSprite(0, 0, 1, 1);
    view->SetMoveDisplay(true, true);
    view->MovePlayed(Chain, true, -1);
    Now += milliseconds(150); // on the hole landed on on the way
    view->ComposeFrame(1);
    view->ComposeFrame(2);
    const TBitmap& single = view->Frame(1);
    const TBitmap& twice = view->Frame(2);
    ASSERT_EQ(single.Pixel(Px(2), Py(-2)), Folder::TravelCore(1));
    // The 2x pictures are the 1x ones pixel-doubled, so any misplaced picture shows here.
    for (int y = 0; y < twice.Height(); ++y)
        for (int x = 0; x < twice.Width(); ++x)
            ASSERT_EQ(twice.Pixel(x, y), single.Pixel(x / 2, y / 2)) << x << "," << y;
}

TEST_F(ViewMoves, TurningTheAnimationOffLandsThePieceAndNoLaterMoveTravels) {
    view->AddPieceSprite(0, 0, 1, 1);
    view->SetMoveDisplay(false, true);
    view->MovePlayed(Chain, true, -1);
    ASSERT_TRUE(view->IsAnimating());
    view->SetMoveDisplay(false, false);
    EXPECT_FALSE(view->IsAnimating());
    view->MovePlayed(Shown(1, {{4, -4}, {5, -3}}), true, -1);
    EXPECT_FALSE(view->IsAnimating());
    EXPECT_EQ(At(Render(), Px(5), Py(-3)), Bg(Px(5), Py(-3)) & Folder::PieceCore(1));
}

} // namespace
} // namespace orv::test
