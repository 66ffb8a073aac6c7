// The explorer's model for the page explore.html, compiled to WebAssembly:
// one call takes the page's fields as they are typed and gives the whole
// table as JSON, which the page's script only draws. The text comes through
// a buffer of the module's own, its length counted by the page first: a
// text of any length is refused before it reaches the module's stack. The settings are read
// by the readers the command line uses, so the page and ecc16-explain give
// the same rows. Flips by hand beyond the text (it got shorter) are left
// out and the list kept is given back.
#include <stdio.h>

#include <string>

#include "CODE/code.h"
#include "explain_model.h"

namespace {

using namespace explain;

// A JSON text written in order: a value after a key or in an array takes
// the comma it needs.
class Json {
public:
    Json& key(const char* name) {
        comma();
        quoted(name);
        out_ += ':';
        fresh_ = true;
        return *this;
    }
    Json& string(const std::string& text) {
        comma();
        quoted(text);
        return *this;
    }
    Json& number(unsigned long long value) { return literal(std::to_string(value)); }
    Json& boolean(bool value) { return literal(value ? "true" : "false"); }
    Json& null() { return literal("null"); }
    Json& open(char bracket) {
        comma();
        out_ += bracket;
        fresh_ = true;
        return *this;
    }
    Json& close(char bracket) {
        out_ += bracket;
        fresh_ = false;
        return *this;
    }
    // The set bits of a word, highest first.
    Json& bit_list(uint16_t word) {
        open('[');
        for (int bit = 15; bit >= 0; --bit)
            if ((word >> bit) & 1) number(static_cast<unsigned>(bit));
        return close(']');
    }
    const std::string& text() const { return out_; }

private:
    Json& literal(const std::string& text) {
        comma();
        out_ += text;
        return *this;
    }
    void comma() {
        if (!fresh_) out_ += ',';
        fresh_ = false;
    }
    void quoted(const std::string& text) {
        out_ += '"';
        for (unsigned char c : text) {
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += static_cast<char>(c);
            } else if (c < 0x20) {
                char escaped[8];
                snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out_ += escaped;
            } else {
                out_ += static_cast<char>(c);
            }
        }
        out_ += '"';
    }
    std::string out_;
    bool fresh_ = true;
};

std::string refusal(const char* field, const std::string& message) {
    Json json;
    json.open('{').key("ok").boolean(false).key("field").string(field).key("message").string(message).close('}');
    return json.text();
}

std::string table_json(const Settings& settings, const Table& table) {
    Json json;
    json.open('{').key("ok").boolean(true);
    const CodeRows code = code_rows();
    // Both matrices in the table's order: bits 15 to 0.
    json.key("generator").open('[');
    for (unsigned k = 0; k < 8; ++k)
        json.open('{').key("bit").number(7 - k).key("bits").string(bits16(code.generator[k])).close('}');
    json.close(']').key("checks").open('[');
    for (unsigned k = 0; k < 8; ++k)
        json.open('{').key("bit").number(7 - k).key("bits").string(bits16(code.parity_check[k])).close('}');
    json.close(']').key("rows").open('[');
    for (const Row& row : table.rows) {
        json.open('{').key("index").number(row.index).key("char").string(hex2(row.character));
        json.key("glyph").string(glyph(row.character));
        json.key("rowsAdded").bit_list(row.character);
        json.key("sent").string(hex4(row.sent)).key("sentBits").string(bits16(row.sent));
        json.key("received").string(hex4(row.received)).key("receivedBits").string(bits16(row.received));
        json.key("flipped").string(hex4(row.flipped())).key("flippedBits").string(bits16(row.flipped()));
        json.key("byHandBits").string(bits16(row.by_hand));
        json.key("syndrome").string(hex2(row.syndrome)).key("checksFailed").bit_list(row.syndrome);
        if (row.pattern_found()) json.key("pattern").string(hex4(row.pattern)).key("patternBits").bit_list(row.pattern);
        else json.key("pattern").null().key("patternBits").null();
        json.key("decoded").string(hex4(row.decoded)).key("decodedBits").string(bits16(row.decoded));
        json.key("decodedGlyph").string(glyph(static_cast<uint8_t>(row.decoded)));
        json.key("characterRight").boolean(static_cast<uint8_t>(row.decoded) == row.character);
        json.key("outcome").string(outcome_name(row.outcome));
        json.key("decodedControl").boolean(static_cast<uint8_t>(row.decoded) < 0x20 || static_cast<uint8_t>(row.decoded) == 0x7F);
        json.key("decodedChar").string(hex2(static_cast<uint8_t>(row.decoded)));
        json.key("repairedBits").string(bits16(row.repaired()));
        json.key("nearestDistance").number(row.nearest_distance).key("nearestCount").number(row.nearest_count);
        json.key("difference").string(hex4(row.difference())).key("differenceWeight").number(GETWORDWEIGHT(row.difference()));
        json.key("flippedWeight").number(GETWORDWEIGHT(row.flipped()));
        json.key("repairedWeight").number(GETWORDWEIGHT(row.repaired()));
        // Why: the syndrome worked out, the table's entry, the anatomy.
        const Why why = why_of(row);
        json.key("columns").open('[');
        for (const Why::Column& column : why.columns)
            json.open('{').key("bit").number(column.bit).key("column").string(bits8(column.column)).close('}');
        json.close(']').key("columnsXor").string(hex2(why.columns_xor)).key("columnsXorBits").string(bits8(why.columns_xor));
        json.key("whySyndrome").string(why.syndrome).key("whyEntry").string(why.entry).key("anatomy").open('[');
        for (const std::string& line : why.anatomy) json.string(line);
        json.close(']');
        json.key("syndromeBits").string(bits8(row.syndrome)).close('}');
    }
    json.close(']');
    const Summary& summary = table.summary;
    json.key("summary").open('{').key("bitsFlipped").number(summary.bits_flipped).key("words").open('{');
    for (unsigned k = 0; k < OUTCOMES; ++k) json.key(outcome_name(static_cast<Outcome>(k))).number(summary.words[k]);
    json.close('}').key("charactersRight").number(summary.characters_right);
    json.key("charactersWrong").number(summary.characters_wrong).close('}');
    std::string flips;
    for (const HandFlip& flip : settings.hand_flips)
        flips += (flips.empty() ? "" : ",") + std::to_string(flip.index) + ":" + std::to_string(flip.bit);
    json.key("handFlips").string(flips);
    json.key("seed").number(settings.seed);
    json.key("command").string(command_line(settings));
    return json.close('}').text();
}

