#pragma once
// The drawings of one frame, written down first and made afterwards, band of rows by band of
// rows. A frame at device pixel ratio 2 is some 4.5 MB, more than a core's cache: drawn whole,
// the background copy, the pictures over it and the transfer to the window each go through
// main memory again. A band of a few dozen rows stays in the cache from its background to its
// transfer. Every drawing is repeated, clipped, in each band it reaches, in the order it was
// written down, so the pixels are those of the same drawings made one after the other.
//
// The first drawings of a frame, up to Keep(), are kept as a layer: a later frame starts from
// it, band by band, wherever exactly the same of those drawings reach the band, instead of
// making them again. The board and its pieces stay while fireworks burst or a piece travels
// over them, and a move changes only the bands of the holes it left and reached.
//
// Threads: a plan is used by one thread at a time. It keeps pointers to the source bitmaps: they
// must live and stay unchanged as long as the plan does.

#include "platform/Bitmap.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

class TFramePlan {
public:
    // Forgets the drawings, for the next frame; the layer stays.
    void Clear();

    // The drawings of TBitmap, as they are to be made.
    void Transfer(int32_t x, int32_t y, const TBitmap& source, TRasterOp op);
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);
    void FillEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);
    // The drawings so far make the layer that the next frames may start from. They should
    // cover the frame, as the layer stands for all of its pixels.
    void Keep();

    // Makes the drawings in `frame`, `bandRows` rows at a time from the top (the last band may
    // be shorter). The plan stays as it is: drawing it again gives the same pixels.
    void Draw(TBitmap& frame, int32_t bandRows);
    // The frame's rows `rows` are final; `holder` has them, frame row r in its row r - `shift`.
    using TBandDone = std::function<void(const TBitmap& holder, int32_t shift, TRowBand rows)>;
    // Makes the drawings of a frame `width` x `height` without one, handing it to `finished`
    // band after band from the top, as a bitmap of pixel ratio `ratio`. With a layer the bands
    // are made in it, what follows the layer drawn over it only for the hand-over; without, in
    // a band of its own. The plan stays as it is. The drawings should cover the frame: what
    // they leave is undefined.
    void DrawInBands(int32_t width, int32_t height, int32_t bandRows, int32_t ratio,
                     const TBandDone& finished);

private:
    enum class TKind : uint8_t { Transfer, Rect, Ellipse };
    struct TStep {
        TKind Kind;
        TRasterOp Op;          // Transfer
        const TBitmap* Source; // Transfer
        int32_t Left, Top;     // Transfer: where the source's corner goes
        int32_t Right, Bottom; // one past the last pixel
        uint32_t Colour;       // Rect, Ellipse
        bool operator==(const TStep&) const = default;
    };
    // Makes `step` in the frame's rows `rows`, which `target` holds from its row `shift` on.
    static void Make(TBitmap& target, const TStep& step, TRowBand rows, int32_t shift);
    // Sorts the steps into the bands of a frame `width` x `height`, `bandRows` rows each.
    void Sort(int32_t width, int32_t height, int32_t bandRows);
    // Keeps aside the layer's pixels that `step` covers in `rows`; Restore() puts them back.
    void Save(const TStep& step, TRowBand rows);
    void Restore();
    // Makes the frame band by band, into `frame` when there is one, else in the layer or
    // Band_, then hands each band to `finished` (when set).
    void Run(int32_t width, int32_t height, int32_t bandRows, int32_t ratio, TBitmap* frame,
             const TBandDone& finished);

    std::vector<TStep> Steps_;
    std::size_t Kept_ = 0; // Steps_[0 .. Kept_) make the layer
    // Band b's steps are BandSteps_[BandFirst_[b] .. BandFirst_[b + 1]), in the plan's order.
    std::vector<uint32_t> BandFirst_;
    std::vector<uint32_t> BandSteps_;
    std::vector<uint32_t> Next_; // where the next step of each band goes while sorting
    // The layer: the frame made of the drawings up to Keep() alone, band by band of
    // LayerBandRows_ rows. Band b was made of LayerSteps_[LayerFirst_[b] .. LayerFirst_[b + 1]),
    // in that order. Empty until a plan with Keep() is drawn.
    TBitmap Layer_;
    int32_t LayerBandRows_ = 0;
    std::vector<uint32_t> LayerFirst_;
    std::vector<TStep> LayerSteps_;
    std::vector<uint32_t> NextFirst_; // the same for the frame being drawn
    std::vector<TStep> NextSteps_;
    // The layer's pixels under the drawings over it, while a band is handed over.
    struct TSaved {
        int32_t Left, Top, Right, Bottom;
        std::size_t Offset, End; // the pixels in SavedPixels_
    };
    std::vector<TSaved> Saved_;
    std::vector<uint32_t> SavedPixels_; // only grows: its pixels are always written first
    TBitmap Band_;                      // DrawInBands without a layer
};

} // namespace orv
