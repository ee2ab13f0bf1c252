/*
 * Runs real transforms through a pair of FFTW plans bound to buffers the object owns: samples or
 * bins are copied in, the plan is executed, and the result is copied out rescaled. Both directions
 * share those buffers and write to them although they are const, so calls on one object must not
 * overlap.
 */
#include "CorvaneEcho/EchoFFT.hpp"

#include <fftw3.h>

#include <bit>
#include <cassert>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

#include "Foundation/FftwPlannerLock.hpp"

namespace corvane::echo {

struct EchoFFT::Plans {
    float* samples = nullptr;
    fftwf_complex* values = nullptr;
    fftwf_plan r2c = nullptr;
    fftwf_plan c2r = nullptr;
};

namespace {

// Called from the first member initialiser, so a bad size throws before anything is allocated.
int checkedSize(int size) {
    if (size < 4 || !std::has_single_bit(unsigned(size)))
        throw std::invalid_argument("EchoFFT: size must be a power of two of at least 4");
    return size;
}

}  // namespace

EchoFFT::EchoFFT(int size)
    : size(checkedSize(size)), bins(size / 2), log2Size(unsigned(std::countr_zero(unsigned(size)))), plans_(new Plans) {
    // FFTW's planner keeps global state, so making and destroying plans needs the lock; executing
    // them does not.
    std::lock_guard planning(fftwPlannerLock());
    plans_->samples = static_cast<float*>(fftwf_malloc(sizeof(float) * std::size_t(size)));
    plans_->values = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * std::size_t(bins + 1)));
    if (plans_->samples && plans_->values) {
        plans_->r2c = fftwf_plan_dft_r2c_1d(size, plans_->samples, plans_->values, FFTW_ESTIMATE);
        plans_->c2r = fftwf_plan_dft_c2r_1d(size, plans_->values, plans_->samples, FFTW_ESTIMATE);
    }
    // The destructor does not run when a constructor throws, so whatever was obtained is released
    // here.
    if (!plans_->r2c || !plans_->c2r) {
        if (plans_->r2c) fftwf_destroy_plan(plans_->r2c);
        if (plans_->c2r) fftwf_destroy_plan(plans_->c2r);
        fftwf_free(plans_->samples);
        fftwf_free(plans_->values);
        delete plans_;
        throw std::bad_alloc();
    }
}

EchoFFT::~EchoFFT() {
    std::lock_guard planning(fftwPlannerLock());
    fftwf_destroy_plan(plans_->r2c);
    fftwf_destroy_plan(plans_->c2r);
    fftwf_free(plans_->samples);
    fftwf_free(plans_->values);
    delete plans_;
}

void EchoFFT::forward(const float* x, FrequencyBins& into, bool keepTop) const {
    assert(into.bins == bins);
    // The plan is tied to its own aligned buffer, so x may have any alignment.
    std::memcpy(plans_->samples, x, sizeof(float) * std::size_t(size));
    fftwf_execute(plans_->r2c);
    const fftwf_complex* v = plans_->values;
    float* re = into.real.data();
    float* im = into.imag.data();
    re[0] = 2.0f * v[0][0];
    // For real input the lowest and top bins have no imaginary part, which frees this slot for the
    // top bin's real value.
    im[0] = keepTop ? 2.0f * v[bins][0] : 0.0f;
    for (int k = 1; k < bins; ++k) {
        re[k] = 2.0f * v[k][0];
        im[k] = 2.0f * v[k][1];
    }
}

void EchoFFT::inverse(const FrequencyBins& s, float* out) const {
    assert(s.bins == bins);
    fftwf_complex* v = plans_->values;
    const float* re = s.real.data();
    const float* im = s.imag.data();
    // The packed values are twice the transform's; c2r sums the full symmetric set of bins unscaled.
    v[0][0] = 0.5f * re[0];
    v[0][1] = 0.0f;
    v[bins][0] = 0.5f * im[0];
    v[bins][1] = 0.0f;
    for (int k = 1; k < bins; ++k) {
        v[k][0] = 0.5f * re[k];
        v[k][1] = 0.5f * im[k];
    }
    // This transform may overwrite its input, which is why it works on the copy in values and not
    // on s.
    fftwf_execute(plans_->c2r);
    // With size 4 and all samples 1, forward stores re[0] = 8; halved to 4, it comes back as 4 per
    // sample, and a quarter of that is 1.
    const float scale = 1.0f / float(size);
    for (int n = 0; n < size; ++n) out[n] = plans_->samples[n] * scale;
}

}  // namespace corvane::echo
