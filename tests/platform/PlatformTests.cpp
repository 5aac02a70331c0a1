// The drawing layer: loading and converting bitmaps, the ellipse, transfers that run off any
// edge of the destination, and frames drawn band by band from a plan of their drawings.

#include "platform/Bitmap.h"
#include "platform/FramePlan.h"

#include "diagnostics/Log.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orv {
namespace {

// Rows of a bitmap as text: '#' where the pixel has `colour`, '.' elsewhere.
std::vector<std::string> Rows(const TBitmap& b, uint32_t colour) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x)
            row += b.Pixel(x, y) == colour ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(PlatformBitmap, LoadsBitmapsOfEveryDepthIntoTheDrawingFormat) {
    const QTemporaryDir dir;
    for (const QImage::Format format :
         {QImage::Format_RGB888, QImage::Format_Indexed8, QImage::Format_RGB32}) {
        QImage image(5, 3, QImage::Format_RGB32);
        image.fill(qRgb(0x12, 0x34, 0x56));
        image.setPixel(4, 2, qRgb(0xff, 0x00, 0x80));
        const std::string path = dir.path().toStdString() + "/p.bmp";
        ASSERT_TRUE(image.convertToFormat(format).save(QString::fromStdString(path), "BMP"));
        TBitmap b;
        b.LoadFromFile(path);
        EXPECT_EQ(b.Image().format(), QImage::Format_RGB32);
        EXPECT_EQ(b.Width(), 5);
        EXPECT_EQ(b.Pixel(0, 0), 0x123456u);
        EXPECT_EQ(b.Pixel(4, 2), 0xff0080u);
    }
}

TEST(PlatformBitmap, AMissingOrForeignFileFailsNamingItAndKeepsThePicture) {
    const QTemporaryDir dir;
    const std::string png = dir.path().toStdString() + "/a.bmp";
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(png), "PNG"));
    for (const std::string& path : {dir.path().toStdString() + "/none.bmp", png}) {
        TBitmap b(2, 2, 0x0000ff);
        try {
            b.LoadFromFile(path);
            ADD_FAILURE() << path;
        } catch (const EInOutError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            // The reason in Czech, not the reader's English text.
            if (path == png) {
                EXPECT_EQ(std::string(e.what()), "Soubor obrázku nelze přečíst jako bitmapu: " +
                                                     path + " (obrázek obsahuje neplatná data)");
            }
        }
        EXPECT_EQ(b.Pixel(1, 1), 0x0000ffu);
    }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Guards against a picture that found no memory being called a file that is no bitmap: with
