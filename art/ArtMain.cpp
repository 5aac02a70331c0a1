// orvanta-art OUTDIR: writes the game's 50 pictures into OUTDIR, each also at twice the size
// for screens of device pixel ratio 2 ("plocha@2x.bmp" beside "plocha.bmp").
// orvanta-art --icons OUTDIR APPID: writes the program's icon into the hicolor tree OUTDIR.
// The build runs both.
//
// Every picture is drawn from logical coordinates; at scale 2 the same drawing gets twice the
// pixels, so a 2x picture is exactly twice its 1x picture in both directions and lies over the
// same spot of the board. A new picture goes into the table in main() and gets both scales.
//
// The drawing rules the pictures must obey (at 2x every pixel figure doubles):
// - plocha.bmp is 571 x 523; hole (x, y) sits at pixel (285 + 22x, 261 + 30y).
// - figurkaN.bmp is ANDed onto the board: white margin, seat colour in the centre pixel. So
//   the cup under a marble stays light, its channels cleared only in their lowest bits, or
//   the marble's colours would be eaten by the AND.
// - figurkaN2.bmp is copied opaque: it starts as an exact copy of the board's square around a
//   hole (every square is the same stamp of flat board colour and cup), so no edge shows.
// - highN.bmp is ORed: black margin; it glows on the dark board around the cup.
// - The last move: odkudN.bmp (the hole it left) and presN.bmp (a hole it landed on on the way)
//   are ANDed into the light, empty cup: white margin. stopaN.bmp (a dot of its trail, between
//   two holes) and kamN.bmp (a broken ring round the hole it reached) are ORed: black margin.
// - A travelling piece is maska.bmp ANDed (white margin, black where the marble lies), then
//   leticiN.bmp ORed over it (black margin): the marble shows whole over anything under it.
// Everything is drawn from the constants below; no files are read.

#include "art/Palette.h"
#include "rules/GameCls.h"
#include "rules/HoleGrid.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using orv::art::SeatPalette;

constexpr int BoardWidth = 571;
constexpr int BoardHeight = 523;
constexpr int CentreX = BoardWidth / 2;
constexpr int CentreY = BoardHeight / 2;
constexpr int PitchX = orv::HoleGrid.PitchX;
constexpr int PitchY = orv::HoleGrid.PitchY;

// The square copied with a selected piece: 31 x 31 around the hole's pixel. Its corners keep
// clear of the neighbours' cups (the nearest neighbour is 22 across and 30 down).
constexpr int Tile = 31;
constexpr int TileHalf = Tile / 2;
constexpr double MarbleRadius = 14.3;
constexpr double CupRadius = 14.0;    // the pale inside, covered by a marble
constexpr double GrooveRadius = 14.8; // a dark ring round it, where the marble's edge falls
constexpr double LipRadius = 15.9;    // its soft edge ends short of the neighbours' squares
constexpr int MarkerSize = 45;

// How far the star's outline lies beyond the lines through its outer holes, and the width
// of the coloured rim inside that outline.
constexpr double StarMargin = 26.5;
constexpr double RimWidth = 5.0;
constexpr double FrameInset = 1.0;

const QColor Surface(0x24, 0x2e, 0x3a);

