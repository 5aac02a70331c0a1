/*
 * Holds pictures as opaque 32-bit pixels and fills, copies, combines and paints them with direct
 * loops over rows. Loading converts a picture to that one format, so the loops can treat each
 * pixel as a uint32_t. Size and stride are cached beside the image and must be taken again
 * whenever the image is replaced. For AND and OR transfers a source can note which stretches of
 * its rows matter; the notes hold only while the image's cache key stays the same, and without
 * them a transfer combines whole clipped rows.
 */
#include "platform/Bitmap.h"

#include "diagnostics/InOutError.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <new>

namespace orv {

namespace {

// Ored into each colour that is written, as Format_RGB32 expects an alpha byte of 0xff. FindRuns
// also relies on it when it compares whole pixels.
constexpr uint32_t Opaque = 0xff000000u;

QImage ToDrawingFormat(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image
                                                  : image.convertToFormat(QImage::Format_RGB32);
}

// The reader's error in Czech: Qt's own text is English.
std::string ReaderErrorText(QImageReader::ImageReaderError error) {
    switch (error) {
    case QImageReader::FileNotFoundError:
        return "soubor nebyl nalezen";
    case QImageReader::DeviceError:
        return "soubor nelze přečíst";
    case QImageReader::UnsupportedFormatError:
        return "není to obrázek BMP, který lze přečíst";
    case QImageReader::InvalidDataError:
        return "obrázek obsahuje neplatná data";
    case QImageReader::UnknownError:
        // Leaves the switch for the general text below, which also serves a value outside the
        // listed ones.
        break;
    }
    return "neznámá chyba";
}

// One row of a transfer, or a stretch of one.
void Combine(uint32_t* dst, const uint32_t* src, std::size_t count, TRasterOp op) {
    // With an alpha of 0xff on both sides, AND and OR both give 0xff again, so the destination
    // stays opaque without masking.
    switch (op) {
    case TRasterOp::Copy:
        std::copy(src, src + count, dst);
        break;
    case TRasterOp::And:
        for (std::size_t i = 0; i < count; ++i)
            dst[i] &= src[i];
        break;
    case TRasterOp::Or:
        for (std::size_t i = 0; i < count; ++i)
            dst[i] |= src[i];
        break;
    }
}

} // namespace

TBitmap::TBitmap(int32_t width, int32_t height, uint32_t colour)
    : Image_(width, height, QImage::Format_RGB32) {
    // Qt gives a null image for a size it cannot create; the measured size is then 0 by 0 and Fill
    // does nothing.
    Measure();
    Fill(colour);
}

TBitmap::TBitmap(const QImage& image) : Image_(ToDrawingFormat(image)) {
    Measure();
}

// Must follow each assignment of a new image: the loops step by Stride_ and clip by the cached
// size, so old values would lead them outside the new pixels.
void TBitmap::Measure() {
    Width_ = Image_.width();
    Height_ = Image_.height();
    Stride_ = Image_.bytesPerLine();
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    const QString name = QString::fromStdString(fileName);
    if (!QFileInfo(name).isFile())
        throw EInOutError("Soubor obrázku nebyl nalezen: " + fileName);
    QImageReader reader(name, "bmp");
    // From the header, before the picture: a second reader might find no memory inside Qt,
    // whose code does not unwind (it would leave a lock of Qt's held).
    const QSize size = reader.size();
    // Read into a local image, so that a file that proves unreadable leaves the present picture
    // alone.
    QImage image = reader.read();
    if (image.isNull()) {
        // A picture that the reader can size but that finds no memory: memory ran out, the file
        // is fine.
        if (size.isValid() && QImage(size, QImage::Format_RGB32).isNull())
            throw std::bad_alloc();
        throw EInOutError("Soubor obrázku nelze přečíst jako bitmapu: " + fileName + " (" +
                          ReaderErrorText(reader.error()) + ")");
    }
    Image_ = ToDrawingFormat(image);
    if (Image_.isNull())
        throw std::bad_alloc(); // no memory for the copy in the drawing format
    Measure();
}

void TBitmap::SetSize(int32_t width, int32_t height) {
    // The new image has its own cache key, so runs noted for the old pixels are no longer used.
    Image_ = QImage(width, height, QImage::Format_RGB32);
    Measure();
}

uint32_t TBitmap::Pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0;
    // Strips the alpha byte: a stored 0xff112233 is returned as 0x112233.
    return reinterpret_cast<const uint32_t*>(Image_.constScanLine(y))[x] & 0xffffffu;
}