// the address space used up, the load fails as memory running out. In a child process whose
// address space is capped.
TEST(PlatformBitmap, APictureWithoutMemoryFailsAsMemoryRunningOut) {
    const QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/big.bmp";
    ASSERT_TRUE(QImage(3000, 3000, QImage::Format_RGB32).save(QString::fromStdString(path), "BMP"));
    const pid_t child = ::fork();
    if (child == 0) {
        long kb = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                kb = std::stol(line.substr(7));
        // Room for the reader, none for a picture of 36 MB.
        const rlimit cap{static_cast<rlim_t>(kb + 16384) * 1024,
                         static_cast<rlim_t>(kb + 16384) * 1024};
        if (kb == 0 || ::setrlimit(RLIMIT_AS, &cap) != 0)
            ::_exit(2);
        TBitmap b;
        try {
            b.LoadFromFile(path);
        } catch (const std::bad_alloc&) {
            ::_exit(0);
        } catch (const EInOutError&) {
            ::_exit(3);
        }
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no cap, 3: told as a file error, 4: loaded";
}
#endif

TEST(PlatformBitmap, AnEllipseFillsThePixelsWhoseCentresLieInside) {
    TBitmap b(8, 8, 0);
    b.FillEllipse(1, 1, 7, 7, 0xffffff);
    EXPECT_EQ(Rows(b, 0xffffff), (std::vector<std::string>{
                                     "........",
                                     "..####..",
                                     ".######.",
                                     ".######.",
                                     ".######.",
                                     ".######.",
                                     "..####..",
                                     "........",
                                 }));
    TBitmap wide(9, 4, 0);
    wide.FillEllipse(0, 0, 9, 4, 0xffffff);
    EXPECT_EQ(Rows(wide, 0xffffff), (std::vector<std::string>{
                                        "..#####..",
                                        "#########",
                                        "#########",
                                        "..#####..",
                                    }));
}

TEST(PlatformBitmap, DrawingOffAnyEdgeIsClipped) {
    TBitmap source(3, 2, 0x0000f0);
    source.SetPixel(0, 0, 0x00f000);
    struct Case {
        int x, y;
        TRasterOp op;
        std::vector<std::string> expected; // '#': touched by the source
    };
    const Case cases[] = {
        {-1, -1, TRasterOp::Copy, {"##..", "....", "...."}},
        {2, 2, TRasterOp::Or, {"....", "....", "..##"}},
        {-3, 0, TRasterOp::And, {"....", "....", "...."}},
        {0, 3, TRasterOp::Copy, {"....", "....", "...."}},
        {1, 1, TRasterOp::Copy, {"....", ".###", ".###"}},
    };
    for (const Case& c : cases) {
        TBitmap dest(4, 3, 0x0f0f0f);
        dest.Transfer(c.x, c.y, source, c.op);
        std::vector<std::string> touched;
        for (int y = 0; y < 3; ++y) {
            std::string row;
            for (int x = 0; x < 4; ++x)
                row += dest.Pixel(x, y) == 0x0f0f0f ? '.' : '#';
            touched.push_back(row);
        }
        EXPECT_EQ(touched, c.expected) << c.x << "," << c.y;
    }
    TBitmap dest(4, 3, 0x0f0f0f);
    dest.Transfer(2, 2, source, TRasterOp::Or);
    EXPECT_EQ(dest.Pixel(2, 2), 0x0fff0fu);
    EXPECT_EQ(dest.Pixel(3, 2), 0x0f0fffu);
    dest.Transfer(-1, -1, source, TRasterOp::And);
    EXPECT_EQ(dest.Pixel(0, 0), 0x000000u) << "0x0000f0 AND 0x0f0f0f";

    TBitmap e(4, 4, 0);
    e.FillEllipse(-1000, -1000, -990, -990, 0xffffff);
    e.FillEllipse(2, 2, 8, 8, 0xffffff);
    EXPECT_EQ(Rows(e, 0xffffff), (std::vector<std::string>{"....", "....", "...#", "..##"}));
}

// Sources with a different colour in every pixel, so that a misplaced row or column shows.
TBitmap Pattern(int w, int h, uint32_t seed) {
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y,
                       (seed * 0x9e3779b1u + static_cast<uint32_t>(y * 977 + x * 131)) & 0xffffffu);
    return b;
}

// A frame's drawings, made one after the other into `frame` or written into `plan`: a
// background, then every kind and operation, at odd places and over all four edges. `shift`
// moves what follows the background, `suffix` only what comes after Keep().
struct TScene {
    TBitmap Background = Pattern(23, 17, 1);
    TBitmap A = Pattern(5, 4, 2);
    TBitmap B = Pattern(9, 7, 3);
    template <class Target> void Draw(Target& t, int shift, int suffix, bool keep) const {
        t.Transfer(0, 0, Background, TRasterOp::Copy);
        t.Transfer(-2 + shift, -1, A, TRasterOp::Copy);
        t.Transfer(3, 2 + shift, B, TRasterOp::And);
        t.FillRect(18, 5, 30, 9 + shift, 0x123456);
        t.Transfer(20, 13, B, TRasterOp::Or);
        t.FillEllipse(1, 9, 12, 19, 0x00ff00);
        if constexpr (requires { t.Keep(); })
            if (keep)
                t.Keep();
        t.Transfer(8 + suffix, 6, A, TRasterOp::Or);
        t.FillEllipse(14 - suffix, -3, 21, 4, 0xff0000);
        t.FillRect(-5, 15, 4 + suffix, 40, 0x0000ff);
        t.Transfer(-9, 5, A, TRasterOp::Copy); // wholly off the frame
    }
};

