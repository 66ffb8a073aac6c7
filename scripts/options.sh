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

ecc16_refuse() {
    printf "%s: %s\nTry '%s --help' for more information.\n" "$(basename "$0")" "$1" "$ecc16_script" >&2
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
