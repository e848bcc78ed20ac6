// One Galois field GF(2^m) and one Reed-Solomon encoder over it, shared by
// every two-dimensional symbology (QR Code, Data Matrix, MaxiCode). Pure
// logic: no Windows calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace tg {

// GF(2^m), m from 2 to 8, built from a primitive polynomial (with its x^m
// term). Each symbology's generator polynomial has the roots
// alpha^base .. alpha^(base + n - 1).
class GaloisField {
public:
    GaloisField(int size, int primitive, int generatorBase);

    // ISO/IEC 18004 (QR Code): GF(256), x^8 + x^4 + x^3 + x^2 + 1, roots from alpha^0.
    static const GaloisField& QrCode();
    // ISO/IEC 16022 (Data Matrix ECC 200): GF(256), x^8 + x^5 + x^3 + x^2 + 1, roots from alpha^1.
    static const GaloisField& DataMatrix();
    // ISO/IEC 16023 (MaxiCode): GF(64), x^6 + x + 1, roots from alpha^1.
    static const GaloisField& MaxiCode();

    int Size() const { return size_; }
    int GeneratorBase() const { return base_; }
    // alpha^power for any power >= 0.
    int Exp(int power) const { return exp_[static_cast<size_t>(power % (size_ - 1))]; }
    // The logarithm of a nonzero element.
    int Log(int a) const { return log_[static_cast<size_t>(a)]; }
    // alpha^(logA + logB) for two logarithms, without reducing the sum.
    int ExpOfLogs(int logA, int logB) const { return exp_[static_cast<size_t>(logA + logB)]; }
    int Multiply(int a, int b) const { return a == 0 || b == 0 ? 0 : ExpOfLogs(Log(a), Log(b)); }

private:
    int size_, base_;
    std::vector<std::uint8_t> exp_;  // two periods, so that a sum of two logarithms needs no reduction
    std::vector<int> log_;
};

// Systematic Reed-Solomon check codewords: the remainder of data(x) * x^n
// divided by the field's generator polynomial of degree n, highest power
// first. Generators are made once per degree and kept.
class ReedSolomonEncoder {
public:
    explicit ReedSolomonEncoder(const GaloisField& field) : field_(field) {}
    ReedSolomonEncoder(const ReedSolomonEncoder&) = delete;
    ReedSolomonEncoder& operator=(const ReedSolomonEncoder&) = delete;

    // The encoder of each symbology's field, shared by the process.
    static const ReedSolomonEncoder& QrCode();
    static const ReedSolomonEncoder& DataMatrix();
    static const ReedSolomonEncoder& MaxiCode();

    const GaloisField& Field() const { return field_; }
    // n check codewords (empty for n <= 0) of count data codewords.
    void Encode(const std::uint8_t* data, size_t count, int n, std::uint8_t* checks) const;
    std::vector<std::uint8_t> Checks(const std::vector<std::uint8_t>& data, int n) const;
    // The generator of degree n, coefficients highest power first (n + 1 of them).
    std::vector<std::uint8_t> Generator(int n) const;

private:
    // Logarithms of the generator's coefficients after the leading 1
    // (-1 for a zero coefficient); kept for the life of the encoder.
    const std::vector<int>& GeneratorLogs(int n) const;

    const GaloisField& field_;
    mutable std::mutex lock_;
    mutable std::map<int, std::vector<int>> generators_;  // by degree
};

}  // namespace tg
