#include "ui/frames/palette_scaling.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace yomiban {

namespace {

// How the cells of a source line of `source` cells fall on a target line of
// `target` cells (target ≤ source), in units of which a source cell is
// `target` wide and a target cell `source` wide, so that every overlap is a
// whole number: each source cell lies in its target cell `cell`, with
// `first` units of it there and `second` in the next one, as shares of the
// target cell.
struct Split
{
    std::vector<int> cell;
    std::vector<float> first;
    std::vector<float> second;
};

Split splitOf(int source, int target)
{
    Split split;
    for (int s = 0; s < source; ++s) {
        const std::int64_t from = std::int64_t{s} * target;
        const auto cell = static_cast<int>(from / source);
        const std::int64_t cellEnd = std::int64_t{cell + 1} * source;
        const std::int64_t first = std::min<std::int64_t>(target, cellEnd - from);
        split.cell.push_back(cell);
        split.first.push_back(static_cast<float>(first) / static_cast<float>(source));
        split.second.push_back(static_cast<float>(target - first) / static_cast<float>(source));
    }
    return split;
}

// Red, green, blue and a spare lane, so that the compiler sums a pixel's
// channels in one vector operation; single precision is exact to far better
// than a step of 255 for these sums.
using Channels = std::array<float, 4>;

void addWeighted(Channels& sum, float weight, const Channels& value)
{
    for (std::size_t c = 0; c < 4; ++c)
        sum[c] += weight * value[c];
}

} // namespace

bool canShrinkFromPalette(const QImage& picture, QSize size)
{
    return picture.format() == QImage::Format_Indexed8 && !size.isEmpty() &&
           size.width() <= picture.width() && size.height() <= picture.height();
}

QImage shrinkFromPalette(const QImage& picture, QSize size)
{
    const int sourceWidth = picture.width();
    const int sourceHeight = picture.height();
    const int width = size.width();
    const int height = size.height();
    QImage shrunk(size, QImage::Format_RGB32);
    if (shrunk.isNull() || picture.isNull())
        return shrunk;

    // The palette, padded with black for indices past its end.
    std::array<Channels, 256> colours{};
    const QList<QRgb> table = picture.colorTable();
    for (qsizetype i = 0; i < table.size() && i < 256; ++i) {
        const QRgb colour = table[i];
        colours[static_cast<std::size_t>(i)] = {static_cast<float>(qRed(colour)),
                                                static_cast<float>(qGreen(colour)),
                                                static_cast<float>(qBlue(colour)), 0};
    }

    const Split across = splitOf(sourceWidth, width);
    const Split down = splitOf(sourceHeight, height);
    // One source row averaged across into target cells, and the two target
    // rows it adds to; one spare cell each for the overlaps past the last.
    const auto cells = static_cast<std::size_t>(width) + 1;
    std::vector<Channels> rowSums(cells);
    std::vector<Channels> current(cells);
    std::vector<Channels> next(cells);
    int row = 0;
    const auto writeRow = [&] {
        auto* out = reinterpret_cast<QRgb*>(shrunk.scanLine(row));
        for (int x = 0; x < width; ++x) {
            const Channels& sum = current[static_cast<std::size_t>(x)];
            // Rounded half up: the sums are never negative.
            const auto channel = [&](std::size_t c) {
                return std::clamp(static_cast<int>(sum[c] * 2 + 1) / 2, 0, 255);
            };
            out[x] = qRgb(channel(0), channel(1), channel(2));
        }
    };

    for (int y = 0; y < sourceHeight; ++y) {
        const auto sourceRow = static_cast<std::size_t>(y);
        if (down.cell[sourceRow] > row) {
            writeRow();
            ++row;
            current.swap(next);
            std::fill(next.begin(), next.end(), Channels{});
        }
        // Source cells run through the target cells in order: sum each target
        // cell in registers and store it once, the overlap into the next cell
        // carried over.
        const uchar* indices = picture.constScanLine(y);
        Channels sum{};
        Channels carry{};
        int cell = 0;
        for (int x = 0; x < sourceWidth; ++x) {
            const auto s = static_cast<std::size_t>(x);
            if (across.cell[s] != cell) {
                rowSums[static_cast<std::size_t>(cell)] = sum;
                sum = carry;
                carry = Channels{};
                cell = across.cell[s];
            }
            const Channels& colour = colours[indices[x]];
            addWeighted(sum, across.first[s], colour);
            addWeighted(carry, across.second[s], colour);
        }
        rowSums[static_cast<std::size_t>(cell)] = sum;
        rowSums[static_cast<std::size_t>(cell) + 1] = carry;
        const float first = down.first[sourceRow];
        const float second = down.second[sourceRow];
        for (std::size_t x = 0; x < cells; ++x)
            addWeighted(current[x], first, rowSums[x]);
        // Most source rows lie within one target row.
        if (second > 0) {
            for (std::size_t x = 0; x < cells; ++x)
                addWeighted(next[x], second, rowSums[x]);
        }
    }
    writeRow();
    return shrunk;
}

} // namespace yomiban
