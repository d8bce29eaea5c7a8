# bash completion for dat-tool.
# Commands, their options and the meaning of each argument are read from dat-tool's own
# help, so a new command or option completes without a change here. Entry and palette
# names come from "dat-tool list" on the archive named on the line.

_dat_tool_entries() { # ARCHIVE [TYPE]: the archive's entry names, of one type if given
    local archive=$1 type=${2:-}
    [[ $archive == "~/"* ]] && archive=$HOME/${archive#"~/"}
    [[ -f $archive ]] || return 0
    "$_dat_tool_program" list "$archive" 2>/dev/null |
        sed -E 's/^ *[0-9]+  //; s/ +[0-9]+ +[0-9]+$//' |
        { if [[ -n $type ]]; then grep -- "$type\$"; else cat; fi; }
}

_dat_tool_words() { # print words as compgen candidates matching $cur, one a line
    local IFS=$'\n'
    COMPREPLY+=($(compgen -W "$(printf '%s\n' "$@")" -- "$cur"))
}

_dat_tool_files() { # [DIRECTORIES_ONLY]
    local IFS=$'\n'
    if declare -F _filedir >/dev/null; then
        if [[ -n ${1:-} ]]; then _filedir -d; else _filedir; fi
    elif [[ -n ${1:-} ]]; then
        COMPREPLY+=($(compgen -d -- "$cur"))
    else
        COMPREPLY+=($(compgen -f -- "$cur"))
    fi
}

# USAGE OPTION: the value word USAGE gives OPTION, if any. Options show as "[--zoom N]",
# "[--format bmp|png]", "--by lightness|hue|use" or "(--from PALETTE | --file FILE)".
_dat_tool_option_value() {
    sed -nE "s/(^|.*[[(| ])${2} ([A-Za-z][^] )]*).*/\2/p" <<<"$1"
}

_dat_tool() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local _dat_tool_program=${COMP_WORDS[0]}
    [[ $_dat_tool_program == "~/"* ]] && _dat_tool_program=$HOME/${_dat_tool_program#"~/"}
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        # The command list: the lines under "commands:" in the program's help.
        _dat_tool_words $("$_dat_tool_program" --help 2>/dev/null |
            sed -n '/^commands:/,/^$/{s/^  \([a-z][a-z-]*\).*/\1/p}') --help --version
        return 0
    fi

    local command=${COMP_WORDS[1]}
    # "usage: dat-tool COMMAND ARG ARG [--option VALUE] ..." on the first line of its help.
    local usage
    usage=$("$_dat_tool_program" "$command" --help 2>/dev/null | sed -n '1s/^usage: dat-tool [^ ]* //p')
    [[ -n $usage ]] || return 0

    # Which positional argument is being typed: count the ones before it, stepping over
    # options and the values of those that take one.
    local -a positional=()
    local word i
    for ((i = 2; i < COMP_CWORD; ++i)); do
        word=${COMP_WORDS[i]}
        if [[ $word == --* ]]; then
            [[ -n $(_dat_tool_option_value "$usage" "$word") ]] && ((++i))
            continue
        fi
        positional+=("$word")
    done
    local archive=${positional[0]:-}

    if [[ $prev == --* ]]; then
        local value
        value=$(_dat_tool_option_value "$usage" "$prev")
        case $value in
        "") ;; # an option without a value: a positional argument or an option follows
        *"|"*) _dat_tool_words ${value//|/ }; return 0 ;;
        PALETTE) _dat_tool_words $(_dat_tool_entries "$archive" CPal); return 0 ;;
        NAME | PATTERN | OTHER) _dat_tool_words $(_dat_tool_entries "$archive"); return 0 ;;
        DIR) _dat_tool_files dirs; return 0 ;;
        FILE) _dat_tool_files; return 0 ;;
        *) return 0 ;; # a number or another free value
        esac
    fi

    if [[ $cur == -* ]]; then
        _dat_tool_words $(grep -oE -- '--[a-z][a-z-]*' <<<"$usage") --help
        return 0
    fi

    local -a slots
    read -r -a slots <<<"$(sed -E 's/\[--[^]]*\]//g; s/\(--[^)]*\)//g; s/--[a-z-]+ [^ ]+//g; s/[][]//g; s/\.\.\.//g' <<<"$usage")"
    ((${#slots[@]} > 0)) || return 0
    local slot
    if ((${#positional[@]} < ${#slots[@]})); then
        slot=${slots[${#positional[@]}]}
    elif [[ $usage == *"..."* ]]; then
        slot=${slots[${#slots[@]} - 1]} # a repeated last argument, as in "[NAME ...]"
    else
        return 0
    fi
    case $slot in
    NAME) _dat_tool_words $(_dat_tool_entries "$archive") ;;
    NEWNAME | X | Y | W | H) ;;
    *"|"*) _dat_tool_words ${slot//|/ } ;; # a choice, as in "flip-h|flip-v"
    PALETTE) _dat_tool_words $(_dat_tool_entries "$archive" CPal) ;;
    DIR) _dat_tool_files dirs ;;
    *) _dat_tool_files ;;
    esac
    return 0
}

complete -F _dat_tool dat-tool
