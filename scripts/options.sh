# What a script of scripts/ or bench/ says to --help and to an argument it
# does not take, sourced before it does anything: its usage is its opening
# comment (a script with options of its own defines usage() after this),
# and a refusal is one line naming the fault and one pointing at --help,
# with status 2, as the programs do. The options of a script's own are its
# to read; `--` is not taken (a folder named -x is ./-x).

ecc16_script=$(basename "$(dirname "$0")")/$(basename "$0")

# The opening comment, from its second line to the first line that is not
# a comment, without the comment marks.
usage() { sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"; }

# What was typed, as every program's diagnostics show it: each byte a
# terminal could act on or could not show written out as \xNN (C0 and DEL,
# C1 raw and as UTF-8, bytes that are not UTF-8), the rest as typed.
ecc16_shown() {
    printf '%s' "$1" | od -An -v -tu1 | LC_ALL=C awk '
        { for (k = 1; k <= NF; ++k) byte[count++] = $k }
        function escaped(at) { return sprintf("\\x%02x", byte[at]) }
        END {
            for (at = 0; at < count;) {
                lead = byte[at]
                if (lead < 128) {
                    out = out (lead < 32 || lead == 127 ? escaped(at) : sprintf("%c", lead))
                    ++at
                    continue
                }
                length_ = 0
                if (lead >= 194 && lead <= 223) { length_ = 2; least = 128; point = lead - 192 }
                else if (lead >= 224 && lead <= 239) { length_ = 3; least = 2048; point = lead - 224 }
                else if (lead >= 240 && lead <= 244) { length_ = 4; least = 65536; point = lead - 240 }
                valid = length_ > 0 && at + length_ <= count
                for (k = 1; valid && k < length_; ++k) {
                    if (byte[at + k] < 128 || byte[at + k] > 191) valid = 0
                    else point = point * 64 + byte[at + k] - 128
                }
                if (valid && (point < least || point > 1114111 || (point >= 55296 && point <= 57343))) valid = 0
                if (!valid) {
                    out = out escaped(at)
                    ++at
                    continue
                }
                for (k = 0; k < length_; ++k) out = out (point <= 159 ? escaped(at + k) : sprintf("%c", byte[at + k]))
                at += length_
            }
            printf "%s", out
        }'
}

ecc16_refuse() {
    printf "%s: %s\nTry '%s --help' for more information.\n" "$(basename "$0")" "$(ecc16_shown "$1")" "$ecc16_script" >&2
    exit 2
}

# ecc16_options MOST "$@": answers --help and -h, refuses any other option
# and more than MOST arguments.
ecc16_options() {
    ecc16_most=$1
    shift
    for ecc16_argument in "$@"; do
        case $ecc16_argument in
            --help|-h) usage && exit 0; exit 1 ;;
            -?*) ecc16_refuse "unknown option '$ecc16_argument'" ;;
        esac
    done
    [ $# -le "$ecc16_most" ] && return 0
    shift "$ecc16_most"
    ecc16_refuse "unexpected argument '$1'"
}