std::string card_json() {
    const CodeCard& card = code_card();
    Json json;
    json.open('{').key("n").number(card.n).key("k").number(card.k).key("d").number(card.d).key("t").number(card.t);
    const auto list = [&json](const char* name, const unsigned* values) {
        json.key(name).open('[');
        for (unsigned w = 0; w <= WORD_BITS; ++w) json.number(values[w]);
        json.close(']');
    };
    list("codewordsOfWeight", card.codewords_of_weight);
    list("cosetsOfLeaderWeight", card.cosets_of_leader_weight);
    list("heldOfLeaderWeight", card.held_of_leader_weight);
    json.key("withinSpheres").number(card.within_spheres).key("leftDetected").number(card.left_detected);
    json.key("errors").open('[');
    for (const ErrorsOfWeight& e : card.errors)
        json.open('{').key("patterns").number(e.patterns).key("corrected").number(e.corrected).key("detected").number(e.detected)
            .key("miscorrected").number(e.miscorrected).key("undetected").number(e.undetected).close('}');
    return json.close(']').close('}').text();
}

std::string answer;

// The text's UTF-8 (a lone surrogate as its three bytes), which the page
// writes here itself: at most four bytes a character, NULs included.
enum : unsigned { TEXT_CAPACITY = 4 * 256 };
char text_bytes[TEXT_CAPACITY];

}  // namespace

// The code's card (explain_model.h's code_card()) as JSON.
extern "C" const char* ecc16_explore_card() {
    answer = card_json();
    return answer.c_str();
}

// Where the page writes the text's bytes.
extern "C" char* ecc16_explore_text_buffer() { return text_bytes; }

// The refusal of a text of this many characters, counted by the page before
// any byte of it reaches the module; "" when the line takes that many.
extern "C" const char* ecc16_explore_length_refusal(unsigned characters) {
    const std::string problem = text_length_problem(characters);
    answer = problem.empty() ? "" : refusal("text", problem);
    return answer.c_str();
}

// The fields as the page holds them: the text (text_length bytes in the
// text buffer), noise, N, p, seed, and the flips by hand as "I:B,I:B"
// (empty for none). Gives JSON, valid until the next call:
// {"ok":false,"field":...,"message":...} or the table.
extern "C" const char* ecc16_explore(unsigned text_length, const char* noise, const char* flips,
                                     const char* probability, const char* seed, const char* hand_flips) {
    Settings settings;
    std::string problem = read_noise(noise, settings.noise);
    if (!problem.empty()) return (answer = refusal("noise", problem)).c_str();
    if (text_length > TEXT_CAPACITY) text_length = TEXT_CAPACITY;
    problem = read_text(std::string(text_bytes, text_length), settings.text);
    if (!problem.empty()) return (answer = refusal("text", problem)).c_str();
    if (settings.noise == Noise::FLIPS && !(problem = read_flips(flips, settings.flips)).empty())
        return (answer = refusal("flips", problem)).c_str();
    if (settings.noise == Noise::BSC && !(problem = read_probability(probability, settings.flip_probability)).empty())
        return (answer = refusal("p", problem)).c_str();
    if ((settings.noise == Noise::FLIPS || settings.noise == Noise::BSC) &&
        !(problem = read_seed(seed, settings.seed)).empty())
        return (answer = refusal("seed", problem)).c_str();
    // Each flip alone, so that one beyond the text drops out and the rest stay.
    const std::string listed = hand_flips;
    for (size_t start = 0; start < listed.size();) {
        size_t end = listed.find(',', start);
        if (end == std::string::npos) end = listed.size();
        std::vector<HandFlip> one;
        if (read_hand_flips(listed.substr(start, end - start), static_cast<unsigned>(settings.text.size()), one).empty())
            settings.hand_flips.insert(settings.hand_flips.end(), one.begin(), one.end());
        start = end + 1;
    }
    answer = table_json(settings, explore(settings));
    return answer.c_str();
}
