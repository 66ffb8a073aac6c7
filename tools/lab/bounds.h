// Figures of coding theory for BPSK over AWGN (0 sent as +1, amplitude 1,
// noise sigma^2 = 1 / (2 R Eb/N0)): bounds on a code's word and bit
// error rates under maximum-likelihood decoding, the union bound above and
// de Caen's lower bound below (D. de Caen, "A lower bound on the
// probability of a union", Discrete Mathematics 169, 1997); Shannon's
// sphere-packing bound, below the word error rate of every code of n bits
// and M words whatever its decoder (C. E. Shannon, "Probability of error
// for optimal codes in a Gaussian channel", Bell System Technical Journal
// 38, 1959); and the Shannon limit of the binary-input AWGN channel at a
// rate, with soft decisions and with hard ones (then a binary symmetric
// channel, whose own limit in p comes with it). Everything is computed in logarithms, so that rates far in the
// tail keep their digits down to about 1e-300. Leaves out: the normal
// approximation of Polyanskiy, Poor and Verdu (2010), which is not a bound
// (at n = 16 it falls below the sphere-packing bound).
#pragma once
#include <stdint.h>

#include <vector>

#include "code_tables.h"
#include "linear_code.h"

namespace lab {

// log(e^a + e^b), for a or b perhaps -infinity.
double log_sum(double a, double b);

// log P(X > a, Y > b) for standard normal X and Y of correlation rho,
// 0 <= rho < 1.
double log_bivariate_normal_upper(double a, double b, double rho);

// Codeword c of weight w beats the codeword sent (the zero word, by the
// code's symmetry) when the noise along its support passes the boundary:
// P(A_c) = Q(sqrt(w) / sigma). Two such events are correlated by the
// overlap of their supports, o / sqrt(w w'). For any code of linear_code.h
// at its rate R = k/n, from its 2^k - 1 nonzero codewords and their pairs.
struct ShannonLimits;
class LinearCodeBounds {
public:
    explicit LinearCodeBounds(const codes::LinearCodeTables& tables);
    // P(error) <= sum over c of P(A_c) = sum_w A_w Q(sqrt(2 w R Eb/N0)).
    double union_word(double ebn0_db) const;
    // P(bit) <= sum over c of (message weight of c / k) P(A_c).
    double union_bit(double ebn0_db) const;
    // P(error) = P(union of A_c) >= sum_c P(A_c)^2 / sum_c' P(A_c and A_c').
    double de_caen_word(double ebn0_db) const;
    // Shannon's sphere-packing bound for n bits and 2^k words at rate k/n.
    double sphere_packing(double ebn0_db) const;
    ShannonLimits limits() const;

private:
    struct Neighbour {  // codewords c' of one weight and overlap with c
        unsigned weight, overlap, count;
    };
    struct Codeword {
        unsigned weight, data_weight;
        std::vector<Neighbour> neighbours;  // every c', c itself included
    };
    unsigned length_, dimension_;
    double rate_;
    std::vector<Codeword> codewords_;  // the nonzero ones, by message
};

// Shannon's lower bound on the word error rate of any code of `length`
// bits and `codewords` words sent at `rate` over BPSK and AWGN: the
// probability that the noise takes the received point out of the cone of
// half-angle theta around the word sent, the cone whose solid angle is
// 1/codewords of the whole.
double sphere_packing_bound(unsigned length, double codewords, double rate, double ebn0_db);
// The cone's half-angle: the solid angle of a cone of half-angle theta in
// `length` dimensions is the fraction I_{sin^2 theta}((length-1)/2, 1/2) / 2
// of the whole (theta <= pi/2).
double sphere_packing_half_angle(unsigned length, double codewords);

// The capacity in bits per symbol of BPSK (amplitude 1) over AWGN of
// deviation sigma: 1 - E[log2(1 + exp(-2 Y / sigma^2))], Y ~ N(1, sigma^2).
double binary_input_capacity(double sigma);
// The least Eb/N0 in dB at which that capacity reaches `rate`.
double binary_input_shannon_limit_db(double rate);

// With hard decisions the channel is binary symmetric: its capacity is
// 1 - h(p), h the binary entropy in bits.
double binary_symmetric_capacity(double flip);
// The flip probability p <= 1/2 at which that capacity is `rate`
// (0.110 at 1/2): the most a code of that rate can correct.
double binary_symmetric_limit_flip(double rate);
// The least Eb/N0 in dB at which BPSK and a hard decision of each bit,
// p = Q(sqrt(2 R Eb/N0)), leave a binary symmetric channel of capacity
// `rate`.
double hard_decision_shannon_limit_db(double rate);

// The limits the lab prints and draws, at the code's rate.
struct ShannonLimits {
    double soft_db;    // binary input, soft decisions
    double hard_db;    // binary input, hard decisions
    double bsc_flip;   // the binary symmetric channel's p
};
ShannonLimits shannon_limits(double rate);

}  // namespace lab
