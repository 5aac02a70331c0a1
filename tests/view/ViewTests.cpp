// The board view: construction from its pictures, the composition of a frame, the status panel,
// the translation of presses into holes and the fireworks. The pictures are small ones the
// tests draw themselves (tests/view/ViewTestSupport.h).

#include "tests/view/ViewTestSupport.h"

#include "diagnostics/Log.h"

#include <QPainter>
#include <QRect>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <sys/syscall.h>
#include <unistd.h>

namespace orv::test {
namespace {

using Folder = TPictureFolder;

std::unique_ptr<TBoardIntf> MakeView(const Folder& folder, IBoardHost* host = nullptr) {
    auto view = std::make_unique<TBoardIntf>(host, folder.Path());
    view->SetHoleGrid(HoleGrid);
    return view;
}

QImage Render(TBoardIntf& view) {
    QImage target(view.FrameWidth(), view.FrameHeight(), QImage::Format_RGB32);
    target.fill(Qt::magenta);
    QPainter painter(&target);
    view.RenderFrame(painter);
    return target;
}

// ---- construction -------------------------------------------------------------------------

TEST(ViewConstruction, SizesTheWindowFindsTheCentreAndReadsSeatColours) {
    const Folder folder;
    TBoardHostDouble host;
    const auto view = MakeView(folder, &host);
    ASSERT_EQ(host.Sizes.size(), 1u);
    EXPECT_EQ(host.Sizes[0], std::make_pair(571, 523));
    EXPECT_EQ(view->FrameWidth(), 571);
    EXPECT_EQ(view->FrameHeight(), 523);
    EXPECT_EQ(view->CentreX(), 285);
    EXPECT_EQ(view->CentreY(), 261);
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(view->SeatColour(n), Folder::PieceCore(n)) << n;
    EXPECT_EQ(view->SeatColour(0), 0u);
    const TBoardPicture board = view->Snapshot();
    EXPECT_EQ(board.Winner, 0);
    EXPECT_EQ(board.CurrentSeat, 0);
    EXPECT_FALSE(board.InputEnabled);
}

TEST(ViewConstruction, AMissingOrUnreadablePictureFailsNamingTheFile) {
    struct Case {
        const char* file;
        bool garbage; // present but no bitmap
    };
    // high4.bmp fails although seat 4 may never play: every picture is always loaded.
    for (const Case& c : {Case{"high4.bmp", false}, Case{"high4.bmp", true},
                          Case{"figurka12.bmp", false}, Case{"plocha.bmp", true}}) {
        const Folder folder;
        if (c.garbage) {
            QFile f(QString::fromStdString(folder.Path() + c.file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("this is no bitmap");
        } else {
            folder.Remove(c.file);
        }
        TBoardHostDouble host;
        try {
            TBoardIntf view(&host, folder.Path());
            ADD_FAILURE() << c.file << " did not fail";
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find(folder.Path() + c.file), std::string::npos)
                << e.what();
        }
        EXPECT_TRUE(host.Sizes.empty()) << "a failed view must not resize the window";
    }
}

// Guards against a folder of the original nineteen pictures stopping every game: the 31 of the
// last move and the travelling piece are a set on top, and without any one of them the view
// plays as before, with both options off whatever the window asks.
TEST(ViewConstruction, TheNineteenOriginalPicturesAloneStillPlayWithoutTheMoveDisplay) {
    struct Case {
        const char* name;
        std::vector<std::string> removed;
        const char* garbage; // present but no bitmap
    };
    const std::vector<Case> cases = {
        {"only the nineteen", Folder::MoveDisplayNames(), nullptr},
        {"one missing", {"letici6"}, nullptr},
        {"one unreadable", {}, "maska.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Folder folder;
        for (const std::string& name : c.removed)
            folder.Remove(name + ".bmp");
        if (c.garbage != nullptr) {
            QFile f(QString::fromStdString(folder.Path() + c.garbage));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("this is no bitmap");
        }
        if (c.garbage == nullptr) {
            EXPECT_FALSE(TBoardIntf::HasMoveDisplayPictures(folder.Path()));
        }
        TBoardHostDouble host;
        const auto view = MakeView(folder, &host);
        EXPECT_EQ(host.Sizes.size(), 1u);
        EXPECT_FALSE(view->MoveDisplayAvailable());
        view->SetMoveDisplay(true, true);
        EXPECT_FALSE(view->Snapshot().ShowLastMove);
        EXPECT_FALSE(view->Snapshot().AnimateMoves);
        view->AddPieceSprite(0, 0, 1, 1);
        TShownMove move{1, 1, {}};
        move.Way.Add(0, 0);
        move.Way.Add(2, 0);
        view->MovePlayed(move, true, -1);
        EXPECT_FALSE(view->IsAnimating());
        const QImage frame = Render(*view);
        EXPECT_EQ(At(frame, 285 + 44, 261), Bg(285 + 44, 261) & Folder::PieceCore(1));
        EXPECT_EQ(At(frame, 285, 261), Bg(285, 261)) << "no last-move marker";
    }
    const Folder full;
    EXPECT_TRUE(TBoardIntf::HasMoveDisplayPictures(full.Path()));
    EXPECT_TRUE(MakeView(full)->MoveDisplayAvailable());
    // The nineteen with their 2x versions are a whole set for a dense screen.
    full.WriteDoubles();
    for (const std::string& name : Folder::MoveDisplayNames()) {
        full.Remove(name + ".bmp");
        full.Remove(name + "@2x.bmp");
    }
    EXPECT_TRUE(MakeView(full)->HasDoubleSize());
}

// ---- composing a frame ----------------------------------------------------------------------

class ViewFrame : public ::testing::Test {
protected:
    Folder folder;
    std::unique_ptr<TBoardIntf> view = MakeView(folder);
};

TEST_F(ViewFrame, WithNothingOnItShowsTheBackgroundAlone) {
    const QImage frame = Render(*view);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            ASSERT_EQ(At(frame, x, y), Bg(x, y)) << x << "," << y;
}

TEST_F(ViewFrame, AnUnselectedPieceIsAndedSoItsWhiteMarginLeavesTheBoard) {
    view->AddPieceSprite(0, 0, 1, 1);
    const QImage frame = Render(*view);
    // The 21 x 21 picture spans columns 275..295, rows 251..271; its core 282..288, 258..264.
    for (const auto& [x, y] : {std::pair{275, 251}, {295, 271}, {281, 261}, {285, 257}})
        EXPECT_EQ(At(frame, x, y), Bg(x, y)) << x << "," << y;
    for (const auto& [x, y] : {std::pair{282, 258}, {285, 261}, {288, 264}})
        EXPECT_EQ(At(frame, x, y), Bg(x, y) & Folder::PieceCore(1)) << x << "," << y;
}

TEST_F(ViewFrame, ASelectedPieceIsCopiedOpaqueOverItsWholeRectangle) {
    // Hole (2, -1) is at (329, 231); the odd width 21 puts the left edge 10 pixels left of it.
    view->AddPieceSprite(2, -1, 3, 3);
    view->HighlightPiece(3, 2, -1);
    const QImage frame = Render(*view);
    for (int y = 221; y <= 241; ++y)
        for (int x = 319; x <= 339; ++x)
            ASSERT_EQ(At(frame, x, y), Folder::SelectedColour(3)) << x << "," << y;
    for (const auto& [x, y] : {std::pair{318, 231}, {340, 231}, {329, 220}, {329, 242}})
        EXPECT_EQ(At(frame, x, y), Bg(x, y)) << x << "," << y;
}

TEST_F(ViewFrame, AMarkerIsOredSoItsBlackMarginLeavesTheBoard) {
    view->AddTargetMarker(5, -3, 5); // hole at (219, 411); 9 x 9, core 218..220, 410..412
    const QImage frame = Render(*view);
    EXPECT_EQ(At(frame, 219, 411), Bg(219, 411) | Folder::MarkerCore(5));
    EXPECT_EQ(At(frame, 218, 410), Bg(218, 410) | Folder::MarkerCore(5));
    EXPECT_EQ(At(frame, 215, 407), Bg(215, 407));
    EXPECT_EQ(At(frame, 217, 411), Bg(217, 411));
}

TEST_F(ViewFrame, LaterSeatsGoOverEarlierOnesMarkersOverPiecesParticlesOverAll) {
    view->AddPieceSprite(0, 0, 2, 2);
    view->HighlightPiece(2, 0, 0);
    view->AddPieceSprite(0, 0, 5, 5); // the higher seat is drawn later, over the selected piece
    view->AddTargetMarker(4, 0, 0);
    const uint32_t underMarker = Folder::SelectedColour(2) & Folder::PieceCore(5);
    QImage frame = Render(*view);
    EXPECT_EQ(At(frame, 275, 251), Folder::SelectedColour(2));
    EXPECT_EQ(At(frame, 282, 258), underMarker);
    EXPECT_EQ(At(frame, 285, 261), underMarker | Folder::MarkerCore(4));

    view->ShowWinner(6);
    TFirework burst;
    burst.Particles[1] = TParticle{true, 0, 0, 285, 261, 10};
    burst.ActiveCount = 1;
    view->SetFirework(1, burst);
    frame = Render(*view);
    EXPECT_EQ(At(frame, 285, 261), Folder::PieceCore(6));
    EXPECT_EQ(At(frame, 282, 261), Folder::PieceCore(6));
    EXPECT_EQ(At(frame, 281, 261), Folder::SelectedColour(2)) << "a particle spans 6 pixels";
}

TEST_F(ViewFrame, ParticlesAreDrawnOnlyOnceSomebodyHasWon) {
    TFirework burst;
    burst.Particles[7] = TParticle{true, 1, 1, 100, 100, 20};
    burst.Particles[8] = TParticle{false, 1, 1, 200, 200, 20}; // dead: never drawn
    burst.ActiveCount = 1;
    view->SetFirework(3, burst);
    QImage frame = Render(*view);
    for (int y = 95; y <= 105; ++y)
        for (int x = 95; x <= 105; ++x)
            ASSERT_EQ(At(frame, x, y), Bg(x, y)) << x << "," << y;

    view->ShowWinner(2);
    frame = Render(*view);
    const uint32_t c = Folder::PieceCore(2);
    // A disc in the box from (97, 97) up to (103, 103): the corners stay out.
    for (const auto& [x, y] : {std::pair{97, 99}, {102, 100}, {100, 97}, {100, 102}, {98, 98}})
        EXPECT_EQ(At(frame, x, y), c) << x << "," << y;
    for (const auto& [x, y] : {std::pair{97, 97}, {102, 102}, {103, 100}, {100, 103}, {96, 100}})
        EXPECT_EQ(At(frame, x, y), Bg(x, y)) << x << "," << y;
    EXPECT_EQ(At(frame, 200, 200), Bg(200, 200));

    burst.ActiveCount = 0; // a free burst is skipped whatever its particles say
    view->SetFirework(3, burst);
    frame = Render(*view);
    EXPECT_EQ(At(frame, 100, 100), Bg(100, 100));
}

TEST_F(ViewFrame, PiecesAndParticlesAtTheEdgeAreClipped) {
    view->AddPieceSprite(-13, -9, 1, 1); // hole pixel (-1, -9): mostly outside
    view->HighlightPiece(1, -13, -9);
    view->AddTargetMarker(1, 13, 9); // (571, 531): wholly outside
    view->ShowWinner(1);
    TFirework burst;
    burst.Particles[1] = TParticle{true, 0, 0, 570, 522, 5};
    burst.Particles[2] = TParticle{true, 0, 0, -5000, 9000, 5};
    burst.ActiveCount = 2;
    view->SetFirework(1, burst);
    const QImage frame = Render(*view);
    EXPECT_EQ(At(frame, 0, 0), Folder::SelectedColour(1));
    EXPECT_EQ(At(frame, 9, 0), Folder::SelectedColour(1));
    EXPECT_EQ(At(frame, 10, 0), Bg(10, 0));
    EXPECT_EQ(At(frame, 570, 522), Folder::PieceCore(1));
}

// Guards against composing without the state lock: a frame drawn while a computer turn is
// halfway through an operation would show half of it. The operation is held up where it asks
// for a frame, under the lock, with its change made.
TEST(ViewFrameLock, AFrameWaitsForAStateOperationInProgress) {
    const Folder folder;
    TBoardHostDouble host;
    const auto view = MakeView(folder, &host);
    view->ComposeFrame(); // the next change asks the host for a frame
    std::atomic<bool> done{false};
    std::atomic<pid_t> painterId{0};
    std::thread painter;
    bool held = false;
    host.OnFrameWanted = [&] {
        if (std::exchange(held, true))
            return;
        painter = std::thread([&] {
            painterId = static_cast<pid_t>(syscall(SYS_gettid));
            view->ComposeFrame();
            done = true;
        });
        // The painter has gone to sleep on its way into the frame: it waits for the lock.
        const auto asleep = [&] {
            const pid_t id = painterId.load();
            if (id == 0)
                return false;
            std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
            std::string line;
            std::getline(stat, line);
            const std::size_t end = line.rfind(')'); // the name may hold anything
            return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
        };
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!asleep() && !done && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        EXPECT_TRUE(asleep());
        EXPECT_FALSE(done.load());
    };
    view->AddPieceSprite(0, 0, 1, 7); // shown selected; the operation completes
    ASSERT_TRUE(held);
    painter.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(view->Frame().Pixel(275, 251), Folder::SelectedColour(1));
}

// Guards against composing frames while nothing changes (the idle window's processor time):
// only what a frame shows asks for one, and composing takes the request.
TEST_F(ViewFrame, AFrameIsRequestedOnlyByChangesItShows) {
    EXPECT_TRUE(view->FrameRequested()) << "a new view has never been drawn";
    view->ComposeFrame();
    EXPECT_FALSE(view->FrameRequested());
    view->SetInputEnabled(true);
    view->SetCurrentSeat(2);
    EXPECT_FALSE(view->FrameRequested()) << "commands and the status panel are not the frame";
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"AddPieceSprite", [&] { view->AddPieceSprite(0, 0, 1, 1); }},
        {"HighlightPiece", [&] { view->HighlightPiece(1, 0, 0); }},
        {"MovePieceSprite", [&] { view->MovePieceSprite(1, 0, 0, 2, 0); }},
        {"ClearHighlight", [&] { view->ClearHighlight(); }},
        {"AddTargetMarker", [&] { view->AddTargetMarker(1, 4, 0); }},
        {"ClearTargetMarkers", [&] { view->ClearTargetMarkers(); }},
        {"ShowWinner", [&] { view->ShowWinner(1); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        EXPECT_TRUE(view->FrameRequested()) << name;
        view->ComposeFrame();
        EXPECT_FALSE(view->FrameRequested()) << name;
    }
}

// ---- frames at device pixel ratio 2 --------------------------------------------------------

// A frame for a screen of device pixel ratio 2: twice the pixels over the same logical area.
QImage RenderAtRatioTwo(TBoardIntf& view) {
    QImage target(2 * view.FrameWidth(), 2 * view.FrameHeight(), QImage::Format_RGB32);
    target.setDevicePixelRatio(2);
    target.fill(Qt::magenta);
    QPainter painter(&target);
    view.RenderFrame(painter);
    return target;
}

// Seats 1 and 3 side by side, one of them selected, markers over both: odd-sized pictures at
// odd and even coordinates, all three transfers.
void Busy(TBoardIntf& view) {
    view.AddPieceSprite(0, 0, 1, 1);
    view.AddPieceSprite(1, 1, 3, 3);
    view.AddPieceSprite(-3, -5, 3, 3);
    view.HighlightPiece(3, 1, 1);
    view.AddTargetMarker(2, 0, 0);
    view.AddTargetMarker(5, -3, -5);
    view.AddTargetMarker(6, 12, 4);
}

TEST(ViewDoubleSize, ComposesFromThe2xPicturesWhereverEachLands) {
    const Folder folder;
    folder.WriteDoubles();
    const auto view = MakeView(folder);
    ASSERT_TRUE(view->HasDoubleSize());
    Busy(*view);
    view->ComposeFrame(1);
    view->ComposeFrame(2);
    const TBitmap& single = view->Frame(1);
    const TBitmap& twice = view->Frame(2);
    ASSERT_EQ(twice.Width(), 2 * 571);
    ASSERT_EQ(twice.Height(), 2 * 523);
    // The 2x pictures are the 1x ones pixel-doubled, so any misplaced picture shows here.
    for (int y = 0; y < twice.Height(); ++y)
        for (int x = 0; x < twice.Width(); ++x)
            ASSERT_EQ(twice.Pixel(x, y), single.Pixel(x / 2, y / 2)) << x << "," << y;
    // The window gets the 2x frame pixel for pixel, covering the logical 571 x 523.
    const QImage shown = RenderAtRatioTwo(*view);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
              twice.Image().convertToFormat(QImage::Format_RGB32));
}

TEST(ViewDoubleSize, ParticlesAreDrawnAtTheRatioNotEnlarged) {
    const Folder folder;
    folder.WriteDoubles();
    const auto view = MakeView(folder);
    view->ShowWinner(2);
    TFirework burst;
    burst.ActiveCount = 1;
    burst.Particles[1] = TParticle{true, 0, 0, 100, 80, 10};
    view->SetFirework(1, burst);
    view->ComposeFrame(2);
    const uint32_t colour = Folder::PieceCore(2);
    const TBitmap& f = view->Frame(2);
    // A round disc 12 device pixels across on logical (100, 80), not the 1x disc's 6 x 6 blocks.
    std::vector<std::string> rows;
    for (int y = 153; y < 167; ++y) {
        std::string row;
        for (int x = 193; x < 207; ++x)
            row += f.Pixel(x, y) == colour ? '#' : '.';
        rows.push_back(row);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "..............",
                        ".....####.....",
                        "...########...",
                        "..##########..",
                        "..##########..",
                        ".############.",
                        ".############.",
                        ".############.",
                        ".############.",
                        "..##########..",
                        "..##########..",
                        "...########...",
                        ".....####.....",
                        "..............",
                    }));
}

TEST(ViewDoubleSize, WithoutEvery2xPictureTheFrameIsThe1xOneEnlarged) {
    struct Case {
        const char* file;
        bool wrongSize; // else missing
    };
    for (const Case& c : {Case{"high4@2x.bmp", false}, Case{"plocha@2x.bmp", true},
                          Case{"figurka62@2x.bmp", true}}) {
        const Folder folder;
        folder.WriteDoubles();
        if (c.wrongSize)
            folder.Write(c.file, MakePicture(10, 10, 0xffffff, 0, 0, 0));
        else
            folder.Remove(c.file);
        const auto view = MakeView(folder);
        EXPECT_FALSE(view->HasDoubleSize()) << c.file;
        Busy(*view);
        const QImage shown = RenderAtRatioTwo(*view);
        const TBitmap& single = view->Frame(1);
        ASSERT_EQ(single.Pixel(285, 261),
                  (Bg(285, 261) & Folder::PieceCore(1)) | Folder::MarkerCore(2))
            << "composed at 1x";
        // What Qt makes of the 1x frame on that screen, as before there were 2x pictures.
        QImage enlarged(shown.size(), QImage::Format_RGB32);
        enlarged.setDevicePixelRatio(2);
        {
            QPainter painter(&enlarged);
            single.DrawTo(painter, 0, 0);
        }
        EXPECT_TRUE(view->Frame(2).IsEmpty()) << c.file;
        EXPECT_TRUE(shown == enlarged) << c.file;
    }
}

// ---- frames handed to the window band by band -----------------------------------------------

// The view keeps what it drew of the board for the next frames and hands the window each band
// of rows as soon as it is done. Whatever it kept or made again, the window must get the frame
// that a fresh view composes whole from the same tables, and Frame() must hold it too.
TEST(ViewBands, TheWindowGetsWhatAFreshViewComposesWhateverWasKept) {
    const Folder folder;
    folder.WriteDoubles();
    const TViewClock::time_point start{std::chrono::seconds(50)};
    TViewClock::time_point now = start;
    // Applied one after the other; each sets the clock, so that replaying them repeats them.
    const std::vector<std::function<void(TBoardIntf&)>> stages = {
        [&](TBoardIntf& v) { // the first frame: nothing kept yet
            now = start;
            Busy(v);
            v.ShowWinner(2);
            TFirework burst;
            burst.ActiveCount = 4;
            burst.Particles[1] = TParticle{true, 3, -2, 285, 261, 20}; // over a piece
            burst.Particles[2] = TParticle{true, 0, 1, 2, 300, 20};    // at the left edge
            burst.Particles[3] = TParticle{true, -1, 2, 400, 521, 20}; // at the bottom edge
            burst.Particles[4] = TParticle{true, 0, 0, 300, 63, 20};   // across two bands
            v.SetFirework(1, burst);
        },
        [&](TBoardIntf&) { now = start; }, // the same again, as kept
        [&](TBoardIntf& v) {               // only the particles move
            now = start;
            v.AdvanceFireworks();
        },
        [&](TBoardIntf& v) { // the board changes under them
            now = start;
            v.MovePieceSprite(1, 0, 0, 2, 0);
        },
        [&](TBoardIntf& v) { // the cursor and a piece in the hand, over the board
            now = start;
            v.ShowCursor(true);
            v.DragPiece({1, 1}, 120.5, 80.25);
        },
        [&](TBoardIntf& v) { // a piece sets out: the markers wait until it has landed
            now = start;
            v.EndDrag();
            v.SetMoveDisplay(true, true);
            TShownMove hop{1, 1, {}};
            hop.Way.Add(2, 0);
            hop.Way.Add(4, 0);
            v.MovePlayed(hop, true, -1);
        },
        [&](TBoardIntf&) { now = start + std::chrono::milliseconds(75); }, // on its way
    };
    for (const int ratio : {1, 2}) {
        const auto view = MakeView(folder);
        view->SetClock([&now] { return now; });
        for (std::size_t stage = 0; stage < stages.size(); ++stage) {
            stages[stage](*view);
            const QImage shown = ratio == 2 ? RenderAtRatioTwo(*view) : Render(*view);
            const auto fresh = MakeView(folder);
            fresh->SetClock([&now] { return now; });
            for (std::size_t s = 0; s <= stage; ++s)
                stages[s](*fresh);
            fresh->ComposeFrame(ratio);
            const QImage whole = fresh->Frame(ratio).Image().convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(shown.convertToFormat(QImage::Format_RGB32) == whole)
                << "ratio " << ratio << ", stage " << stage;
            EXPECT_TRUE(view->Frame(ratio).Image().convertToFormat(QImage::Format_RGB32) == whole)
                << "ratio " << ratio << ", stage " << stage;
        }
        EXPECT_TRUE(view->IsAnimating()) << "the last stages show a travelling piece";
    }
    // A frame at one ratio leaves the last one at the other as it was.
    const auto view = MakeView(folder);
    Busy(*view);
    const QImage single = Render(*view);
    view->MovePieceSprite(1, 0, 0, 2, 0);
    RenderAtRatioTwo(*view);
    EXPECT_TRUE(view->Frame(1).Image().convertToFormat(QImage::Format_RGB32) == single);
}

TEST_F(ViewFrame, TheStatusPanelIsBlackBeforeTheFirstSeatThenTheSeatsColour) {
    QImage panel(20, 19, QImage::Format_RGB32);
    const auto paint = [&] {
        panel.fill(Qt::magenta);
        QPainter painter(&panel);
        view->DrawStatusPanel(painter, QRect(2, 1, 16, 17));
    };
    paint();
    EXPECT_EQ(At(panel, 2, 1), 0u);
    EXPECT_EQ(At(panel, 17, 17), 0u);
    EXPECT_EQ(At(panel, 1, 1), 0xff00ffu) << "only the given rectangle is filled";
    view->SetCurrentSeat(4);
    paint();
    EXPECT_EQ(At(panel, 10, 10), Folder::PieceCore(4));
}

// ---- hit-testing ------------------------------------------------------------------------------

TEST(ViewHitTest, PressesMapToHolesWithinTheToleranceBox) {
    struct Case {
        int x, y;
        std::optional<TBoardPoint> hole;
    };
    const Folder folder;
    const auto view = MakeView(folder);
    const std::optional<TBoardPoint> none;
    const Case cases[] = {
        {285, 261, TBoardPoint{0, 0}},
        {309, 236, TBoardPoint{1, -1}},
        {252, 290, TBoardPoint{-1, 1}},
        {308, 278, TBoardPoint{1, 1}}, // 13 above hole (1, 1)
        {330, 261, TBoardPoint{2, 0}},
        {321, 261, TBoardPoint{2, 0}}, // 8 toward the centre from hole (2, 0)
        {320, 261, none},              // column 1 has no hole in row 0
        {342, 261, TBoardPoint{2, 0}}, // 13 outward
        {343, 261, none},              // 14 outward: column 3
        {249, 261, TBoardPoint{-2, 0}},
        {250, 261, none},
        {300, 250, none},
        {285, 276, none}, // the band 15 below row 0
        {285, 201, TBoardPoint{0, -2}},
        // The edges of hole (0, -2) at (285, 201) and hole (-4, 2) at (197, 321).
        {285, 188, TBoardPoint{0, -2}}, // 13 above
        {285, 187, none},               // 14 above
        {285, 214, TBoardPoint{0, -2}}, // 13 below
        {285, 215, none},               // 14 below
        {272, 201, TBoardPoint{0, -2}}, // centre column: 13 to either side
        {298, 201, TBoardPoint{0, -2}},
        {197, 308, TBoardPoint{-4, 2}},
        {197, 307, none},
        {197, 334, TBoardPoint{-4, 2}},
        {197, 335, none},
        {184, 321, TBoardPoint{-4, 2}}, // 13 outward
        {183, 321, none},               // 14 outward
        {205, 321, TBoardPoint{-4, 2}}, // 8 inward
        {206, 321, none},               // 9 inward: column -3
        // Far outside the star an even sum is still passed on.
        {10, 10, TBoardPoint{-12, -8}},
    };
    for (const Case& c : cases) {
        const std::optional<TBoardPoint> hole = view->HoleAtPixel(c.x, c.y);
        EXPECT_EQ(hole.has_value(), c.hole.has_value()) << c.x << "," << c.y;
        if (hole && c.hole) {
            EXPECT_EQ(*hole, *c.hole) << c.x << "," << c.y;
        }
    }
}

class ViewClick : public ::testing::Test {
protected:
    void SetUp() override {
        view->SetGame(&game);
        view->SetInputEnabled(true);
        host.Commands.clear();
    }
    Folder folder;
    TBoardHostDouble host;
    std::unique_ptr<TBoardIntf> view = MakeView(folder, &host);
    TClickRecorder game;
};

// The commands follow the controller alone (its turn start hands them over), whatever the
// click's result.
TEST_F(ViewClick, APressOnAHoleReachesTheControllerAndLeavesTheCommandsToIt) {
    for (int32_t result = 1; result <= 9; ++result) {
        host.Commands.clear();
        game.Clicks.clear();
        game.Result = result;
        view->ClickAtPixel(309, 236);
        ASSERT_EQ(game.Clicks.size(), 1u);
        EXPECT_EQ(game.Clicks[0], std::make_pair(1, -1));
        EXPECT_TRUE(host.Commands.empty()) << result;
    }
}

TEST_F(ViewClick, DroppedPressesAndDisabledInputCallNothing) {
    game.Result = 1;
    view->ClickAtPixel(285, 276); // the band
    view->ClickAtPixel(320, 261); // odd sum
    view->SetInputEnabled(false);
    host.Commands.clear();
    view->ClickAtPixel(285, 261);
    EXPECT_TRUE(game.Clicks.empty());
    view->SetInputEnabled(true);
    view->SetGame(nullptr);
    host.Commands.clear();
    view->ClickAtPixel(285, 261);
    EXPECT_TRUE(game.Clicks.empty());
    EXPECT_TRUE(host.Commands.empty());
}

TEST(ViewClickWithController, SelectingThenMovingAPieceByPresses) {
    const Folder folder;
    TBoardHostDouble host;
    const auto view = MakeView(folder, &host);
    TGame game;
    game.SetView(view.get());
    view->SetGame(&game);
    game.AddPlayer(1, TControl::Person, 1);
    game.AddPlayer(4, TControl::Person, 4);
    game.StartGame();
    ASSERT_TRUE(view->IsInputEnabled());

    view->ClickAtPixel(307, 111); // seat 1's piece on (1, -5)
    EXPECT_EQ(game.SelectedHole(), std::make_pair(1, -5));
    int marked = 0;
    const TBoardPicture shown = view->Snapshot();
    for (const TMarkerSlot& m : shown.Markers)
        marked += m.Used && m.X == 2 && m.Y == -4 ? 1 : 0;
    EXPECT_EQ(marked, 1);

    host.Commands.clear();
    view->ClickAtPixel(331, 140); // 2 right and 1 up of hole (2, -4)
    EXPECT_EQ(game.CurrentSeat(), 4);
    ASSERT_FALSE(host.Commands.empty());
    EXPECT_FALSE(host.Commands.back()[TCommand::Redo]);
    bool moved = false;
    const TBoardPicture board = view->Snapshot();
    for (const TSpriteSlot& s : board.Sprites[1])
        moved = moved || (s.Used && s.X == 2 && s.Y == -4 && s.Look == 1);
    EXPECT_TRUE(moved);
}

// ---- fireworks --------------------------------------------------------------------------------

// Draws for one launch: start row, start column, then per particle SpeedX, SpeedY and Life.
struct TParticleDraws {
    int32_t speedX = 0, speedY = 0, life = 0;
};
std::vector<int32_t> LaunchDraws(int32_t row, int32_t column, std::vector<TParticleDraws> first,
                                 TParticleDraws rest = {}) {
    std::vector<int32_t> v = {row, column};
    for (std::size_t i = 0; i < 70; ++i) {
        const TParticleDraws d = i < first.size() ? first[i] : rest;
        v.insert(v.end(), {d.speedX, d.speedY, d.life});
    }
    return v;
}

class ViewFireworks : public ::testing::Test {
protected:
    void SetUp() override { view->ShowWinner(3); }
    Folder folder;
    std::unique_ptr<TBoardIntf> view = MakeView(folder);
};

TEST_F(ViewFireworks, ALaunchDrawsStartThenEachParticlesSpeedsAndLife) {
    // Extreme draws put the start at 50..520 x 50..472 in a 571 x 523 frame.
    struct Case {
        int32_t rowDraw, columnDraw, x, y;
    };
    for (const Case& c : {Case{0, 0, 50, 50}, Case{422, 470, 520, 472}}) {
        view->SetFirework(1, TFirework{});
        TScriptedRandom random(LaunchDraws(c.rowDraw, c.columnDraw, {{3, 2, 49}}));
        const TScopedRandomSource scope(random);
        view->LaunchFirework();
        const TFirework& burst = view->Fireworks()[1];
        ASSERT_EQ(random.Bounds.size(), 2u + 70u * 3u);
        EXPECT_EQ(random.Bounds[0], 423);
        EXPECT_EQ(random.Bounds[1], 471);
        EXPECT_EQ(burst.ActiveCount, 70);
        const TParticle& p = burst.Particles[1];
        EXPECT_TRUE(p.Active);
        EXPECT_EQ(p.X, c.x);
        EXPECT_EQ(p.Y, c.y);
        EXPECT_EQ(p.SpeedX, -3);
        EXPECT_EQ(random.Bounds[3], 10) << "SpeedY's range narrows by |SpeedX|";
        EXPECT_EQ(p.SpeedY, 2 - 6 + 1);
        EXPECT_EQ(p.Life, 99);
        EXPECT_EQ(burst.Particles[70].Life, 50);
        EXPECT_FALSE(burst.Particles[0].Active) << "slot 0 is unused";
    }
}

TEST_F(ViewFireworks, SpeedsFollowTheDiamondAndBothZeroBecomeOneRightOneUp) {
    struct Case {
        int32_t xDraw, yDraw, yBound, speedX, speedY;
    };
    const Case cases[] = {
        {6, 6, 13, 1, -1}, // both zero
        {6, 0, 13, 0, -6}, {6, 12, 13, 0, 6}, {7, 0, 12, 1, -6}, {5, 11, 12, -1, 5},
        {11, 0, 8, 5, -4}, {1, 7, 8, -5, 3},  {12, 0, 7, 6, -3}, {0, 6, 7, -6, 3},
        {10, 0, 9, 4, -4}, {8, 10, 11, 2, 5},
    };
    std::vector<TParticleDraws> draws;
    for (const Case& c : cases)
        draws.push_back({c.xDraw, c.yDraw, 10});
    TScriptedRandom random(LaunchDraws(0, 0, draws));
    const TScopedRandomSource scope(random);
    view->LaunchFirework();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const TParticle& p = view->Fireworks()[1].Particles[i + 1];
        EXPECT_EQ(random.Bounds[2 + 3 * i + 1], c.yBound) << i;
        EXPECT_EQ(p.SpeedX, c.speedX) << i;
        EXPECT_EQ(p.SpeedY, c.speedY) << i;
    }
    view->AdvanceFireworks();
    EXPECT_EQ(view->Fireworks()[1].Particles[1].X, 51);
    EXPECT_EQ(view->Fireworks()[1].Particles[1].Y, 49);
}

