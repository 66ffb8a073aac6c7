// Bounds and limits; see bounds.h.
#include "bounds.h"

#include <math.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "channel.h"
#include "intervals.h"

namespace lab {

double log_sum(double a, double b) {
    if (a < b) {
        double t = a;
        a = b;
        b = t;
    }
    if (a == -INFINITY) return a;
    return a + log1p(exp(b - a));
}

namespace {

const double LOG_SQRT_2PI = 0.5 * log(2 * M_PI);

double log_normal_density(double x) { return -0.5 * x * x - LOG_SQRT_2PI; }

// The largest value of a concave function on [low, high], by golden section.
template <typename Function>
double concave_peak(Function f, double low, double high) {
    const double ratio = 0.5 * (sqrt(5.0) - 1);
    double a = low, b = high;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double fc = f(c), fd = f(d);
    for (int k = 0; k < 200 && b - a > 1e-9 * (1 + fabs(a)); ++k) {
        if (fc < fd) {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = f(d);
        } else {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = f(c);
        }
    }
    return 0.5 * (a + b);
}

// The nodes and weights of Gauss-Legendre quadrature of 16 points on
// [-1, 1], by Newton's method on the Legendre polynomial.
struct GaussLegendre {
    enum : int { POINTS = 16 };
    double node[POINTS], weight[POINTS];
    GaussLegendre() {
        for (int i = 0; i < POINTS; ++i) {
            double x = cos(M_PI * (i + 0.75) / (POINTS + 0.5)), derivative = 1;
            for (int step = 0; step < 100; ++step) {
                double p0 = 1, p1 = x;  // P_0, P_1, then up to P_n
                for (int k = 2; k <= POINTS; ++k) {
                    const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                derivative = POINTS * (x * p1 - p0) / (x * x - 1);
                const double change = p1 / derivative;
                x -= change;
                if (fabs(change) < 1e-16) break;
            }
            node[i] = x;
            weight[i] = 2 / ((1 - x * x) * derivative * derivative);
        }
    }
};

// log of the integral of exp(g) over [low, high] for a concave g: on the
// part where g is within 60 of its peak, 8 panels of Gauss-Legendre.
template <typename Function>
double log_integral_of_concave(Function g, double low, double high) {
    static const GaussLegendre rule;
    const double peak = concave_peak(g, low, high), top = g(peak);
    if (top == -INFINITY) return -INFINITY;
    auto edge = [&](double toward) {  // where g falls 60 below its peak, or the end
        double step = 0.25, x = peak;
        for (;;) {
            double next = peak + (toward > peak ? step : -step);
            if ((toward > peak) ? next >= toward : next <= toward) return toward;
            if (g(next) < top - 60) {
                x = next;
                break;
            }
            step *= 2;
        }
        return x;
    };
    const double from = edge(low), to = edge(high);
    if (!(to > from)) return -INFINITY;
    const int panels = 8;
    const double half_width = (to - from) / panels / 2;
    double sum = 0;
    for (int panel = 0; panel < panels; ++panel) {
        const double centre = from + (2 * panel + 1) * half_width;
        for (int i = 0; i < GaussLegendre::POINTS; ++i)
            sum += rule.weight[i] * exp(g(centre + half_width * rule.node[i]) - top);
    }
    return top + log(sum * half_width);
}

// log P(chi-square of nu degrees > y), by the closed forms for whole nu.
double log_chi_square_upper(unsigned nu, double y) {
    if (y <= 0) return 0;
    if (nu % 2 == 0) {  // e^(-y/2) sum_{k < nu/2} (y/2)^k / k!
        double log_terms = -INFINITY, log_term = 0;
        for (unsigned k = 0; k < nu / 2; ++k) {
            if (k > 0) log_term += log(0.5 * y) - log(static_cast<double>(k));
            log_terms = log_sum(log_terms, log_term);
        }
        return -0.5 * y + log_terms;
    }
    // 2 Q(t) + 2 phi(t) sum_{k=1}^{(nu-1)/2} t^(2k-1) / (1 3 5 ... (2k-1)), t = sqrt(y)
    const double t = sqrt(y);
    double log_terms = -INFINITY, log_term = 0;
    for (unsigned k = 1; k <= (nu - 1) / 2; ++k) {
        log_term = k == 1 ? log(t) : log_term + 2 * log(t) - log(2.0 * k - 1);
        log_terms = log_sum(log_terms, log_term);
    }
    return log_sum(log(2.0) + log_normal_upper_tail(t), log(2.0) + log_normal_density(t) + log_terms);
}

}  // namespace

double log_bivariate_normal_upper(double a, double b, double rho) {
    if (rho == 0) return log_normal_upper_tail(a) + log_normal_upper_tail(b);
    // P = integral over x > a of phi(x) Q((b - rho x) / sqrt(1 - rho^2)).
    const double s = sqrt(1 - rho * rho);
    auto g = [&](double x) { return log_normal_density(x) + log_normal_upper_tail((b - rho * x) / s); };
    return log_integral_of_concave(g, a, fmax(a, 0.0) + fmax(fabs(b), 1.0) / s + 60);
}

LinearCodeBounds::LinearCodeBounds(const codes::LinearCodeTables& tables)
    : length_(tables.length()), dimension_(tables.dimension()), rate_(tables.rate()) {
    const std::vector<uint32_t>& words = tables.codewords();
    const unsigned side = length_ + 1;
    std::vector<unsigned> by_weight_and_overlap(side * side);
    for (uint32_t i = 1; i < words.size(); ++i) {
        Codeword codeword{bit_count(words[i]), bit_count(i), {}};
        std::fill(by_weight_and_overlap.begin(), by_weight_and_overlap.end(), 0);
        for (uint32_t j = 1; j < words.size(); ++j)
            ++by_weight_and_overlap[bit_count(words[j]) * side + bit_count(words[i] & words[j])];
        for (unsigned place = 0; place < side * side; ++place)
            if (by_weight_and_overlap[place] != 0)
                codeword.neighbours.push_back({place / side, place % side, by_weight_and_overlap[place]});
        codewords_.push_back(codeword);
    }
}

double LinearCodeBounds::union_word(double ebn0_db) const {
    const double sigma = noise_sigma(ebn0_db, rate_);
    double log_total = -INFINITY;
    for (const Codeword& c : codewords_) log_total = log_sum(log_total, log_normal_upper_tail(sqrt(c.weight) / sigma));
    return exp(log_total);
}

double LinearCodeBounds::union_bit(double ebn0_db) const {
    const double sigma = noise_sigma(ebn0_db, rate_);
    double log_total = -INFINITY;
    for (const Codeword& c : codewords_)
        log_total = log_sum(log_total, log(c.data_weight / static_cast<double>(dimension_)) +
                                           log_normal_upper_tail(sqrt(c.weight) / sigma));
    return exp(log_total);
}

double LinearCodeBounds::de_caen_word(double ebn0_db) const {
    const double sigma = noise_sigma(ebn0_db, rate_);
    // Few distinct (weight, weight, overlap): each pair probability once.
    std::map<std::tuple<unsigned, unsigned, unsigned>, double> log_pair;
    double log_total = -INFINITY;
    for (const Codeword& c : codewords_) {
        const double a = sqrt(c.weight) / sigma, log_single = log_normal_upper_tail(a);
        double log_denominator = -INFINITY;
        for (const Neighbour& n : c.neighbours) {
            double log_p;
            if (n.weight == c.weight && n.overlap == c.weight) {
                log_p = log_single;  // c itself
            } else {
                auto key = std::make_tuple(c.weight, n.weight, n.overlap);
                auto found = log_pair.find(key);
                if (found == log_pair.end())
                    found = log_pair
                                .emplace(key, log_bivariate_normal_upper(a, sqrt(n.weight) / sigma,
                                                                         n.overlap / sqrt(double(c.weight) * n.weight)))
                                .first;
                log_p = found->second;
            }
            log_denominator = log_sum(log_denominator, log(static_cast<double>(n.count)) + log_p);
        }
        log_total = log_sum(log_total, 2 * log_single - log_denominator);
    }
    return exp(log_total);
}

double LinearCodeBounds::sphere_packing(double ebn0_db) const {
    return sphere_packing_bound(length_, ldexp(1.0, static_cast<int>(dimension_)), rate_, ebn0_db);
}

ShannonLimits LinearCodeBounds::limits() const { return shannon_limits(rate_); }

double sphere_packing_half_angle(unsigned length, double codewords) {
    const double target = 1.0 / codewords, a = 0.5 * (length - 1.0);
    double low = 0, high = M_PI / 2;
    for (int k = 0; k < 200; ++k) {
        const double middle = 0.5 * (low + high), s = sin(middle);
        if (0.5 * incomplete_beta(a, 0.5, s * s) < target) low = middle; else high = middle;
    }
    return 0.5 * (low + high);
}

double sphere_packing_bound(unsigned length, double codewords, double rate, double ebn0_db) {
    const double theta = sphere_packing_half_angle(length, codewords), slope = tan(theta);
    // The received point in units of the noise: sqrt(n) A e_1 + z, A^2 = 2 R Eb/N0.
    const double centre = sqrt(length * 2.0 * rate * pow(10.0, ebn0_db / 10.0));
    // Its angle to e_1 exceeds theta when its first coordinate x is below
    // 0, or when the rest, a chi of n - 1 degrees, exceeds x tan(theta).
    auto g = [&](double x) {
        return log_normal_density(x - centre) + log_chi_square_upper(length - 1, x * x * slope * slope);
    };
    const double log_inside_half = log_integral_of_concave(g, 0, centre + 60);
    return exp(log_sum(log_normal_upper_tail(centre), log_inside_half));
}

double binary_input_capacity(double sigma) {
    // 1 - E[log2(1 + e^(-2 Y / sigma^2))], Y = 1 + sigma z: Simpson's rule
    // over z in [-12, 12], where all but 1e-32 of the normal lies.
    const int intervals = 4800;
    const double h = 24.0 / intervals;
    double sum = 0;
    for (int k = 0; k <= intervals; ++k) {
        const double z = -12 + k * h, t = -2 * (1 + sigma * z) / (sigma * sigma);
        const double softplus = t > 0 ? t + log1p(exp(-t)) : log1p(exp(t));
        const double weight = k == 0 || k == intervals ? 1 : (k % 2 ? 4 : 2);
        sum += weight * exp(log_normal_density(z)) * softplus;
    }
    return 1 - sum * h / 3 / log(2.0);
}

double binary_input_shannon_limit_db(double rate) {
    double low = -1.6, high = 20;  // below -1.59 dB no rate is reached
    for (int k = 0; k < 100; ++k) {
        const double middle = 0.5 * (low + high);
        if (binary_input_capacity(noise_sigma(middle, rate)) < rate) low = middle; else high = middle;
    }
    return 0.5 * (low + high);
}

double binary_symmetric_capacity(double flip) {
    if (flip <= 0 || flip >= 1) return 1;
    return 1 + flip * log2(flip) + (1 - flip) * log2(1 - flip);
}

double binary_symmetric_limit_flip(double rate) {
    double low = 0, high = 0.5;  // the capacity falls from 1 to 0 over [0, 1/2]
    for (int k = 0; k < 100; ++k) {
        const double middle = 0.5 * (low + high);
        if (binary_symmetric_capacity(middle) > rate) low = middle; else high = middle;
    }
    return 0.5 * (low + high);
}

double hard_decision_shannon_limit_db(double rate) {
    const double flip = binary_symmetric_limit_flip(rate);
    double low = -10, high = 30;  // the flip falls as Eb/N0 rises
    for (int k = 0; k < 100; ++k) {
        const double middle = 0.5 * (low + high);
        if (hard_decision_flip(middle, rate) > flip) low = middle; else high = middle;
    }
    return 0.5 * (low + high);
}

ShannonLimits shannon_limits(double rate) {
    return {binary_input_shannon_limit_db(rate), hard_decision_shannon_limit_db(rate), binary_symmetric_limit_flip(rate)};
}

}  // namespace lab
