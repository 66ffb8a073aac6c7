// The explorer's model for the page explore.html, compiled to WebAssembly:
// one call takes the page's fields as they are typed and gives the whole
// table as JSON, which the page's script only draws. The text comes through
// a buffer of the module's own, its length counted by the page first: a
// text of any length is refused before it reaches the module's stack. The settings are read
// by the readers the command line uses, so the page and ecc16-explain give
// the same rows. Flips by hand beyond the text (it got shorter) are left
// out and the list kept is given back. The code is the program's or any
// other, by name or rows: its tables are built once for as long as the
// page keeps it.
#include <stdio.h>

#include <string>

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
    Json& bit_list(uint32_t word) {
        open('[');
        for (int bit = codes::MOST_LENGTH - 1; bit >= 0; --bit)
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
    const bool program = !table.code;
    const unsigned n = table.shape.n, k = table.shape.k, checks = table.shape.checks();
    json.key("program").boolean(program).key("n").number(n).key("k").number(k).key("t");
    json.number(program ? code_card().t : table.code->corrects());
    // Both matrices bit n - 1 first (the program's in the table's order,
    // data bit 7 and check 7 first).
    json.key("generator").open('[');
    if (program) {
        const CodeRows code = code_rows();
        for (unsigned j = 0; j < 8; ++j)
            json.open('{').key("bit").number(7 - j).key("bits").string(bits16(code.generator[j])).close('}');
        json.close(']').key("checks").open('[');
        for (unsigned j = 0; j < 8; ++j)
            json.open('{').key("bit").number(7 - j).key("bits").string(bits16(code.parity_check[j])).close('}');
    } else {
        const GeneralRows code = general_rows(*table.code);
        for (unsigned j = 0; j < k; ++j)
            json.open('{').key("bit").number(j).key("bits").string(bits_text(code.generator[j], n)).close('}');
        json.close(']').key("checks").open('[');
        for (unsigned i = 0; i < checks; ++i)
            json.open('{').key("bit").number(i).key("bits").string(bits_text(code.parity_check[i], n)).close('}');
    }
    json.close(']').key("rows").open('[');
    const auto word = [n](uint32_t value) { return hex_of_bits(value, n); };
    const auto bits = [n](uint32_t value) { return bits_text(value, n); };
    for (const Row& row : table.rows) {
        json.open('{').key("index").number(row.index).key("char").string(hex_of_bits(row.character, k));
        json.key("glyph").string(program ? glyph(static_cast<uint8_t>(row.character)) : "");
        json.key("carries").string(program ? "" : carried_text(settings.text, row.index, k));
        json.key("rowsAdded").bit_list(row.character);
        json.key("sent").string(word(row.sent)).key("sentBits").string(bits(row.sent));
        json.key("received").string(word(row.received)).key("receivedBits").string(bits(row.received));
        json.key("flipped").string(word(row.flipped())).key("flippedBits").string(bits(row.flipped()));
        json.key("byHandBits").string(bits(row.by_hand));
        json.key("syndrome").string(hex_of_bits(row.syndrome, checks)).key("checksFailed").bit_list(row.syndrome);
        if (row.pattern_found()) json.key("pattern").string(word(row.pattern)).key("patternBits").bit_list(row.pattern);
        else json.key("pattern").null().key("patternBits").null();
        json.key("decoded").string(word(row.decoded)).key("decodedBits").string(bits(row.decoded));
        json.key("decodedGlyph").string(program ? glyph(static_cast<uint8_t>(row.decoded_data)) : "");
        json.key("characterRight").boolean(row.decoded_data == row.character);
        json.key("outcome").string(outcome_name(row.outcome));
        json.key("decodedControl").boolean(program && (row.decoded_data < 0x20 || row.decoded_data == 0x7F));
        json.key("decodedChar").string(hex_of_bits(row.decoded_data, k));
        json.key("repairedBits").string(bits(row.repaired()));
        json.key("nearestDistance").number(row.nearest_distance).key("nearestCount").number(row.nearest_count);
        json.key("difference").string(word(row.difference())).key("differenceWeight").number(codes::bit_count(row.difference()));
        json.key("flippedWeight").number(codes::bit_count(row.flipped()));
        json.key("repairedWeight").number(codes::bit_count(row.repaired()));
        // Why: the syndrome worked out, the table's entry, the anatomy.
        const Why why = why_of(table, row);
        json.key("columns").open('[');
        for (const Why::Column& column : why.columns)
            json.open('{').key("bit").number(column.bit).key("column").string(bits_text(column.column, checks)).close('}');
        json.close(']').key("columnsXor").string(hex_of_bits(why.columns_xor, checks));
        json.key("columnsXorBits").string(bits_text(why.columns_xor, checks));
        json.key("whySyndrome").string(why.syndrome).key("whyEntry").string(why.entry).key("anatomy").open('[');
        for (const std::string& line : why.anatomy) json.string(line);
        json.close(']');
        json.key("syndromeBits").string(bits_text(row.syndrome, checks)).close('}');
    }
    json.close(']');
    std::string decoded_text;
    for (uint8_t byte : table.decoded_text) decoded_text += glyph(byte);
    json.key("decodedText").string(decoded_text);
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

std::string card_json(const CodeTables& code) {
    const CodeCard card = code_card(code);
    Json json;
    json.open('{').key("ok").boolean(true).key("name").string(code ? code->code().name : "program");
    json.key("n").number(card.n).key("k").number(card.k).key("d").number(card.d).key("t").number(card.t);
    const auto list = [&json, &card](const char* name, const unsigned* values) {
        json.key(name).open('[');
        for (unsigned w = 0; w <= card.n; ++w) json.number(values[w]);
        json.close(']');
    };
    list("codewordsOfWeight", card.codewords_of_weight);
    list("cosetsOfLeaderWeight", card.cosets_of_leader_weight);
    list("heldOfLeaderWeight", card.held_of_leader_weight);
    json.key("withinSpheres").number(card.within_spheres).key("leftDetected").number(card.left_detected);
    json.key("errors").open('[');
    for (unsigned w = 0; w <= card.n; ++w) {
        const ErrorsOfWeight& e = card.errors[w];
        json.open('{').key("patterns").number(e.patterns).key("corrected").number(e.corrected).key("detected").number(e.detected)
            .key("miscorrected").number(e.miscorrected).key("undetected").number(e.undetected).close('}');
    }
    return json.close(']').close('}').text();
}

// The code the page last asked for, read once for as long as it keeps it:
// "" and the code, or the refusal of its field.
std::string kept_code_text = "program", kept_length, kept_problem;
bool kept_length_at_fault = false;
CodeTables kept_code;

std::string read_kept_code(const char* text, const char* length, CodeTables& code) {
    if (kept_code_text != text || kept_length != length) {
        kept_code_text = text;
        kept_length = length;
        kept_code = nullptr;
        kept_problem = read_code(text, length, kept_code, &kept_length_at_fault);
    }
    code = kept_code;
    return kept_problem.empty() ? "" : refusal(kept_length_at_fault ? "length" : "code", kept_problem);
}

std::string answer;

// The text's UTF-8 (a lone surrogate as its three bytes), which the page
// writes here itself: at most four bytes a character, NULs included.
enum : unsigned { TEXT_CAPACITY = 4 * 256 };
char text_bytes[TEXT_CAPACITY];

}  // namespace