TEST_F(ViewFireworks, AParticleOfLifeFiftyIsDrawnOnFiftyTicksAndMovesFortyNineTimes) {
    // Start at the centre; every particle flies right one pixel per frame.
    TScriptedRandom random(LaunchDraws(211, 235, {}, {7, 6, 0}));
    const TScopedRandomSource scope(random);
    const uint32_t colour = Folder::PieceCore(3);
    view->LaunchFirework();
    int drawn = 0;
    for (int tick = 0; tick < 60; ++tick) {
        if (tick > 0)
            view->AdvanceFireworks();
        const TParticle& p = view->Fireworks()[1].Particles[1];
        const QImage frame = Render(*view);
        if (At(frame, p.X, p.Y) == colour)
            ++drawn;
        if (tick == 49) {
            EXPECT_TRUE(p.Active);
            EXPECT_EQ(p.X, 285 + 49);
            EXPECT_EQ(p.Life, 1);
        }
        if (tick == 50) {
            EXPECT_FALSE(p.Active);
            EXPECT_EQ(p.X, 285 + 49) << "the last advance only retires it";
            EXPECT_EQ(view->Fireworks()[1].ActiveCount, 0);
        }
    }
    EXPECT_EQ(drawn, 50);
}

TEST_F(ViewFireworks, AllFiveAliveALaunchDoesNothingThenTheLowestFreeSlotIsReused) {
    TScriptedRandom random;
    const TScopedRandomSource scope(random);
    for (int i = 0; i < 5; ++i)
        view->LaunchFirework();
    const std::size_t drawsForFive = random.Bounds.size();
    view->LaunchFirework();
    EXPECT_EQ(random.Bounds.size(), drawsForFive) << "a launch with no free slot draws nothing";
    for (int b = 1; b <= 5; ++b)
        EXPECT_EQ(view->Fireworks()[static_cast<std::size_t>(b)].ActiveCount, 70);

    for (const int b : {4, 2}) { // their particles die on the next advance
        TFirework burst = view->Fireworks()[static_cast<std::size_t>(b)];
        for (TParticle& p : burst.Particles)
            p.Life = 1;
        view->SetFirework(b, burst);
    }
    view->AdvanceFireworks();
    EXPECT_EQ(view->Fireworks()[2].ActiveCount, 0);
    EXPECT_EQ(view->Fireworks()[4].ActiveCount, 0);
    view->LaunchFirework();
    EXPECT_EQ(view->Fireworks()[2].ActiveCount, 70);
    EXPECT_EQ(view->Fireworks()[4].ActiveCount, 0);
}

