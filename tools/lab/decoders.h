// The decoders the lab measures, each a class behind one small interface:
// a received word (its hard decisions and, over AWGN, its soft values) in;
// a codeword, its data (the message) and whether the decoder gave up out.
// The table DECODERS lists them in the order every row, column and curve
// follows; adding a decoder is a class and a line there. Each is built for
// the code measured: the program's code on its proven engine (the fast
// form of DECODEBYTE, the vector search of soft_search.h), any other
// through linear_code_lab.h. Leaves out: channels and counting.
#pragma once
#include <stdint.h>

#include <memory>
#include <string>

#include "channel.h"
#include "code_tables.h"

namespace lab {

struct ReceivedWord {
    uint32_t hard;      // bit i set where the soft value is below 0, or where the bit arrived flipped
    const float* soft;  // the soft values (BPSK sends 0 as +1), or null: hard decisions alone
};

struct DecodedWord {
    uint32_t codeword;      // the bare data bits themselves for the bare bits
    uint32_t data;
    bool left_as_received;  // no codeword found: the word handed on as it came (detected)
};

class WordDecoder {
public:
    virtual ~WordDecoder() = default;
    virtual DecodedWord decode(const ReceivedWord& received) const = 0;
};

// Where a decoder's failures lie, which importance sampling aims at:
// errors on any `weight` of the positions it reads, or on the support of a
// codeword of weight `weight` to `most_weight` (failure_aim below).
struct FailureAim {
    enum class Kind { ANY_POSITIONS, CODEWORD_SUPPORTS } kind;
    unsigned weight, most_weight;
};

struct DecoderEntry {
    const char* name;         // in the TSV and the text: "program"
    const char* reader_name;  // in the plot's legend, for the program's code
    bool soft;                // reads soft values: measured over AWGN only
    bool bare;                // decodes the k data bits sent alone, not the codeword
    std::unique_ptr<WordDecoder> (*make)(const MeasuredCode& code);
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
// The bits a decoder reads: the codeword's, or the bare data bits'.
inline unsigned bits_read(const MeasuredCode& code, unsigned index) {
    return DECODERS[index].bare ? code.data_bits() : code.word_bits();
}
// The failures of a decoder of the code, by its distance d and t: the
// syndrome decoders fail from t + 1 errors, maximum likelihood toward the
// codewords of weight d to d + 2, Chase-2 where t + 1 errors lie outside
// its floor(d/2) least reliable positions, the bare bits at one error.
FailureAim failure_aim(const MeasuredCode& code, unsigned decoder);
// The legend's name of a decoder of the code ("syndrome decoder, t = 3,
// detects the rest"; for the program's code DECODERS' own).
std::string reader_name(const MeasuredCode& code, unsigned decoder);

// The decoders of the table, built for the code.
class DecoderSet {
public:
    explicit DecoderSet(const MeasuredCode& code);
    const WordDecoder& operator[](unsigned index) const { return *decoders_[index]; }

private:
    std::unique_ptr<WordDecoder> decoders_[DECODER_COUNT];
};

}  // namespace lab