// The card of the code named or given by rows (with its length, or "")
// as JSON, or the refusal of the code.
extern "C" const char* ecc16_explore_card(const char* code_text, const char* length) {
    CodeTables code;
    answer = read_kept_code(code_text, length, code);
    if (answer.empty()) answer = card_json(code);
    return answer.c_str();
}

// The named codes as JSON: [{"name":...,"n":...,"k":...,"d":...,"description":...}].
extern "C" const char* ecc16_explore_codes() {
    Json json;
    json.open('[');
    for (const codes::CodeSummary& code : codes::named_code_summaries())
        json.open('{').key("name").string(code.named->name).key("n").number(code.length).key("k").number(code.dimension)
            .key("d").number(code.distance).key("description").string(code.named->description).close('}');
    answer = json.close(']').text();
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
// text buffer), noise, N, p, seed, the flips by hand as "I:B,I:B" (empty
// for none), and the code (a name or rows) with its length ("" for none).
// Gives JSON, valid until the next call:
// {"ok":false,"field":...,"message":...} or the table.
extern "C" const char* ecc16_explore(unsigned text_length, const char* noise, const char* flips,
                                     const char* probability, const char* seed, const char* hand_flips,
                                     const char* code_text, const char* length) {
    Settings settings;
    answer = read_kept_code(code_text, length, settings.code);
    if (!answer.empty()) return answer.c_str();
    const unsigned bits = shape_of(settings.code).n;
    std::string problem = read_noise(noise, settings.noise);
    if (problem.empty()) problem = noise_problem(settings.noise, settings.code);
    if (!problem.empty()) return (answer = refusal("noise", problem)).c_str();
    if (text_length > TEXT_CAPACITY) text_length = TEXT_CAPACITY;
    problem = read_text(std::string(text_bytes, text_length), settings.text);
    if (!problem.empty()) return (answer = refusal("text", problem)).c_str();
    if (settings.noise == Noise::FLIPS && !(problem = read_flips(flips, settings.flips, bits)).empty())
        return (answer = refusal("flips", problem)).c_str();
    if (settings.noise == Noise::BSC && !(problem = read_probability(probability, settings.flip_probability)).empty())
        return (answer = refusal("p", problem)).c_str();
    if ((settings.noise == Noise::FLIPS || settings.noise == Noise::BSC) &&
        !(problem = read_seed(seed, settings.seed)).empty())
        return (answer = refusal("seed", problem)).c_str();
    // Each flip alone, so that one beyond the text drops out and the rest stay.
    const std::string listed = hand_flips;
    const unsigned rows = rows_of_text(settings.text.size(), settings.code);
    for (size_t start = 0; start < listed.size();) {
        size_t end = listed.find(',', start);
        if (end == std::string::npos) end = listed.size();
        std::vector<HandFlip> one;
        if (read_hand_flips(listed.substr(start, end - start), rows, one, bits).empty())
            settings.hand_flips.insert(settings.hand_flips.end(), one.begin(), one.end());
        start = end + 1;
    }
    answer = table_json(settings, explore(settings));
    return answer.c_str();
}
