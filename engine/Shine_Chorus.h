#pragma once

// Chorus, delay and shimmer of the master chain (FX3). Passes the signal through for now.
class Shine_Chorus
{
public:
    explicit Shine_Chorus (double sampleRate = 44100.0) : rate (sampleRate) {}

private:
    double rate;
};
