#pragma once
// What a listener would notice in a stretch of sound, measured: loudness, the spectral centroid
// (brightness), the strongest frequency in a band and the pitch (none for noise).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace hf::test {

// In-place radix-2 FFT; the size must be a power of two.
inline void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2 * std::numbers::pi / double(len);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

// Magnitudes of the Hann-windowed samples from `first`, `size` of them (a power of two), zero
// past the end.
inline std::vector<double> spectrum(const std::vector<float>& x, std::size_t first, std::size_t size) {
  std::vector<std::complex<double>> a(size);
  for (std::size_t i = 0; i < size; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(size - 1));
    a[i] = first + i < x.size() ? w * x[first + i] : 0.0;
  }
  fft(a);
  std::vector<double> m(size / 2);
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = std::abs(a[i]);
  return m;
}

inline double rms(const std::vector<float>& x) {
  double s = 0;
  for (float v : x) s += double(v) * v;
  return x.empty() ? 0 : std::sqrt(s / double(x.size()));
}

// Power-weighted mean frequency, Hz, over frames of 2048 samples, louder frames counting more.
inline double spectralCentroid(const std::vector<float>& x, int rate) {
  constexpr std::size_t n = 2048;
  double num = 0, den = 0;
  for (std::size_t at = 0; at < x.size(); at += n / 2) {
    const auto m = spectrum(x, at, n);
    for (std::size_t k = 1; k < m.size(); ++k) {
      const double p = m[k] * m[k];
      num += p * double(k) * rate / double(n);
      den += p;
    }
  }
  return den > 0 ? num / den : 0;
}

// The strongest frequency between lo and hi Hz in the whole stretch (to a fraction of a hertz).
inline double peakFrequency(const std::vector<float>& x, int rate, double lo, double hi) {
  std::size_t n = 1;
  while (n < std::max<std::size_t>(x.size(), 1 << 16)) n <<= 1;
  const auto m = spectrum(x, 0, n);
  const double binHz = double(rate) / double(n);
  std::size_t best = 0;
  for (std::size_t k = std::size_t(lo / binHz) + 1; k < m.size() - 1 && double(k) * binHz <= hi; ++k)
    if (!best || m[k] > m[best]) best = k;
  if (!best) return 0;
  // Parabolic interpolation between the neighbouring bins.
  const double a = m[best - 1], b = m[best], c = m[best + 1];
  const double d = a - 2 * b + c;
  return (double(best) + (d != 0 ? 0.5 * (a - c) / d : 0.0)) * binHz;
}

// The fundamental, Hz, from the normalised autocorrelation of the loudest 0.1 s; 0 when nothing
// repeats clearly enough to be a pitch (noise, a click).
inline double pitch(const std::vector<float>& x, int rate) {
  const std::size_t win = std::size_t(rate) / 10;
  if (x.size() < 2 * win) return 0;
  // The loudest window.
  std::size_t at = 0;
  double loudest = -1;
  for (std::size_t s = 0; s + 2 * win <= x.size(); s += win / 2) {
    double e = 0;
    for (std::size_t i = s; i < s + win; ++i) e += double(x[i]) * x[i];
    if (e > loudest) {
      loudest = e;
      at = s;
    }
  }
  const std::size_t minLag = std::size_t(rate) / 2000, maxLag = std::size_t(rate) / 40;
  std::vector<double> r(maxLag + 1, 0);
  for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t i = at; i < at + win; ++i) {
      xy += double(x[i]) * x[i + lag];
      xx += double(x[i]) * x[i];
      yy += double(x[i + lag]) * x[i + lag];
    }
    r[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
  }
  const double top = *std::max_element(r.begin(), r.end());
  if (top < 0.6) return 0;
  // The first lag that comes close to the best: the period, not a multiple of it.
  for (std::size_t lag = minLag + 1; lag < maxLag; ++lag)
    if (r[lag] >= 0.9 * top && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) return double(rate) / double(lag);
  return 0;
}

}  // namespace hf::test
