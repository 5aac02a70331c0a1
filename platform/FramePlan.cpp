/*
 * Records a frame's drawings as steps, then makes them one band of rows after another. Sort()
 * lists for each band the steps that reach it, and Run() works through those lists for both Draw()
 * and DrawInBands(). Steps before Keep() go to a layer that outlives Clear(); a band of it is made
 * again only when its list of steps differs from the one noted last time. A frame thus goes:
 * Clear(), the layer's drawings, Keep(), the rest, then one of the two drawing calls.
 */
#include "platform/FramePlan.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace orv {

void TFramePlan::Clear() {
    Steps_.clear();
    Kept_ = 0;
}

void TFramePlan::Keep() {
    Kept_ = Steps_.size();
}

void TFramePlan::Transfer(int32_t x, int32_t y, const TBitmap& source, TRasterOp op) {
    // The source's size is read now, and Sort() goes by it later. Fields that a kind of step does
    // not use get fixed values, as Run() compares steps by all their fields.
    Steps_.push_back(
        {TKind::Transfer, op, &source, x, y, x + source.Width(), y + source.Height(), 0});
}

void TFramePlan::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                          uint32_t colour) {
    Steps_.push_back({TKind::Rect, TRasterOp::Copy, nullptr, left, top, right, bottom, colour});
}

void TFramePlan::FillEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom,
                             uint32_t colour) {
    Steps_.push_back({TKind::Ellipse, TRasterOp::Copy, nullptr, left, top, right, bottom, colour});
}

void TFramePlan::Make(TBitmap& target, const TStep& step, TRowBand rows, int32_t shift) {
    // From frame rows to the target's own: with rows 32 to 64 and shift 32, a step at row 40 is
    // drawn at row 8, within the band 0 to 32.
    const TRowBand band{rows.Top - shift, rows.Bottom - shift};
    switch (step.Kind) {
    case TKind::Transfer:
        target.Transfer(step.Left, step.Top - shift, *step.Source, step.Op, band);
        break;
    case TKind::Rect:
        target.FillRect(step.Left, step.Top - shift, step.Right, step.Bottom - shift, step.Colour,
                        band);
        break;
    case TKind::Ellipse:
        target.FillEllipse(step.Left, step.Top - shift, step.Right, step.Bottom - shift,
                           step.Colour, band);
        break;
    }
}

void TFramePlan::Sort(int32_t width, int32_t height, int32_t bandRows) {
    // Rounded up: 100 rows in bands of 32 make 4 bands, the last of 4 rows. bandRows must be at
    // least 1, which Draw() and DrawInBands() see to.
    const auto bands = static_cast<std::size_t>((height + bandRows - 1) / bandRows);
    // The bands a step reaches, first and last; none (first > last) when it misses the frame,
    // where it would have drawn nothing either.
    const auto reach = [width, height, bandRows](const TStep& s) -> std::pair<int32_t, int32_t> {
        const int32_t top = std::max(s.Top, 0);
        const int32_t bottom = std::min(s.Bottom, height);
        if (top >= bottom || s.Left >= s.Right || s.Left >= width || s.Right <= 0)
            return {1, 0};
        // Bottom is one past the last row, hence the - 1: in bands of 32, a step from row 30 up to
        // but not including 64 reaches bands 0 and 1, not 2.
        return {top / bandRows, (bottom - 1) / bandRows};
    };
    // Counted, then placed: a stable counting sort keeps each band's steps in the plan's order.
    BandFirst_.assign(bands + 1, 0);
    for (const TStep& s : Steps_) {
        const auto [first, last] = reach(s);
        for (int32_t b = first; b <= last; ++b)
            ++BandFirst_[static_cast<std::size_t>(b) + 1];
    }
    // Each count was put one slot up, so the sum turns counts into starts: 2, 0 and 3 steps give
    // 0, 2, 2, 5.
    std::partial_sum(BandFirst_.begin(), BandFirst_.end(), BandFirst_.begin());
    BandSteps_.resize(BandFirst_.back());
    Next_.assign(BandFirst_.begin(), BandFirst_.end() - 1);
    for (std::size_t i = 0; i < Steps_.size(); ++i) {
        const auto [first, last] = reach(Steps_[i]);
        for (int32_t b = first; b <= last; ++b)
            BandSteps_[Next_[static_cast<std::size_t>(b)]++] = static_cast<uint32_t>(i);
    }
}