QColor Rgb(uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor SeatColour(int seat) {
    return Rgb(SeatPalette[static_cast<std::size_t>(seat)]);
}

QColor WithAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// The board's holes, row by row.
std::vector<QPoint> Holes() {
    std::vector<QPoint> holes;
    for (int y = -8; y <= 8; ++y)
        for (int x = -12; x <= 12; ++x)
            if (orv::IsHole(x, y))
                holes.emplace_back(x, y);
    return holes;
}

QPoint HolePixel(const QPoint& hole) {
    return {CentreX + PitchX * hole.x(), CentreY + PitchY * hole.y()};
}

// One of the star's two triangles through its tip holes, pushed out by `margin` on every side
// (scaled about its incentre), in pixels.
QPolygonF Triangle(bool pointingUp, double margin) {
    const double s = pointingUp ? 1.0 : -1.0;
    const std::array<QPointF, 3> v = {QPointF(0, -240 * s), QPointF(264, 120 * s),
                                      QPointF(-264, 120 * s)};
    const double base = 528.0;
    const double side = std::hypot(264.0, 360.0);
    const double inradius = 528.0 * 360.0 / (base + 2 * side);
    const QPointF incentre(0, (120 - inradius) * s);
    const double k = (inradius + margin) / inradius;
    QPolygonF poly;
    for (const QPointF& p : v)
        poly << QPointF(CentreX, CentreY) + incentre + (p - incentre) * k;
    return poly;
}

QPainterPath StarPath(double margin, double inset) {
    QPainterPath a;
    a.addPolygon(Triangle(true, margin));
    a.closeSubpath();
    QPainterPath b;
    b.addPolygon(Triangle(false, margin));
    b.closeSubpath();
    QPainterPath frame;
    frame.addRect(QRectF(inset, inset, BoardWidth - 2 * inset, BoardHeight - 2 * inset));
    return a.united(b).intersected(frame);
}

// The wedge from the board's centre that holds the point of `seat` (1 top, clockwise).
QPainterPath SeatWedge(int seat) {
    // The concave corners of the star sit at the hexagon's corners (8, 0), (4, -4), ...
    static const std::array<QPointF, 6> corners = {QPointF(-88, -120), QPointF(88, -120),
                                                   QPointF(176, 0),    QPointF(88, 120),
                                                   QPointF(-88, 120),  QPointF(-176, 0)};
    const QPointF c(CentreX, CentreY);
    const QPointF a = corners[static_cast<std::size_t>(seat - 1)];
    const QPointF b = corners[static_cast<std::size_t>(seat % 6)];
    QPainterPath wedge;
    wedge.moveTo(c);
    wedge.lineTo(c + a * 10);
    wedge.lineTo(c + (a + b) * 10);
    wedge.lineTo(c + b * 10);
    wedge.closeSubpath();
    return wedge;
}

QImage NewImage(int w, int h, const QColor& fill) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Scales the painter's logical coordinates to the picture's pixels.
void UseScale(QPainter& p, int scale) {
    if (scale != 1)
        p.scale(scale, scale);
}

// Most pictures are drawn smoothly, in logical pixels.
void SmoothScaled(QPainter& p, int scale) {
    p.setRenderHint(QPainter::Antialiasing);
    UseScale(p, scale);
}

// A soft shadow: the alpha of `shape` blurred by repeated box blurs (`radius` in logical pixels).
QImage BlurredMask(const QPainterPath& shape, int radius, int passes, int scale) {
    const int width = BoardWidth * scale;
    const int height = BoardHeight * scale;
    radius *= scale;
    QImage mask(width, height, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        SmoothScaled(p, scale);
        p.fillPath(shape, QColor(255, 255, 255));
    }
    std::vector<int> line;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) { // horizontal
            uchar* row = mask.scanLine(y);
            line.assign(row, row + width);
            int sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += line[static_cast<std::size_t>(std::clamp(x, 0, width - 1))];
            for (int x = 0; x < width; ++x) {
                row[x] = static_cast<uchar>(sum / (2 * radius + 1));
                sum += line[static_cast<std::size_t>(std::min(x + radius + 1, width - 1))] -
                       line[static_cast<std::size_t>(std::max(x - radius, 0))];
            }
        }
        for (int x = 0; x < width; ++x) { // vertical
            line.resize(height);
            for (int y = 0; y < height; ++y)
                line[static_cast<std::size_t>(y)] = mask.scanLine(y)[x];
            int sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += line[static_cast<std::size_t>(std::clamp(y, 0, height - 1))];
            for (int y = 0; y < height; ++y) {
                mask.scanLine(y)[x] = static_cast<uchar>(sum / (2 * radius + 1));
                sum += line[static_cast<std::size_t>(std::min(y + radius + 1, height - 1))] -
                       line[static_cast<std::size_t>(std::max(y - radius, 0))];
            }
        }
    }
    return mask;
}

// Darkens `image` by `strength` where `mask` is set.
void ApplyShadow(QImage& image, const QImage& mask, double strength) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const double k = 1.0 - strength * m[x] / 255.0;
            row[x] = qRgb(static_cast<int>(qRed(row[x]) * k), static_cast<int>(qGreen(row[x]) * k),
                          static_cast<int>(qBlue(row[x]) * k));
        }
    }
}

// Tints `image` towards `colour` by `strength` where `mask` is set.
void ApplyGlow(QImage& image, const QImage& mask, const QColor& colour, double strength) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* m = mask.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const double k = strength * m[x] / 255.0;
            const auto mix = [k](int a, int b) { return static_cast<int>(a + (b - a) * k); };
            row[x] = qRgb(mix(qRed(row[x]), colour.red()), mix(qGreen(row[x]), colour.green()),
                          mix(qBlue(row[x]), colour.blue()));
        }
    }
}

// Deterministic fine grain, so the table does not look like a flat fill.
void AddGrain(QImage& image, const QPainterPath& keepOut, int amplitude) {
    uint32_t state = 0x2545F491u;
    QImage keep(image.size(), QImage::Format_Grayscale8);
    keep.fill(0);
    {
        QPainter p(&keep);
        p.fillPath(keepOut, QColor(255, 255, 255));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* k = keep.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            if (k[x] != 0)
                continue;
            const int d =
                static_cast<int>(state % static_cast<uint32_t>(2 * amplitude + 1)) - amplitude;
            row[x] =
                qRgb(std::clamp(qRed(row[x]) + d, 0, 255), std::clamp(qGreen(row[x]) + d, 0, 255),
                     std::clamp(qBlue(row[x]) + d, 0, 255));
        }
    }
}

// The channel value nearest to `v` whose set bits run down from the top (0, 0x80, 0xc0, ...,
// 0xfe, 0xff). A marble ANDed onto such a value only loses its lowest bits, so the cup under
// it may be shaded and the marble keeps its colours.
int TopBits(double v) {
    int best = 0;
    for (int k = 1; k <= 8; ++k) {
        const int candidate = (0xff00 >> k) & 0xff;
        if (std::abs(candidate - v) < std::abs(best - v))
            best = candidate;
    }
    return best;
}

