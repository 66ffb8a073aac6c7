#!/usr/bin/env python3
"""Coding gains at a bit error rate of 1e-5, worked out apart from the lab.

For each code given as NAME:N:ROWS (its generator rows in hexadecimal, bit
i of a row being position i of the word), over BPSK and AWGN with Eb per
message bit: the Eb/N0 uncoded BPSK needs, Q(sqrt(2 Eb/N0)) = 1e-5, less
the Eb/N0 that
  - the bounded syndrome decoder needs, of hard decisions p =
    Q(sqrt(2 R Eb/N0)): it corrects up to t = (d - 1) // 2 flips and leaves
    any other word as received, its message read from its information
    positions (the pivots of the rows reduced from position 0 up); the
    error patterns are enumerated up to weight 8 (all of them for n <= 16),
    which leaves out less than 1e-11 of the rate here;
  - the union bound on soft maximum likelihood needs:
    sum over codewords c of (message weight of c / k) Q(sqrt(2 R w(c) Eb/N0)).
Q is math.erfc's. The rows of the four codes of the comparison (the
program's as its search finds them, which this script cannot run):

    python3 coding_gains.py hamming-7-4:7:31,52,64,78 hamming-8-4:8:b1,d2,e4,78 \
        program:16:1701,2e02,5c04,b808,7110,e220,c540,8b80 \
        golay-24-12:24:800c75,8018ea,8031d4,8063a8,80c750,818ea0,831d40,863a80,8c7500,98ea00,b1d400,e3a800
"""
import itertools
import math
import sys

TARGET = 1e-5
MOST_WEIGHT = 8


def q(x):
    return 0.5 * math.erfc(x / math.sqrt(2))


def ebn0_for(rate_at, target):
    low, high = -5.0, 30.0
    for _ in range(80):
        middle = (low + high) / 2
        if rate_at(middle) > target:
            low = middle
        else:
            high = middle
    return (low + high) / 2


def analyse(name, n, rows):
    k = len(rows)
    # Reduce from position 0 up, each row remembering which given rows it sums.
    reduced = [(row, 1 << j) for j, row in enumerate(rows)]
    pivots = []  # (position, row, combination)
    for position in range(n):
        at = next((i for i, (row, _) in enumerate(reduced) if row >> position & 1), None)
        if at is None:
            continue
        row, combination = reduced.pop(at)
        reduced = [(r ^ row, c ^ combination) if r >> position & 1 else (r, c) for r, c in reduced]
        pivots = [(p, r ^ row, c ^ combination) if r >> position & 1 else (p, r, c) for p, r, c in pivots]
        pivots.append((position, row, combination))
    assert len(pivots) == k, name + ": dependent rows"

    def message_of(word):
        message = 0
        for position, _, combination in pivots:
            if word >> position & 1:
                message ^= combination
        return message

    codewords = {}
    for m in range(1 << k):
        word = 0
        for j in range(k):
            if m >> j & 1:
                word ^= rows[j]
        codewords[word] = m
    distance = min(bin(c).count("1") for c in codewords if c)
    t = (distance - 1) // 2
    # Parity checks: each redundancy position against the information bits.
    information = [p for p, _, _ in pivots]
    redundancy = [p for p in range(n) if p not in information]
    syndrome_of_position = [0] * n
    for i, position in enumerate(redundancy):
        syndrome_of_position[position] |= 1 << i
    for p, row, _ in pivots:
        for i, position in enumerate(redundancy):
            if row >> position & 1:
                syndrome_of_position[p] |= 1 << i

    def syndrome(positions):
        s = 0
        for position in positions:
            s ^= syndrome_of_position[position]
        return s

    leader = {}
    for w in range(t + 1):
        for positions in itertools.combinations(range(n), w):
            leader[syndrome(positions)] = sum(1 << p for p in positions)
    wrong_bits = [0] * (n + 1)
    for w in range(min(n, MOST_WEIGHT if n > 16 else n) + 1):
        for positions in itertools.combinations(range(n), w):
            error = sum(1 << p for p in positions)
            s = syndrome(positions)
            decoded = error ^ leader[s] if s in leader else error
            if s in leader:
                assert decoded in codewords, name
            wrong_bits[w] += bin(message_of(decoded)).count("1")
    rate = k / n

    def hard_bit_rate(ebn0_db):
        p = q(math.sqrt(2 * rate * 10 ** (ebn0_db / 10)))
        return sum(b * p ** w * (1 - p) ** (n - w) for w, b in enumerate(wrong_bits)) / k

    weights = [(bin(c).count("1"), bin(m).count("1")) for c, m in codewords.items() if c]

    def union_bit(ebn0_db):
        e = 2 * rate * 10 ** (ebn0_db / 10)
        return sum(mw / k * q(math.sqrt(w * e)) for w, mw in weights)

    return distance, ebn0_for(hard_bit_rate, TARGET), ebn0_for(union_bit, TARGET)


def main():
    uncoded = ebn0_for(lambda x: q(math.sqrt(2 * 10 ** (x / 10))), TARGET)
    print("uncoded BPSK needs %.4f dB at %g" % (uncoded, TARGET))
    for argument in sys.argv[1:]:
        name, n, rows = argument.split(":")
        rows = [int(r, 16) for r in rows.split(",")]
        distance, hard, soft = analyse(name, int(n), rows)
        print("%-12s (%s,%d,%d) hard gain %.3f dB (at %.3f dB), soft union-bound gain %.3f dB (at %.3f dB)"
              % (name, n, len(rows), distance, uncoded - hard, hard, uncoded - soft, soft))


if __name__ == "__main__":
    main()
