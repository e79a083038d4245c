#pragma once

// Look-ahead limiter of the master chain tail. Passes the signal through for now.
template <typename SampleType>
class TransparentLimiter
{
};