// How lit the cup's inside is at offset (dx, dy) from its centre, 0..1: a flat-bottomed bowl
// lit from the top left, so its upper-left wall faces away from the light and lies in the
// rim's shadow. The flat bottom stays white under the marble's highlight and body.
double CupLight(double dx, double dy) {
    constexpr double floor = 7.5;    // the flat bottom, where most of a marble's shading lies
    constexpr double steepest = 1.0; // the wall's slope at the rim, in radians
    constexpr double lx = -0.45, ly = -0.55, lz = 0.70; // towards the light
    const double r = std::hypot(dx, dy);
    const double t = std::clamp((r - floor) / (CupRadius - floor), 0.0, 1.0);
    const double slope = steepest * t * t;
    // The wall rises outwards, so its normal leans towards the cup's centre.
    const double ux = r > 0 ? dx / r : 0;
    const double uy = r > 0 ? dy / r : 0;
    const double lambert =
        (-ux * std::sin(slope) * lx - uy * std::sin(slope) * ly + std::cos(slope) * lz) / lz;
    // The rim's shadow: what the cup, seen from the light, hides behind its upper-left edge.
    const double shifted = std::hypot(dx - 2.6, dy - 3.0) - CupRadius;
    const double shadow = std::clamp((shifted + 1.5) / 2.5, 0.0, 1.0);
    return std::clamp(lambert * (1.0 - 0.7 * shadow), 0.0, 1.0);
}

// The square around every hole: flat board colour, the cup's lip, a dark groove and the
// shaded inside. The marble's edge falls on the groove, where the AND leaves it dark and
// clean; the inside is made of TopBits values only.
QImage HoleTile(int scale) {
    QImage tile = NewImage(Tile * scale, Tile * scale, Surface);
    const QPointF c(TileHalf + 0.5, TileHalf + 0.5);
    {
        QPainter p(&tile);
        SmoothScaled(p, scale);
        p.setPen(Qt::NoPen);
        // The lip: dark where the cup's wall faces away from the light (top left), light below.
        QLinearGradient lip(c + QPointF(-LipRadius, -LipRadius) * 0.7,
                            c + QPointF(LipRadius, LipRadius) * 0.7);
        lip.setColorAt(0.0, Mix(Surface, Qt::black, 0.70));
        lip.setColorAt(0.55, Mix(Surface, Qt::black, 0.45));
        lip.setColorAt(1.0, Mix(Surface, Qt::white, 0.45));
        p.setBrush(lip);
        p.drawEllipse(c, LipRadius, LipRadius);
        p.setBrush(Qt::black);
        p.drawEllipse(c, GrooveRadius, GrooveRadius);
    }
    // The inside, pixel by pixel: its light at the pixel's centre, its edge smoothed into the
    // groove by the share of the pixel it covers.
    constexpr int sub = 4;
    const double s = scale;
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) {
            int inside = 0;
            for (int sy = 0; sy < sub; ++sy)
                for (int sx = 0; sx < sub; ++sx)
                    inside += std::hypot((x + (sx + 0.5) / sub) / s - c.x(),
                                         (y + (sy + 0.5) / sub) / s - c.y()) <= CupRadius
                                  ? 1
                                  : 0;
            if (inside == 0)
                continue;
            const double cover = static_cast<double>(inside) / (sub * sub);
            const double light = CupLight((x + 0.5) / s - c.x(), (y + 0.5) / s - c.y());
            // Shadow is cool: red and green fall further than blue.
            const double shade = 1.0 - light;
            if (cover < 1) {
                // One grey for the smoothed edge: channels cut differently would fringe it.
                const int grey = TopBits(cover * (255 - 52 * shade));
                tile.setPixel(x, y, qRgb(grey, grey, grey));
                continue;
            }
            // Never below 0xe0 where a marble's body lies: steps of 32 at most, which the
            // piece's dithering hides.
            const auto level = [](double v) { return std::max(TopBits(v), 0xe0); };
            tile.setPixel(
                x, y,
                qRgb(level(255 - 52 * shade), level(255 - 47 * shade), level(255 - 29 * shade)));
        }
    return tile;
}

// One layer of a marble: an ellipse filled with a radial gradient (or, with one stop, a flat
// colour). The painter and the icon's SVG draw the same layers.
struct TMarbleLayer {
    QPointF Centre;
    double RadiusX = 0, RadiusY = 0;
    QPointF GradientCentre;
    double GradientRadius = 0;
    std::vector<std::pair<double, QColor>> Stops;
};

// A glossy marble of `colour` centred at `c` with radius `r`, bottom layer first.
std::vector<TMarbleLayer> MarbleLayers(const QPointF& c, double r, const QColor& colour) {
    std::vector<TMarbleLayer> layers;
    // Body: lit from the top left.
    layers.push_back({c,
                      r,
                      r,
                      c + QPointF(-r * 0.30, -r * 0.35),
                      r * 1.45,
                      {{0.0, Mix(colour, Qt::white, 0.35)},
                       {0.30, colour},
                       {0.75, Mix(colour, Qt::black, 0.35)},
                       {1.0, Mix(colour, Qt::black, 0.60)}}});
    // Light passing through the glass gathers at the bottom right.
    layers.push_back({c,
                      r,
                      r,
                      c + QPointF(r * 0.38, r * 0.48),
                      r * 0.55,
                      {{0.0, WithAlpha(Mix(colour, Qt::white, 0.45), 0.70)},
                       {1.0, WithAlpha(Mix(colour, Qt::white, 0.45), 0.0)}}});
    // The reflection of a window, and a sharp glint inside it.
    const QPointF s = c + QPointF(-r * 0.34, -r * 0.42);
    layers.push_back({s,
                      r * 0.46,
                      r * 0.34,
                      s,
                      r * 0.42,
                      {{0.0, WithAlpha(Qt::white, 0.90)},
                       {0.45, WithAlpha(Qt::white, 0.45)},
                       {1.0, WithAlpha(Qt::white, 0.0)}}});
    layers.push_back({s + QPointF(-r * 0.02, -r * 0.03),
                      r * 0.13,
                      r * 0.10,
                      {},
                      0,
                      {{0.0, WithAlpha(Qt::white, 0.95)}}});
    return layers;
}