void TBitmap::SetPixel(int32_t x, int32_t y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    reinterpret_cast<uint32_t*>(Image_.scanLine(y))[x] = colour | Opaque;
}

void TBitmap::Fill(uint32_t colour) {
    if (!Image_.isNull())
        Image_.fill(colour | Opaque);
}

void TBitmap::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                       TRowBand band) {
    // Clips to the bitmap and the band together. The band only narrows the rows, so filling band
    // by band gives the same pixels as one fill.
    left = std::max(left, 0);
    top = std::max({top, 0, band.Top});
    right = std::min(right, Width());
    bottom = std::min({bottom, Height(), band.Bottom});
    const uint32_t value = colour | Opaque;
    for (int32_t y = top; y < bottom; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(Image_.scanLine(y));
        // The max keeps the range from running backwards when nothing is left after clipping: in a
        // bitmap 10 wide, columns 12 to 15 become left 12 and right 10, and the fill covers
        // nothing.
        std::fill(row + left, row + std::max(left, right), value);
    }
}

void TBitmap::FillEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                          TRowBand band) {
    // Pixel (x, y) is inside when its centre satisfies ((x+0.5-cx)/a)^2 + ((y+0.5-cy)/b)^2 <= 1;
    // in doubled offsets from the centre that is dx^2 h^2 + dy^2 w^2 <= w^2 h^2, all integers.
    const int64_t w = static_cast<int64_t>(right) - left;
    // Widened to 64 bits before multiplying: for an ellipse of 1000 by 1000, w^2 h^2 is already
    // 10^12.
    const int64_t h = static_cast<int64_t>(bottom) - top;
    if (w <= 0 || h <= 0)
        return;
    const int64_t ww = w * w;
    const int64_t hh = h * h;
    const uint32_t value = colour | Opaque;
    const int32_t x0 = std::max(left, 0);
    const int32_t x1 = std::min(right, Width());
    const int32_t y0 = std::max({top, 0, band.Top});
    const int32_t y1 = std::min({bottom, Height(), band.Bottom});
    if (x0 >= x1 || y0 >= y1)
        return;
    // Taken after the early returns, so an ellipse wholly clipped away neither detaches the image
    // nor outdates its runs.
    uchar* base = Image_.bits();
    const qsizetype stride = Stride_;
    for (int32_t y = y0; y < y1; ++y) {
        // Offsets are measured from the unclipped rectangle, so clipping and bands never shift the
        // shape. With h = 4 the rows give -3, -1, 1 and 3.
        const int64_t dy = 2 * (static_cast<int64_t>(y) - top) + 1 - h;
        // What the row leaves for dx^2 h^2. For a 4 by 4 ellipse the top row has 256 - 9 * 16 =
        // 112: dx = -3 needs 144 and stays out, dx = -1 needs 16 and is filled. The next row has
        // 240, so all four pixels are filled.
        const int64_t rest = ww * hh - dy * dy * ww;
        uint32_t* row = reinterpret_cast<uint32_t*>(base + y * stride);
        for (int32_t x = x0; x < x1; ++x) {
            const int64_t dx = 2 * (static_cast<int64_t>(x) - left) + 1 - w;
            if (dx * dx * hh <= rest)
                row[x] = value;
        }
    }
}

