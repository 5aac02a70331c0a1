#pragma once
// Our small drawing layer over QtGui: exactly what the board view needs of a bitmap.
//
// A TBitmap holds its pixels as 32-bit RGB (QImage::Format_RGB32, alpha byte always 0xff), the
// format every transfer below works in, so a picture is converted once when it is loaded and
// never again while drawing. Colours are 0xRRGGBB. Transfers clip against the destination and
// run as plain pixel loops: the bitwise AND and OR of the board's sprites are exact.
//
// Threads: a bitmap is used by one thread at a time.

#include <QImage>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class QPainter;

namespace orv {

// How a transfer combines source and destination pixels.
enum class TRasterOp { Copy, And, Or };

// The rows from Top up to but not including Bottom. Drawing given a band touches only its rows,
// and exactly as the same drawing without the band does there: a frame composed band by band,
// each drawing repeated in every band it reaches, has the same pixels as one composed whole.
struct TRowBand {
    int32_t Top = 0;
    int32_t Bottom = std::numeric_limits<int32_t>::max();
};

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int32_t width, int32_t height, uint32_t colour = 0xffffff);
    // Takes over `image` converted to the drawing format.
    explicit TBitmap(const QImage& image);

    // Reads a BMP file. A missing file or one that is not a readable bitmap throws EInOutError
    // whose message names the file; the bitmap is then left as it was.
    void LoadFromFile(const std::string& fileName);

    int32_t Width() const { return Width_; }
    int32_t Height() const { return Height_; }
    bool IsEmpty() const { return Image_.isNull(); }
    // Gives the bitmap a new size; its pixels are then undefined.
    void SetSize(int32_t width, int32_t height);

    // The pixel's colour; a pixel outside the bitmap reads as black.
    uint32_t Pixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t colour);

    void Fill(uint32_t colour);
    // Fills the rectangle from (left, top) up to but not including (right, bottom), clipped.
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                  TRowBand band = {});
    // Fills the ellipse inscribed in the rectangle from (left, top) up to but not including
    // (right, bottom): the pixels whose centres lie inside it, clipped.
    void FillEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                     TRowBand band = {});

    // The pixels of the rectangle from (left, top) up to but not including (right, bottom),
    // which lies inside the bitmap, row after row: copied out to `pixels` or back from it.
    void ReadRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t* pixels) const;
    void WriteRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                   const uint32_t* pixels);

    // Combines the whole of `source` with this bitmap, its top-left corner at (x, y).
    void Transfer(int32_t x, int32_t y, const TBitmap& source, TRasterOp op, TRowBand band = {});

    // Draws the bitmap with `painter` at (x, y), opaque. A bitmap of pixel ratio 2 covers half
    // its pixel size in the painter's logical coordinates. With a band, only those rows, where
    // the whole bitmap would put them; a band of a bitmap of pixel ratio 2 should start and end
    // on even rows, or its edge rows fall between the painter's logical rows.
    void DrawTo(QPainter& painter, int32_t x, int32_t y, TRowBand band = {}) const;
    void SetPixelRatio(int32_t ratio) { Image_.setDevicePixelRatio(ratio); }

    // Notes, row by row, where an AND transfer from this bitmap (pixels not white) and an OR
    // transfer (not black) change anything, so that they skip the rest, which would leave the
    // destination as it is. For pictures transferred often, once their pixels are final: any
    // later access that may change them makes the bitmap forget the notes.
    void FindRuns();

    const QImage& Image() const { return Image_; }

private:
    // Takes the size of a new Image_: the drawing calls, some thousands a frame, read it
    // without a call into Qt each.
    void Measure();

    // The stretches of a row that a transfer changes, from Begin up to but not including End.
    struct TRun {
        int32_t Begin, End;
    };
    // Row y's runs are Runs[RowFirst[y] .. RowFirst[y + 1]).
    struct TRuns {
        std::vector<uint32_t> RowFirst;
        std::vector<TRun> Runs;
    };
    // The runs of `op` when they are still those of the pixels, else null.
    const TRuns* RunsOf(TRasterOp op) const;

    QImage Image_;
    TRuns AndRuns_;
    TRuns OrRuns_;
    qint64 RunsKey_ = 0; // Image_.cacheKey() when the runs were found: it changes with the pixels
    int32_t Width_ = 0;
    int32_t Height_ = 0;
    qsizetype Stride_ = 0; // bytes from one row to the next
};

// A picture at both scales the board is drawn at: "<name>.bmp" and, for screens of device pixel
// ratio 2, "<name>@2x.bmp" at exactly twice its size. Where a picture goes is worked out from
// the 1x picture; at scale 2 every position and size doubles, so the two cover the same spot.
class TPicture {
public:
    // Loads "<base>.bmp" (a missing or unreadable file throws EInOutError as LoadFromFile does)
    // and "<base>@2x.bmp" when that is there, readable and exactly twice the size; otherwise
    // the picture has no 2x version.
    void Load(const std::string& base);
    // The 1x picture; its size is the picture's logical size.
    const TBitmap& Single() const { return Single_; }
    bool HasDouble() const { return !Double_.IsEmpty(); }
    void DropDouble() { Double_ = TBitmap(); }
    // The picture at scale 1 or 2 (only with HasDouble()).
    const TBitmap& At(int32_t scale) const { return scale == 2 ? Double_ : Single_; }

private:
    TBitmap Single_;
    TBitmap Double_;
};

} // namespace orv
