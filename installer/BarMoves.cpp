/*
 * Start sets the scale; Shows compares each position's step with the last one let through.
 */
#include "BarMoves.h"

void BarMoves::Start(int range, int pixels) {
    m_range = range;
    m_steps = pixels < kMostSteps ? pixels : kMostSteps;
    m_shownStep = 0;
}

int BarMoves::StepOf(int position) const {
    // Widened before multiplying, which could overflow an int.
    return static_cast<int>(static_cast<long long>(position) * m_steps / m_range);
}

bool BarMoves::Shows(int position) {
    // Also keeps StepOf from dividing by zero.
    if (m_range <= 0 || m_steps <= 0) return true;
    int step = StepOf(position);
    if (step == m_shownStep) return false;
    m_shownStep = step;
    return true;
}