void TBitmap::ReadRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                       uint32_t* pixels) const {
    const uchar* base = Image_.constBits();
    const qsizetype stride = Stride_;
    // Nothing is clipped here: the rectangle must lie inside the bitmap with right not less than
    // left, since a negative width would turn into a huge count. Rows are packed without padding,
    // so `pixels` needs room for width times height values.
    const auto count = static_cast<std::size_t>(right - left);
    for (int32_t y = top; y < bottom; ++y, pixels += count) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(base + y * stride) + left;
        std::copy(row, row + count, pixels);
    }
}

void TBitmap::WriteRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        const uint32_t* pixels) {
    // The pixels are stored as given, alpha included, so the buffer must hold opaque values such
    // as ReadRect delivers. Asking for writable bits also outdates any noted runs.
    uchar* base = Image_.bits();
    const qsizetype stride = Stride_;
    const auto count = static_cast<std::size_t>(right - left);
    for (int32_t y = top; y < bottom; ++y, pixels += count)
        std::copy(pixels, pixels + count, reinterpret_cast<uint32_t*>(base + y * stride) + left);
}

const TBitmap::TRuns* TBitmap::RunsOf(TRasterOp op) const {
    // Copy has no runs, as it writes every pixel. Null also covers runs never found, runs dropped
    // as not worthwhile, and pixels possibly changed since; Transfer then combines full rows.
    const TRuns* runs = op == TRasterOp::And ? &AndRuns_ : op == TRasterOp::Or ? &OrRuns_ : nullptr;
    if (runs == nullptr || runs->RowFirst.empty() || RunsKey_ != Image_.cacheKey())
        return nullptr;
    return runs;
}

void TBitmap::FindRuns() {
    // Stretches of pixels left alone shorter than this are combined all the same: a run costs
    // more than a few pixels.
    constexpr int32_t ShortestGap = 8;
    constexpr int64_t ShortestRun = 16; // on average
    const uchar* base = Image_.constBits();
    // `idle` is the source pixel that changes nothing: white for AND, opaque black for OR, whose
    // alpha bit pattern the destination already has.
    for (const auto& [runs, idle] :
         {std::pair{&AndRuns_, 0xffffffffu}, std::pair{&OrRuns_, Opaque}}) {
        // Starts with 0 and gains one entry per row, so row y can always read entry y + 1. Two
        // rows with 2 runs and none give 0, 2, 2.
        runs->RowFirst.assign(1, 0);
        runs->Runs.clear();
        for (int32_t y = 0; y < Height_; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(base + y * Stride_);
            const std::size_t first = runs->Runs.size();
            for (int32_t x = 0; x < Width_; ++x) {
                if (row[x] == idle)
                    continue;
                // Comparing with `first` keeps a run from joining the last one of the row above.
                // After a run ending at 10, a pixel at 17 leaves a gap of 7 and extends it to 18,
                // while one at 18 starts a new run.
                if (runs->Runs.size() > first && x - runs->Runs.back().End < ShortestGap)
                    runs->Runs.back().End = x + 1;
                else
                    runs->Runs.push_back({x, x + 1});
            }
            runs->RowFirst.push_back(static_cast<uint32_t>(runs->Runs.size()));
        }
        // Worth it only when the runs leave out much and are long: a run costs a call.
        int64_t covered = 0;
        for (const TRun& r : runs->Runs)
            covered += r.End - r.Begin;
        // Drops the runs when they cover more than 60 % of the picture or average under 16 pixels.
        // Of 1000 pixels, 700 covered is too much; 300 covered in 20 runs is too fragmented, in 18
        // it is kept. The emptied RowFirst is what RunsOf recognises.
        if (5 * covered > 3 * static_cast<int64_t>(Width_) * Height_ ||
            covered < ShortestRun * static_cast<int64_t>(runs->Runs.size())) {
            runs->RowFirst.clear();
            runs->Runs.clear();
        }
    }
    RunsKey_ = Image_.cacheKey();
}

