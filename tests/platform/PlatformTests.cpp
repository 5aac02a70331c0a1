// The drawing layer: loading and converting bitmaps, the ellipse, and transfers that run off
// any edge of the destination.

#include "platform/Bitmap.h"

#include "diagnostics/Log.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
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

} // namespace
} // namespace orv