void DrawMarble(QPainter& p, const QPointF& c, double r, const QColor& colour) {
    p.setPen(Qt::NoPen);
    for (const TMarbleLayer& layer : MarbleLayers(c, r, colour)) {
        if (layer.Stops.size() == 1) {
            p.setBrush(layer.Stops.front().second);
        } else {
            QRadialGradient gradient(layer.GradientCentre, layer.GradientRadius);
            for (const auto& [at, stopColour] : layer.Stops)
                gradient.setColorAt(at, stopColour);
            p.setBrush(gradient);
        }
        p.drawEllipse(layer.Centre, layer.RadiusX, layer.RadiusY);
    }
}

// The mark that tells a seat's marble from one of a like colour: for RingedSeat a pale ring
// halfway out, clear of the centre pixel that carries the seat's colour.
void DrawSeatMark(QPainter& p, const QPointF& c, double r, int seat, const QColor& colour) {
    if (seat != orv::art::RingedSeat)
        return;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Mix(colour, Qt::white, 0.8), r * 0.13));
    p.drawEllipse(c, r * 0.5, r * 0.5);
    p.restore();
}

// The values of one channel that can survive an AND with `under`: the subsets of its bits.
std::vector<int> SubsetsOf(int under) {
    std::vector<int> values;
    for (int v = under;; v = (v - 1) & under) {
        values.push_back(v);
        if (v == 0)
            break;
    }
    return values;
}

// The piece is ANDed onto a hole, and every hole looks the same (`tile`). So the picture is
// worked out backwards: paint the marble over the hole as it should look, then pick for each
// pixel a value whose AND with the hole comes near that; where the marble leaves the hole as it
// is, the picture is white. Where the hole's shading leaves a channel only coarse steps, the
// error is spread to the neighbours (Floyd-Steinberg), and of the nearest value below and
// above in each channel the combination that looks nearest (CIEDE2000) is taken, so the
// marble shows neither bands nor stray hues.
QImage PiecePicture(int seat, const QImage& tile, int scale) {
    const QColor colour = SeatColour(seat);
    QImage wanted = tile.copy();
    {
        QPainter p(&wanted);
        SmoothScaled(p, scale);
        DrawMarble(p, QPointF(TileHalf + 0.5, TileHalf + 0.5), MarbleRadius, colour);
        DrawSeatMark(p, QPointF(TileHalf + 0.5, TileHalf + 0.5), MarbleRadius, seat, colour);
    }
    const int side = Tile * scale;
    QImage image = NewImage(side, side, Qt::white);
    using Rgb3 = std::array<double, 3>;
    std::vector<Rgb3> error(static_cast<std::size_t>(side * side), Rgb3{});
    const auto at = [side](int x, int y) { return static_cast<std::size_t>(y * side + x); };
    const auto pack = [](const std::array<int, 3>& c) {
        return static_cast<uint32_t>(c[0] << 16 | c[1] << 8 | c[2]);
    };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb w = wanted.pixel(x, y);
            const QRgb t = tile.pixel(x, y);
            if (w == t)
                continue;
            const std::array<int, 3> wc = {qRed(w), qGreen(w), qBlue(w)};
            const std::array<int, 3> tc = {qRed(t), qGreen(t), qBlue(t)};
            // The cup's smoothed edge has too few bits to carry a spread error; it keeps its own.
            const bool inside = std::min({tc[0], tc[1], tc[2]}) >= 0xe0;
            Rgb3 target{};
            std::array<std::array<int, 2>, 3> options{};
            for (std::size_t i = 0; i < 3; ++i) {
                target[i] = std::clamp(wc[i] + (inside ? error[at(x, y)][i] : 0.0), 0.0, 255.0);
                int below = 0;
                int above = -1;
                for (const int v : SubsetsOf(tc[i])) {
                    if (v <= target[i] && v > below)
                        below = v;
                    if (v >= target[i] && (above < 0 || v < above))
                        above = v;
                }
                options[i] = {below, above < 0 ? below : above};
            }
            const auto aim =
                orv::art::SimulateVision(pack({static_cast<int>(std::lround(target[0])),
                                               static_cast<int>(std::lround(target[1])),
                                               static_cast<int>(std::lround(target[2]))}),
                                         orv::art::TVision::Normal);
            std::array<int, 3> best{};
            double bestDistance = -1;
            for (int k = 0; k < 8; ++k) {
                const std::array<int, 3> c = {options[0][k & 1], options[1][(k >> 1) & 1],
                                              options[2][(k >> 2) & 1]};
                const double d = orv::art::ColourDifference(
                    aim, orv::art::SimulateVision(pack(c), orv::art::TVision::Normal));
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = c;
                }
            }
            image.setPixel(x, y, qRgb(best[0], best[1], best[2]));
            // Spread what is left over to the marble's pixels still to come.
            const std::array<std::pair<std::array<int, 2>, double>, 4> spread = {
                {{{1, 0}, 7.0 / 16}, {{-1, 1}, 3.0 / 16}, {{0, 1}, 5.0 / 16}, {{1, 1}, 1.0 / 16}}};
            for (const auto& [d, share] : spread) {
                const int nx = x + d[0];
                const int ny = y + d[1];
                if (!inside || nx < 0 || nx >= side || ny >= side)
                    continue;
                for (std::size_t i = 0; i < 3; ++i)
                    error[at(nx, ny)][i] += (target[i] - best[i]) * share;
            }
        }
    // The view reads the seat's colour from the centre pixel (at 2x, the four that stand for it).
    for (int y = TileHalf * scale; y < (TileHalf + 1) * scale; ++y)
        for (int x = TileHalf * scale; x < (TileHalf + 1) * scale; ++x)
            image.setPixel(x, y, colour.rgb());
    return image;
}