void TFramePlan::Run(int32_t width, int32_t height, int32_t bandRows, int32_t ratio, TBitmap* frame,
                     const TBandDone& finished) {
    Sort(width, height, bandRows);
    // A band of the layer is made again unless the layer's drawings that reach it are exactly
    // those it was made of: its pixels are theirs alone, as they cover it.
    const bool layered = Kept_ > 0;
    // With other bands the old lists cannot be compared, and before the first layer LayerFirst_ is
    // empty; made() below is then not called.
    const bool fresh = Layer_.Width() != width || Layer_.Height() != height ||
                       LayerBandRows_ != bandRows || LayerFirst_.size() != BandFirst_.size();
    if (layered && fresh) {
        if (Layer_.Width() != width || Layer_.Height() != height)
            Layer_.SetSize(width, height);
        Layer_.SetPixelRatio(ratio);
        LayerBandRows_ = bandRows;
    }
    if (layered) {
        NextFirst_.assign(1, 0);
        NextSteps_.clear();
    }
    for (std::size_t b = 0; b + 1 < BandFirst_.size(); ++b) {
        const int32_t top = static_cast<int32_t>(b) * bandRows;
        const TRowBand rows{top, std::min(top + bandRows, height)};
        uint32_t k = BandFirst_[b];
        const uint32_t end = BandFirst_[b + 1];
        if (layered) {
            // A band's steps are in the plan's order: the layer's come first.
            const uint32_t first = k;
            while (k < end && BandSteps_[k] < Kept_)
                ++k;
            const auto made = [this, b](std::size_t i) -> const TStep& {
                return LayerSteps_[LayerFirst_[b] + i];
            };
            // The counts are compared first, as made() may only be asked for steps the old list
            // has. Steps compare their sources by address, which is why those bitmaps must stay
            // unchanged.
            bool same = !fresh && LayerFirst_[b + 1] - LayerFirst_[b] == k - first;
            for (uint32_t i = first; same && i < k; ++i)
                same = Steps_[BandSteps_[i]] == made(i - first);
            for (uint32_t i = first; i < k; ++i) {
                if (!same)
                    Make(Layer_, Steps_[BandSteps_[i]], rows, 0);
                // Noted even when nothing is made, as the next frame compares with this list.
                NextSteps_.push_back(Steps_[BandSteps_[i]]);
            }
            NextFirst_.push_back(static_cast<uint32_t>(NextSteps_.size()));
            if (frame == nullptr) {
                // The rest is drawn over the layer itself for the hand-over, the pixels under
                // it kept aside and put back after: far fewer than the band's.
                const uint32_t over = k;
                Saved_.clear();
                // All pieces are saved before the first step is made: where two steps overlap, the
                // second would otherwise save the first one's pixels, and Restore() would leave
                // them in a layer that later frames take as unchanged.
                for (; k < end; ++k)
                    Save(Steps_[BandSteps_[k]], rows);
                for (k = over; k < end; ++k)
                    Make(Layer_, Steps_[BandSteps_[k]], rows, 0);
                // The holder has these pixels only during the call, as Restore() takes them back
                // right after.
                finished(Layer_, 0, rows);
                Restore();
                continue;
            }
        }
        TBitmap& target = frame != nullptr ? *frame : Band_;
        const int32_t shift = frame != nullptr ? 0 : top;
        if (layered)
            target.Transfer(0, -shift, Layer_, TRasterOp::Copy,
                            {rows.Top - shift, rows.Bottom - shift});
        for (; k < end; ++k)
            Make(target, Steps_[BandSteps_[k]], rows, shift);
        if (finished)
            finished(target, shift, rows);
    }
    // The lists just written become the layer's, and the old ones lend their memory to the next
    // frame. A plan without a layer leaves the layer and its lists alone, so they can serve again
    // later.
    if (layered) {
        LayerFirst_.swap(NextFirst_);
        LayerSteps_.swap(NextSteps_);
    }
}

void TFramePlan::Save(const TStep& step, TRowBand rows) {
    TSaved saved{std::max(step.Left, 0),
                 std::max(step.Top, rows.Top),
                 std::min(step.Right, Layer_.Width()),
                 std::min(step.Bottom, rows.Bottom),
                 Saved_.empty() ? 0 : Saved_.back().End,
                 0};
    if (saved.Left >= saved.Right || saved.Top >= saved.Bottom)
        return;
    saved.End = saved.Offset + static_cast<std::size_t>(saved.Right - saved.Left) *
                                   static_cast<std::size_t>(saved.Bottom - saved.Top);
    // At least doubles, so that growing stays rare; resize() keeps the pieces already saved.
    if (SavedPixels_.size() < saved.End)
        SavedPixels_.resize(std::max(saved.End, 2 * SavedPixels_.size()));
    Layer_.ReadRect(saved.Left, saved.Top, saved.Right, saved.Bottom,
                    SavedPixels_.data() + saved.Offset);
    Saved_.push_back(saved);
}

void TFramePlan::Restore() {
    // Every piece was kept before anything was drawn: the order does not matter.
    for (const TSaved& saved : Saved_)
        Layer_.WriteRect(saved.Left, saved.Top, saved.Right, saved.Bottom,
                         SavedPixels_.data() + saved.Offset);
    Saved_.clear();
}

void TFramePlan::Draw(TBitmap& frame, int32_t bandRows) {
    if (frame.Width() <= 0 || frame.Height() <= 0)
        return;
    Run(frame.Width(), frame.Height(), std::max(bandRows, 1),
        static_cast<int32_t>(frame.Image().devicePixelRatio()), &frame, nullptr);
}

void TFramePlan::DrawInBands(int32_t width, int32_t height, int32_t bandRows, int32_t ratio,
                             const TBandDone& finished) {
    if (width <= 0 || height <= 0)
        return;
    bandRows = std::max(bandRows, 1);
    if (Kept_ == 0) { // with a layer the bands are made in it
        // Full height even for a shorter last band, which then uses only the top rows. The bitmap
        // is reused, so old pixels stay wherever no drawing covers them.
        if (Band_.Width() != width || Band_.Height() != bandRows)
            Band_.SetSize(width, bandRows);
        Band_.SetPixelRatio(ratio);
    }
    Run(width, height, bandRows, ratio, nullptr, finished);
}

} // namespace orv
