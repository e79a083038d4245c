#pragma once

// The voices' LFO and the display LFO.
class LFO
{
public:
    explicit LFO (double sampleRate = 44100.0) : rate (sampleRate) {}

private:
    double rate;
};
