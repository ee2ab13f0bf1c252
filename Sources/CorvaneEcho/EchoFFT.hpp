#pragma once

#include "CorvaneEcho/FrequencyBins.hpp"

namespace corvane::echo {

// A real transform of one size on FFTW, in the packed layout of `FrequencyBins` and scaled so that
// `inverse` after `forward` returns the input. The plans are made with the object, under the
// program's planner lock, so that no transform is planned while audio is being processed.
class EchoFFT {
public:
    // size: a power of two of at least 4.
    explicit EchoFFT(int size);
    ~EchoFFT();
    EchoFFT(const EchoFFT&) = delete;
    EchoFFT& operator=(const EchoFFT&) = delete;

    const int size;
    const int bins;
    const unsigned log2Size;

    // The packed frequency bins of the `size` samples x; without keepTop the top value (imag[0]) is 0.
    void forward(const float* x, FrequencyBins& into, bool keepTop) const;
    // out[n] = (1/N)·Σ over the full conjugate-symmetric set of bins of (S[k]/2)·e^(+2πikn/N).
    // The bins are left unchanged; the transform works in the object's own buffers.
    void inverse(const FrequencyBins& s, float* out) const;

private:
    struct Plans;
    Plans* plans_;
};

}  // namespace corvane::echo
