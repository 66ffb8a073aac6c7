// The decoders the lab measures, each a class behind one small interface:
// a received word (its hard decisions and, over AWGN, its soft values) in;
// a codeword, its data byte and whether the decoder gave up out. The table
// DECODERS lists them in the order every row, column and curve follows;
// adding a decoder is a class and a line there. Leaves out: channels and
// counting.
#pragma once
#include <stdint.h>

#include <memory>

#include "channel.h"
#include "code_tables.h"

namespace lab {

struct ReceivedWord {
    uint32_t hard;      // bit i set where the soft value is below 0, or where the bit arrived flipped
    const float* soft;  // the soft values (BPSK sends 0 as +1), or null: hard decisions alone
};

struct DecodedWord {
    uint16_t codeword;      // the bare byte itself for the bare bits
    uint8_t data;
    bool left_as_received;  // no codeword found: the word handed on as it came (detected)
};

class WordDecoder {
public:
    virtual ~WordDecoder() = default;
    virtual DecodedWord decode(const ReceivedWord& received) const = 0;
};

// Where a decoder's failures lie, which importance sampling aims at:
// errors on any `weight` of the positions it reads, or on the support of a
// codeword of weight `weight` to `most_weight`.
struct FailureAim {
    enum class Kind { ANY_POSITIONS, CODEWORD_SUPPORTS } kind;
    unsigned weight, most_weight;
};

struct DecoderEntry {
    const char* name;         // in the TSV and the text: "program"
    const char* reader_name;  // in the plot's legend
    bool soft;                // reads soft values: measured over AWGN only
    bool bare;                // decodes the 8 data bits sent alone, not the codeword
    FailureAim aim;
    std::unique_ptr<WordDecoder> (*make)(const CodeTables& tables);
};
enum : unsigned { DECODER_COUNT = 5 };
extern const DecoderEntry DECODERS[DECODER_COUNT];
// The places in the table that have figures of their own: the program's
// detections, the complete decoder's tie rule, the bounds of maximum
// likelihood, the bare bits' energy.
enum DecoderIndex : unsigned { PROGRAM, COMPLETE, MAXIMUM_LIKELIHOOD, CHASE2, UNCODED };

// The decoders measured over a channel, bit k for DECODERS[k]: every one
// over AWGN, those of hard decisions alone over the BSC.
unsigned decoders_over(ChannelKind kind);
inline bool measures(unsigned decoders, unsigned index) { return (decoders >> index) & 1; }
// The bits a decoder reads: the codeword's, or the bare byte's.
inline unsigned bits_read(unsigned index) { return DECODERS[index].bare ? DATA_BITS : WORD_BITS; }

// The decoders of the table, built from the code's tables.
class DecoderSet {
public:
    explicit DecoderSet(const CodeTables& tables);
    const WordDecoder& operator[](unsigned index) const { return *decoders_[index]; }

private:
    std::unique_ptr<WordDecoder> decoders_[DECODER_COUNT];
};

}  // namespace lab
