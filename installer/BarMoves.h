#pragma once
// Which positions of a progress bar are worth sending to it. The control
// redraws itself at once for every new position (Wine's does, for each one,
// and under an emulator that took longer than writing a small file), yet it
// shows only whole pixels. A position is sent only when it fills another step
// of the bar than the last one sent: a step is a pixel, or a hundredth of the
// bar where it is wider than a hundred pixels.
class BarMoves {
public:
    BarMoves() : m_range(0), m_steps(0), m_shownStep(0) {}

    static const int kMostSteps = 100;

    // The bar spans positions 0 to range over pixels (its width) and stands
    // at 0. A bar of no known width is sent every position.
    void Start(int range, int pixels);
    // Whether the bar at position shows otherwise than at the last position
    // for which this said so (or at 0).
    bool Shows(int position);

private:
    int StepOf(int position) const;

    int m_range;
    int m_steps;
    int m_shownStep;
};
