#include "BarMoves.h"

void BarMoves::Start(int range, int pixels) {
    m_range = range;
    m_pixels = pixels;
    m_shownPixel = 0;
}

int BarMoves::PixelOf(int position) const {
    return static_cast<int>(static_cast<long long>(position) * m_pixels / m_range);
}

bool BarMoves::Shows(int position) {
    if (m_range <= 0 || m_pixels <= 0) return true;
    int pixel = PixelOf(position);
    if (pixel == m_shownPixel) return false;
    m_shownPixel = pixel;
    return true;
}
