#pragma once
// Test doubles for the board view: a host that records what the window would be told, a
// folder of small pictures the tests draw themselves, and scripted random draws.

#include "ai/Random.h"
#include "game/Game.h"
#include "rules/HoleGrid.h"
#include "view/GameIntf.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orv::test {

class TBoardHostDouble : public IBoardHost {
public:
    void CommandsChanged(const TCommandStates& states) override { Commands.push_back(states); }
    void SeatChanged(int32_t seat) override { Seats.push_back(seat); }
    void GameStalled(int32_t seat) override { StalledSeat = seat; }
    void WorkerFailed(const std::string& message) override { Failures.push_back(message); }
    void SetBoardSize(int width, int height) override { Sizes.emplace_back(width, height); }
    // Called under the view's lock, in the middle of the operation that wants the frame.
    void FrameWanted() override {
        if (OnFrameWanted)
            OnFrameWanted();
    }
    std::function<void()> OnFrameWanted;

    std::vector<TCommandStates> Commands;
    std::vector<int32_t> Seats;
    int32_t StalledSeat = 0;
    std::vector<std::string> Failures;
    std::vector<std::pair<int, int>> Sizes;
};

// A picture of `w` x `h` in `margin` with a `core` rectangle of `coreW` x `coreH` centred.
inline QImage MakePicture(int w, int h, uint32_t margin, uint32_t core, int coreW, int coreH) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(static_cast<QRgb>(margin | 0xff000000u));
    for (int y = (h - coreH) / 2; y < (h - coreH) / 2 + coreH; ++y)
        for (int x = (w - coreW) / 2; x < (w - coreW) / 2 + coreW; ++x)
            image.setPixel(x, y, core | 0xff000000u);
    return image;
}

// The 50 pictures in a temporary folder. Skin N's piece is 21 x 21, white with a 7 x 7 core
// of PieceCore(N); its selected piece 21 x 21, SelectedColour(N) throughout; its marker 9 x 9,
// black with a 3 x 3 core of MarkerCore(N). The last move's pictures: the hole left 21 x 21,
// white with a 5 x 5 core of FromCore(N); a hole on the way 21 x 21, white with a 3 x 3 core
// of ViaCore(N); a trail dot 5 x 5, black with the centre TrailCore(N); the hole reached 9 x 9,
// black with a 3 x 3 core of ToCore(N). The travelling piece 11 x 11, black with a 5 x 5 core
// of TravelCore(N), over a mask 11 x 11, white with a black 5 x 5 core. The background has a
// pattern so that every pixel tells where it came from.
class TPictureFolder {
public:
    static uint32_t PieceCore(int n) { return 0x102030u * static_cast<uint32_t>(n) + 0x0f0f0f; }
    static uint32_t SelectedColour(int n) { return 0x200000u + static_cast<uint32_t>(n); }
    static uint32_t MarkerCore(int n) { return 0x000100u * static_cast<uint32_t>(n) + 0x80; }
    static uint32_t FromCore(int n) { return 0x0f1f2fu + 0x010000u * static_cast<uint32_t>(n); }
    static uint32_t ViaCore(int n) { return 0x3f2f1fu + 0x000001u * static_cast<uint32_t>(n); }
    static uint32_t TrailCore(int n) { return 0x010203u * static_cast<uint32_t>(n); }
    static uint32_t ToCore(int n) { return 0x300000u + 0x000200u * static_cast<uint32_t>(n); }
    static uint32_t TravelCore(int n) { return 0x405060u + static_cast<uint32_t>(n); }
    static uint32_t BackgroundPixel(int x, int y) {
        return 0xc0c0c0u | static_cast<uint32_t>((x * 7 + y * 13) & 0x3f);
    }