TEST_F(ViewFireworks, FramesAreRequestedWhileParticlesLiveAndOnceAfterTheLastDies) {
    view->ComposeFrame();
    view->AdvanceFireworks();
    EXPECT_FALSE(view->FrameRequested()) << "no burst alive";
    view->LaunchFirework();
    EXPECT_TRUE(view->FrameRequested());
    view->ComposeFrame();
    view->AdvanceFireworks();
    EXPECT_TRUE(view->FrameRequested());
    TFirework dying = view->Fireworks()[1];
    for (TParticle& p : dying.Particles)
        p.Life = 1;
    view->SetFirework(1, dying);
    view->ComposeFrame();
    view->AdvanceFireworks();
    ASSERT_EQ(view->Fireworks()[1].ActiveCount, 0);
    EXPECT_TRUE(view->FrameRequested()) << "the frame that no longer shows them";
    view->ComposeFrame();
    view->AdvanceFireworks();
    EXPECT_FALSE(view->FrameRequested());
}

TEST(ViewFireworksSmallFrame, NoRoomForAStartPointLaunchesNothing) {
    const Folder folder(100, 300);
    const auto view = MakeView(folder);
    TScriptedRandom random;
    const TScopedRandomSource scope(random);
    view->LaunchFirework();
    EXPECT_TRUE(random.Bounds.empty());
    EXPECT_EQ(view->Fireworks()[1].ActiveCount, 0);
}

} // namespace
} // namespace orv::test