QImage SelectedPicture(int seat, const QImage& tile, int scale) {
    const QColor colour = SeatColour(seat);
    QImage image = tile.copy();
    QPainter p(&image);
    SmoothScaled(p, scale);
    p.setPen(Qt::NoPen);
    // The outermost pixels stay the board's, so no edge shows where the picture is copied.
    p.setClipRect(1, 1, Tile - 2, Tile - 2);
    const QPointF c(TileHalf + 0.5, TileHalf + 0.5);
    // A bright ring, white tinted by the seat's colour, round the picked-up marble: it reads
    // as "selected" for every colour vision. It stays inside the square.
    QRadialGradient ring(c, 15.4);
    ring.setColorAt(0.0, Mix(colour, Qt::white, 0.5));
    ring.setColorAt(0.78, Mix(colour, Qt::white, 0.55));
    ring.setColorAt(0.88, Mix(colour, Qt::white, 0.90));
    ring.setColorAt(1.0, Mix(colour, Qt::white, 0.70));
    p.setBrush(ring);
    p.drawEllipse(c, 15.4, 15.4);
    // The lifted marble's shadow falls down and to the right; the marble, a little smaller
    // and brighter, floats above it.
    QRadialGradient shadow(c + QPointF(1.4, 2.0), 12.6);
    shadow.setColorAt(0.0, WithAlpha(Qt::black, 0.70));
    shadow.setColorAt(0.8, WithAlpha(Qt::black, 0.45));
    shadow.setColorAt(1.0, WithAlpha(Qt::black, 0.0));
    p.setBrush(shadow);
    p.drawEllipse(c + QPointF(1.4, 2.0), 12.6, 12.6);
    DrawMarble(p, c + QPointF(-0.4, -0.8), 12.4, Mix(colour, Qt::white, 0.10));
    DrawSeatMark(p, c + QPointF(-0.4, -0.8), 12.4, seat, Mix(colour, Qt::white, 0.10));
    return image;
}

QImage MarkerPicture(int seat, int scale) {
    const QColor colour = SeatColour(seat);
    QImage image = NewImage(MarkerSize * scale, MarkerSize * scale, Qt::black);
    QPainter p(&image);
    SmoothScaled(p, scale);
    p.setPen(Qt::NoPen);
    const double h = MarkerSize / 2;
    const QPointF c(h + 0.5, h + 0.5);
    // A bright ring just outside the cup's lip, in a soft glow; the lip and the cup are left
    // as they are (black ORs nothing), so the colour is not muddied by the lip's shading.
    constexpr double ringInner = LipRadius + 0.4;
    constexpr double ringOuter = LipRadius + 3.2;
    constexpr double outer = 21.5;
    QRadialGradient glow(c, outer);
    glow.setColorAt(0.0, Qt::black);
    glow.setColorAt(ringOuter / outer, Mix(colour, Qt::black, 0.35));
    glow.setColorAt(1.0, Qt::black);
    p.setBrush(glow);
    p.drawEllipse(c, outer, outer);
    p.setBrush(colour);
    p.drawEllipse(c, ringOuter, ringOuter);
    p.setBrush(Qt::black);
    p.drawEllipse(c, ringInner, ringInner);
    return image;
}

// The hole a move left: a ring in the seat's colour round a light tint of it, in the cup.
QImage LastFromPicture(int seat, int scale) {
    const QColor colour = SeatColour(seat);
    QImage image = NewImage(Tile * scale, Tile * scale, Qt::white);
    QPainter p(&image);
    SmoothScaled(p, scale);
    const QPointF c(TileHalf + 0.5, TileHalf + 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Mix(colour, Qt::white, 0.72));
    p.drawEllipse(c, 9.0, 9.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 2.6));
    p.drawEllipse(c, 9.0, 9.0);
    return image;
}

// A hole that a jump chain landed on on its way: a dot in the seat's colour in the cup.
QImage LastViaPicture(int seat, int scale) {
    const QColor colour = SeatColour(seat);
    QImage image = NewImage(Tile * scale, Tile * scale, Qt::white);
    QPainter p(&image);
    SmoothScaled(p, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(TileHalf + 0.5, TileHalf + 0.5), 4.6, 4.6);
    return image;
}