    explicit TPictureFolder(int width = 571, int height = 523) {
        for (int n = 1; n <= 6; ++n) {
            const std::string s = std::to_string(n);
            Write("figurka" + s + ".bmp", MakePicture(21, 21, 0xffffff, PieceCore(n), 7, 7));
            Write("figurka" + s + "2.bmp",
                  MakePicture(21, 21, SelectedColour(n), SelectedColour(n), 0, 0));
            Write("high" + s + ".bmp", MakePicture(9, 9, 0x000000, MarkerCore(n), 3, 3));
            Write("odkud" + s + ".bmp", MakePicture(21, 21, 0xffffff, FromCore(n), 5, 5));
            Write("pres" + s + ".bmp", MakePicture(21, 21, 0xffffff, ViaCore(n), 3, 3));
            Write("stopa" + s + ".bmp", MakePicture(5, 5, 0x000000, TrailCore(n), 1, 1));
            Write("kam" + s + ".bmp", MakePicture(9, 9, 0x000000, ToCore(n), 3, 3));
            Write("letici" + s + ".bmp", MakePicture(11, 11, 0x000000, TravelCore(n), 5, 5));
        }
        Write("maska.bmp", MakePicture(11, 11, 0xffffff, 0x000000, 5, 5));
        QImage background(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                background.setPixel(x, y, BackgroundPixel(x, y) | 0xff000000u);
        Write("plocha.bmp", background);
    }

    // The "@2x" version of every picture, each pixel doubled: a frame composed from them is the
    // 1x frame with every pixel doubled, wherever a picture lands.
    void WriteDoubles() const {
        std::vector<std::string> names = MoveDisplayNames();
        names.emplace_back("plocha");
        for (int n = 1; n <= 6; ++n) {
            const std::string s = std::to_string(n);
            names.insert(names.end(), {"figurka" + s, "figurka" + s + "2", "high" + s});
        }
        for (const std::string& name : names) {
            const QImage single(QString::fromStdString(Path() + name + ".bmp"));
            Write(name + "@2x.bmp", single.scaled(2 * single.width(), 2 * single.height()));
        }
    }

    // The 31 pictures of the last move and the travelling piece, without ".bmp"; the other
    // nineteen are those of the original set.
    static std::vector<std::string> MoveDisplayNames() {
        std::vector<std::string> names = {"maska"};
        for (int n = 1; n <= 6; ++n) {
            const std::string s = std::to_string(n);
            names.insert(names.end(),
                         {"odkud" + s, "pres" + s, "stopa" + s, "kam" + s, "letici" + s});
        }
        return names;
    }

    void Write(const std::string& name, const QImage& image) const {
        image.save(QString::fromStdString(Path() + name), "BMP");
    }
    void Remove(const std::string& name) const {
        QFile::remove(QString::fromStdString(Path() + name));
    }
    std::string Path() const { return Dir_.path().toStdString() + "/"; }

private:
    QTemporaryDir Dir_;
};

// A pixel of a rendered frame, without its alpha.
inline uint32_t At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xffffffu;
}
// The background's pixel at (x, y), where nothing is drawn over it.
inline uint32_t Bg(int x, int y) {
    return TPictureFolder::BackgroundPixel(x, y);
}

// Hands out the scripted values in order (0 once they run out) and records every bound asked.
class TScriptedRandom : public TRandomSource {
public:
    explicit TScriptedRandom(std::vector<int32_t> values = {})
        : Values(values.begin(), values.end()) {}
    int32_t Below(int32_t n) override {
        Bounds.push_back(n);
        if (Values.empty())
            return 0;
        const int32_t v = Values.front();
        Values.pop_front();
        return v;
    }
    std::deque<int32_t> Values;
    std::vector<int32_t> Bounds;
};

// A controller whose HandleClick only records the hole and answers with `Result`.
class TClickRecorder : public TGame {
public:
    int32_t HandleClick(int32_t x, int32_t y) override {
        Clicks.emplace_back(x, y);
        return Result;
    }
    int32_t Result = ClickNothing;
    std::vector<std::pair<int32_t, int32_t>> Clicks;
};

} // namespace orv::test