void TBitmap::Transfer(int32_t x, int32_t y, const TBitmap& source, TRasterOp op, TRowBand band) {
    // The source's rows that land in this bitmap and in the band.
    const int32_t top = std::max(band.Top, 0);
    const int32_t bottom = std::min(band.Bottom, Height());
    // The clip is kept in source coordinates: a source 10 wide placed at x = -3 in a bitmap 20
    // wide gives columns 3 to 9, which land on 0 to 6.
    const int32_t sx0 = std::max(0, -x);
    const int32_t sy0 = std::max(0, top - y);
    const int32_t sx1 = std::min(source.Width(), Width() - x);
    const int32_t sy1 = std::min(source.Height(), bottom - y);
    if (sx0 >= sx1 || sy0 >= sy1)
        return;
    const TRuns* runs = source.RunsOf(op);
    // Rows by stride from one detach each: scanLine() per row detaches every time, and at a
    // transfer's few dozen pixels per row that costs as much as the pixels.
    const uchar* srcBase = source.Image_.constBits();
    const qsizetype srcStride = source.Stride_;
    uchar* dstBase = Image_.bits();
    const qsizetype dstStride = Stride_;
    for (int32_t sy = sy0; sy < sy1; ++sy) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(srcBase + sy * srcStride);
        uint32_t* dst = reinterpret_cast<uint32_t*>(dstBase + (sy + y) * dstStride);
        if (runs == nullptr) {
            Combine(dst + (sx0 + x), src + sx0, static_cast<std::size_t>(sx1 - sx0), op);
            continue;
        }
        const auto row = static_cast<std::size_t>(sy);
        for (uint32_t r = runs->RowFirst[row]; r < runs->RowFirst[row + 1]; ++r) {
            // Runs were noted for whole rows, so each is cut to the clipped columns: 2 to 9 with
            // sx0 = 3 becomes 3 to 9, and one wholly outside comes out empty.
            const int32_t begin = std::max(runs->Runs[r].Begin, sx0);
            const int32_t end = std::min(runs->Runs[r].End, sx1);
            if (begin < end)
                Combine(dst + (begin + x), src + begin, static_cast<std::size_t>(end - begin), op);
        }
    }
}

void TBitmap::DrawTo(QPainter& painter, int32_t x, int32_t y, TRowBand band) const {
    const int32_t top = std::max(band.Top, 0);
    const int32_t bottom = std::min(band.Bottom, Height());
    if (top >= bottom)
        return;
    const QPainter::CompositionMode mode = painter.compositionMode();
    // Source mode replaces what is underneath instead of blending; the painter's own mode is put
    // back at the end.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (top == 0 && bottom == Height()) {
        painter.drawImage(x, y, Image_);
    } else {
        // The source rectangle is in pixels, the target in logical units: at ratio 2, rows 10 to
        // 20 are drawn from y + 5 with a height of 5.
        const qreal ratio = Image_.devicePixelRatio();
        const QRectF source(0, top, Width(), bottom - top);
        painter.drawImage(QRectF(x, y + top / ratio, Width() / ratio, (bottom - top) / ratio),
                          Image_, source);
    }
    painter.setCompositionMode(mode);
}

void TPicture::Load(const std::string& base) {
    TBitmap single;
    single.LoadFromFile(base + ".bmp");
    TBitmap twice;
    // Only EInOutError means there is no usable 2x picture. Running out of memory passes through
    // to the caller, with both members still unchanged.
    try {
        twice.LoadFromFile(base + "@2x.bmp");
    } catch (const EInOutError&) {
        twice = TBitmap(); // 1x only: Qt enlarges it on a dense screen
    }
    // A 40 by 30 picture needs exactly 80 by 60 here. At() relies on this, because positions at
    // scale 2 are simply doubled.
    if (twice.Width() != 2 * single.Width() || twice.Height() != 2 * single.Height())
        twice = TBitmap();
    Single_ = std::move(single);
    Double_ = std::move(twice);
    // Found once the pixels are in their final place; an empty 2x bitmap has no rows to go
    // through.
    Single_.FindRuns();
    Double_.FindRuns();
}

} // namespace orv