// One dot of the trail between two holes of the way; it fits the narrowest gap between cups.
QImage TrailPicture(int seat, int scale) {
    const QColor colour = SeatColour(seat);
    QImage image = NewImage(7 * scale, 7 * scale, Qt::black);
    QPainter p(&image);
    SmoothScaled(p, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(Mix(colour, Qt::white, 0.25));
    p.drawEllipse(QPointF(3.5, 3.5), 2.4, 2.4);
    return image;
}

// Round the hole a move reached: six short arcs in the seat's colour just outside the lip,
// without the target marker's glow, so the two never look alike.
QImage LastToPicture(int seat, int scale) {
    const QColor colour = SeatColour(seat);
    QImage image = NewImage(MarkerSize * scale, MarkerSize * scale, Qt::black);
    QPainter p(&image);
    SmoothScaled(p, scale);
    const double h = MarkerSize / 2;
    const double r = LipRadius + 1.9;
    const QRectF box(h + 0.5 - r, h + 0.5 - r, 2 * r, 2 * r);
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 6; ++k) // Qt counts angles in 1/16 degree, counter-clockwise
        p.drawArc(box, (15 + 60 * k) * 16, 30 * 16);
    return image;
}

// The travelling marble's shape: black where it lies (the pixel's centre inside it).
constexpr int TravelSize = 35;
constexpr double TravelRadius = 14.6;

bool InTravellingMarble(int x, int y, int scale) {
    const double c = TravelSize / 2.0;
    return std::hypot((x + 0.5) / scale - c, (y + 0.5) / scale - c) <= TravelRadius;
}