TEST(PlatformBitmap, TransfersThatSkipWhatLeavesTheDestinationAloneChangeTheSamePixels) {
    // Mostly white (nothing to do for AND) or mostly black (nothing for OR), with long
    // stretches that count, a short gap inside one, a long gap between two, a lone pixel.
    for (const auto& [idle, op] :
         {std::pair{0xffffffu, TRasterOp::And}, std::pair{0x000000u, TRasterOp::Or}}) {
        TBitmap source(64, 5, idle);
        const auto paint = [&source](int y, int from, int to) {
            for (int x = from; x < to; ++x)
                source.SetPixel(x, y, 0x102030u * static_cast<uint32_t>(x % 7 + 1));
        };
        paint(0, 2, 22);
        source.SetPixel(10, 0, idle);
        source.SetPixel(40, 1, 0x445566);
        paint(2, 40, 64);
        paint(3, 0, 18);
        paint(3, 30, 50);
        paint(4, 5, 25);
        TBitmap marked = source;
        marked.FindRuns();
        struct Case {
            int x, y;
            TRowBand band;
        };
        for (const TRasterOp how : {op, TRasterOp::Copy})
            for (const Case& c :
                 {Case{0, 0, {}}, Case{-5, 1, {}}, Case{7, -2, {}}, Case{3, 0, {1, 3}}}) {
                TBitmap plain = Pattern(60, 6, 9);
                TBitmap skipping = plain;
                plain.Transfer(c.x, c.y, source, how, c.band);
                skipping.Transfer(c.x, c.y, marked, how, c.band);
                EXPECT_TRUE(plain.Image() == skipping.Image())
                    << static_cast<int>(how) << " at " << c.x << "," << c.y;
            }
        // A pixel changed after the runs were found, in the long gap, counts all the same.
        marked.SetPixel(24, 3, 0x00ff00);
        TBitmap dest(64, 5, 0x0000ff);
        dest.Transfer(0, 0, marked, op);
        EXPECT_EQ(dest.Pixel(24, 3), op == TRasterOp::And ? 0x000000u : 0x00ffffu);
    }
}

TEST(PlatformFramePlan, BandByBandOrFromTheLayerTheFrameIsThatOfTheDrawingsInTurn) {
    const TScene scene;
    const auto reference = [&scene](int shift, int suffix) {
        TBitmap frame(23, 17, 0);
        scene.Draw(frame, shift, suffix, false);
        return frame.Image();
    };
    for (const bool keep : {false, true}) {
        for (const int bandRows : {1, 3, 4, 16, 17, 100}) {
            TFramePlan plan;
            // The same frame twice, then a change after the layer only, then one before it.
            for (const auto& [shift, suffix] : {std::pair{0, 0}, {0, 0}, {0, 2}, {1, 2}}) {
                plan.Clear();
                scene.Draw(plan, shift, suffix, keep);
                const QImage expected = reference(shift, suffix);
                const std::string what =
                    "keep " + std::to_string(keep) + ", bands of " + std::to_string(bandRows) +
                    ", shift " + std::to_string(shift) + ", suffix " + std::to_string(suffix);
                // The bands as they are handed over, gathered into one picture.
                QImage gathered(23, 17, QImage::Format_RGB32);
                gathered.fill(0xff00ff);
                int next = 0;
                plan.DrawInBands(
                    23, 17, bandRows, 1, [&](const TBitmap& holder, int shift, TRowBand rows) {
                        EXPECT_EQ(rows.Top, next) << what;
                        next = rows.Bottom;
                        for (int y = rows.Top; y < rows.Bottom; ++y)
                            for (int x = 0; x < 23; ++x)
                                gathered.setPixel(x, y, holder.Pixel(x, y - shift) | 0xff000000u);
                    });
                EXPECT_EQ(next, 17) << what;
                EXPECT_TRUE(gathered == expected) << what;
                TBitmap frame(23, 17, 0xff00ff);
                plan.Draw(frame, bandRows);
                EXPECT_TRUE(frame.Image() == expected) << what;
            }
        }
    }
}

} // namespace
} // namespace orv