QImage TravellingMask(int scale) {
    QImage image = NewImage(TravelSize * scale, TravelSize * scale, Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (InTravellingMarble(x, y, scale))
                image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

// The marble as it flies, slightly brighter as a lifted one; its edge is smoothed into the
// board's surface colour, which lies under most of its way.
QImage TravellingPicture(int seat, int scale) {
    const QColor colour = SeatColour(seat);
    QImage image = NewImage(TravelSize * scale, TravelSize * scale, Surface);
    {
        QPainter p(&image);
        SmoothScaled(p, scale);
        DrawMarble(p, QPointF(TravelSize / 2.0, TravelSize / 2.0), TravelRadius,
                   Mix(colour, Qt::white, 0.10));
        DrawSeatMark(p, QPointF(TravelSize / 2.0, TravelSize / 2.0), TravelRadius, seat,
                     Mix(colour, Qt::white, 0.10));
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!InTravellingMarble(x, y, scale))
                image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

QImage BoardPicture(const QImage& tile, int scale) {
    QImage board = NewImage(BoardWidth * scale, BoardHeight * scale, Qt::black);
    const QPainterPath star = StarPath(StarMargin, FrameInset);
    const QPainterPath inner = StarPath(StarMargin - RimWidth, FrameInset + RimWidth);
    {
        QPainter p(&board);
        SmoothScaled(p, scale);
        // 1. The table: dark, lighter towards the middle.
        QRadialGradient table(QPointF(CentreX, CentreY - 40), 420);
        table.setColorAt(0.0, QColor(0x2a, 0x33, 0x3f));
        table.setColorAt(1.0, QColor(0x0b, 0x0e, 0x13));
        p.fillRect(QRect(0, 0, BoardWidth, BoardHeight), table);
    }
    AddGrain(board, QPainterPath(), 3);
    {
        // A thin bevelled frame round the table.
        QPainter p(&board);
        UseScale(p, scale);
        p.setPen(QColor(0x44, 0x4f, 0x5c));
        p.drawRect(0, 0, BoardWidth - 1, BoardHeight - 1);
        p.setPen(QColor(0x05, 0x06, 0x08));
        p.drawRect(1, 1, BoardWidth - 3, BoardHeight - 3);
    }
    // 2. Each point glows on the table in its seat's colour, and the star casts a shadow.
    for (int seat = 1; seat <= 6; ++seat)
        ApplyGlow(board,
                  BlurredMask(star.subtracted(inner).intersected(SeatWedge(seat)), 4, 3, scale),
                  SeatColour(seat), 0.55);
    ApplyShadow(board, BlurredMask(star.translated(3, 6), 5, 3, scale), 0.55);
    {
        QPainter p(&board);
        SmoothScaled(p, scale);
        // 3. The rim of every point in its seat's colour, lit from the top left.
        for (int seat = 1; seat <= 6; ++seat) {
            const QColor colour = SeatColour(seat);
            p.fillPath(star.subtracted(inner).intersected(SeatWedge(seat)), colour);
        }
        QLinearGradient light(QPointF(0, 0), QPointF(BoardWidth, BoardHeight));
        light.setColorAt(0.0, WithAlpha(Qt::white, 0.30));
        light.setColorAt(0.5, WithAlpha(Qt::white, 0.0));
        light.setColorAt(1.0, WithAlpha(Qt::black, 0.35));
        p.fillPath(star.subtracted(inner), light);
        // A highlight along the outer edge where it faces the light, a shade where it does not.
        QLinearGradient edge(QPointF(0, 0), QPointF(BoardWidth, BoardHeight));
        edge.setColorAt(0.0, WithAlpha(Qt::white, 0.65));
        edge.setColorAt(0.5, WithAlpha(Qt::white, 0.15));
        edge.setColorAt(1.0, WithAlpha(Qt::black, 0.40));
        p.setPen(QPen(QBrush(edge), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(StarPath(StarMargin - 0.6, FrameInset + 0.6));
        // A fine dark line where the rim meets the surface gives it an edge.
        p.setPen(QPen(WithAlpha(Qt::black, 0.45), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(inner);
        p.setPen(Qt::NoPen);
        // 4. The playing surface: one flat colour.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillPath(inner, Surface);
        // 5. The holes, each the same stamp, pixel for pixel at either scale.
        p.resetTransform();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QPoint& hole : Holes()) {
            const QPoint px = HolePixel(hole);
            p.drawImage((px.x() - TileHalf) * scale, (px.y() - TileHalf) * scale, tile);
        }
    }
    return board;
}

bool Save(const QImage& image, const QString& dir, const QString& name) {
    const QString path = dir + "/" + name;
    if (!image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
        std::fprintf(stderr, "orvanta-art: cannot write %s\n", path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

// ---- The program's icon -------------------------------------------------------------------

// The icon on a square of IconUnits: the board's star with its points in the seats' colours,
// and a marble of every seat in its point. Drawn as a PNG at each size and written as an SVG
// from the same shapes.
constexpr double IconUnits = 512;
constexpr double IconRim = 24;    // board pixels: wider than the board's, to read when small
constexpr double IconMarble = 46; // board pixels
constexpr double IconHole = 8;    // board pixels
// How far out from the board's centre a marble sits, against the middle of its point's holes:
// the point's outline stands beyond its holes.
constexpr double IconMarbleOut = 1.13;
constexpr std::array<int, 9> IconSizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};

const QColor IconHoleColour = Mix(Surface, Qt::black, 0.55);

struct TIcon {
    std::array<QPainterPath, 7> Rims; // seats 1..6
    QPainterPath Inside;
    QPainterPath Holes;
    std::vector<std::vector<TMarbleLayer>> Marbles;
};

TIcon MakeIcon() {
    QPainterPath star;
    star.addPolygon(Triangle(true, StarMargin));
    star.closeSubpath();
    star = star.united([] {
        QPainterPath down;
        down.addPolygon(Triangle(false, StarMargin));
        down.closeSubpath();
        return down;
    }());
    QPainterPath inside;
    inside.addPolygon(Triangle(true, StarMargin - IconRim));
    inside.closeSubpath();
    {
        QPainterPath down;
        down.addPolygon(Triangle(false, StarMargin - IconRim));
        down.closeSubpath();
        inside = inside.united(down);
    }
    // Board pixels to icon units: the star fills the square with a small margin.
    const QRectF box = star.boundingRect();
    const double k = (IconUnits - 16) / std::max(box.width(), box.height());
    QTransform t;
    t.translate(IconUnits / 2, IconUnits / 2);
    t.scale(k, k);
    t.translate(-box.center().x(), -box.center().y());
    TIcon icon;
    for (int seat = 1; seat <= 6; ++seat)
        icon.Rims[static_cast<std::size_t>(seat)] =
            t.map(star.subtracted(inside).intersected(SeatWedge(seat)).simplified());
    icon.Inside = t.map(inside.simplified());
    QPainterPath holes;
    for (const QPoint& hole : Holes())
        holes.addEllipse(HolePixel(hole), IconHole, IconHole);
    icon.Holes = t.map(holes);
    for (int seat = 1; seat <= 6; ++seat) {
        QPointF sum;
        int count = 0;
        for (const QPoint& hole : Holes())
            if (orv::InHomeOf(seat, hole.x(), hole.y())) {
                sum += HolePixel(hole);
                ++count;
            }
        const QPointF centre(CentreX, CentreY);
        const QPointF at = centre + (sum / count - centre) * IconMarbleOut;
        icon.Marbles.push_back(MarbleLayers(t.map(at), IconMarble * k, SeatColour(seat)));
    }
    return icon;
}

QImage IconPicture(const TIcon& icon, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / IconUnits, size / IconUnits);
    p.setPen(Qt::NoPen);
    for (int seat = 1; seat <= 6; ++seat)
        p.fillPath(icon.Rims[static_cast<std::size_t>(seat)], SeatColour(seat));
    p.fillPath(icon.Inside, Surface);
    p.fillPath(icon.Holes, IconHoleColour);
    for (const std::vector<TMarbleLayer>& marble : icon.Marbles) {
        for (const TMarbleLayer& layer : marble) {
            if (layer.Stops.size() == 1) {
                p.setBrush(layer.Stops.front().second);
            } else {
                QRadialGradient gradient(layer.GradientCentre, layer.GradientRadius);
                for (const auto& [at, colour] : layer.Stops)
                    gradient.setColorAt(at, colour);
                p.setBrush(gradient);
            }
            p.drawEllipse(layer.Centre, layer.RadiusX, layer.RadiusY);
        }
    }
    return image;
}

QString SvgNumber(double v) {
    return QString::number(v, 'f', 2);
}

QString SvgPath(const QPainterPath& path) {
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString xy = SvgNumber(e.x) + " " + SvgNumber(e.y);
        if (e.isMoveTo())
            d += (d.isEmpty() ? "M" : " Z M") + xy;
        else if (e.isLineTo())
            d += " L" + xy;
        else if (e.isCurveTo()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += " C" + xy + " " + SvgNumber(c2.x) + " " + SvgNumber(c2.y) + " " +
                 SvgNumber(end.x) + " " + SvgNumber(end.y);
            i += 2;
        }
    }
    return d + " Z";
}

QString SvgColour(const QColor& c) {
    return c.name(QColor::HexRgb);
}

QString IconSvg(const TIcon& icon) {
    QString defs;
    QString body;
    for (int seat = 1; seat <= 6; ++seat)
        body += QString("  <path fill=\"%1\" d=\"%2\"/>\n")
                    .arg(SvgColour(SeatColour(seat)),
                         SvgPath(icon.Rims[static_cast<std::size_t>(seat)]));
    body +=
        QString("  <path fill=\"%1\" d=\"%2\"/>\n").arg(SvgColour(Surface), SvgPath(icon.Inside));
    int id = 0;
    for (const std::vector<TMarbleLayer>& marble : icon.Marbles)
        for (const TMarbleLayer& layer : marble) {
            QString fill;
            if (layer.Stops.size() == 1) {
                const QColor& c = layer.Stops.front().second;
                fill = QString("fill=\"%1\" fill-opacity=\"%2\"")
                           .arg(SvgColour(c), SvgNumber(c.alphaF()));
            } else {
                const QString name = QString("g%1").arg(++id);
                defs +=
                    QString("    <radialGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" "
                            "cx=\"%2\" cy=\"%3\" r=\"%4\">\n")
                        .arg(name, SvgNumber(layer.GradientCentre.x()),
                             SvgNumber(layer.GradientCentre.y()), SvgNumber(layer.GradientRadius));
                for (const auto& [at, c] : layer.Stops)
                    defs += QString("      <stop offset=\"%1\" stop-color=\"%2\" "
                                    "stop-opacity=\"%3\"/>\n")
                                .arg(SvgNumber(at), SvgColour(c), SvgNumber(c.alphaF()));
                defs += "    </radialGradient>\n";
                fill = QString("fill=\"url(#%1)\"").arg(name);
            }
            body += QString("  <ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" %5/>\n")
                        .arg(SvgNumber(layer.Centre.x()), SvgNumber(layer.Centre.y()),
                             SvgNumber(layer.RadiusX), SvgNumber(layer.RadiusY), fill);
        }
    return QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                   "viewBox=\"0 0 %1 %1\">\n  <defs>\n%2  </defs>\n%3</svg>\n")
        .arg(SvgNumber(IconUnits).chopped(3), defs, body);
}

bool WriteIcons(const QString& dir, const QString& appId) {
    const TIcon icon = MakeIcon();
    bool ok = true;
    for (const int size : IconSizes) {
        const QString folder = QString("%1/%2x%2/apps").arg(dir).arg(size);
        const QString path = folder + "/" + appId + ".png";
        if (!QDir().mkpath(folder) || !IconPicture(icon, size).save(path, "PNG")) {
            std::fprintf(stderr, "orvanta-art: cannot write %s\n", path.toLocal8Bit().constData());
            ok = false;
        }
    }
    const QString folder = dir + "/scalable/apps";
    const QString path = folder + "/" + appId + ".svg";
    QFile file(path);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(IconSvg(icon).toUtf8()) < 0 || !file.flush()) {
        std::fprintf(stderr, "orvanta-art: cannot write %s\n", path.toLocal8Bit().constData());
        ok = false;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--icons")
        return WriteIcons(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvanta-art OUTDIR | orvanta-art --icons OUTDIR APPID\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "orvanta-art: cannot create %s\n", argv[1]);
        return 1;
    }
    // Every picture by its file name (without ".bmp"), drawn at the scale asked for.
    using TDraw = std::function<QImage(int scale, const QImage& tile)>;
    std::vector<std::pair<QString, TDraw>> pictures;
    for (int seat = 1; seat <= 6; ++seat) {
        const QString n = QString::number(seat);
        pictures.emplace_back("figurka" + n, [seat](int scale, const QImage& tile) {
            return PiecePicture(seat, tile, scale);
        });
        pictures.emplace_back("figurka" + n + "2", [seat](int scale, const QImage& tile) {
            return SelectedPicture(seat, tile, scale);
        });
        pictures.emplace_back(
            "high" + n, [seat](int scale, const QImage&) { return MarkerPicture(seat, scale); });
        pictures.emplace_back(
            "odkud" + n, [seat](int scale, const QImage&) { return LastFromPicture(seat, scale); });
        pictures.emplace_back(
            "pres" + n, [seat](int scale, const QImage&) { return LastViaPicture(seat, scale); });
        pictures.emplace_back(
            "stopa" + n, [seat](int scale, const QImage&) { return TrailPicture(seat, scale); });
        pictures.emplace_back(
            "kam" + n, [seat](int scale, const QImage&) { return LastToPicture(seat, scale); });
        pictures.emplace_back("letici" + n, [seat](int scale, const QImage&) {
            return TravellingPicture(seat, scale);
        });
    }
    pictures.emplace_back("maska", [](int scale, const QImage&) { return TravellingMask(scale); });
    pictures.emplace_back("plocha",
                          [](int scale, const QImage& tile) { return BoardPicture(tile, scale); });
    bool ok = true;
    for (const int scale : {1, 2}) {
        const QImage tile = HoleTile(scale);
        const QString suffix = scale == 1 ? QStringLiteral(".bmp") : QStringLiteral("@2x.bmp");
        for (const auto& [name, draw] : pictures)
            ok = Save(draw(scale, tile), dir, name + suffix) && ok;
    }
    return ok ? 0 : 1;
}
