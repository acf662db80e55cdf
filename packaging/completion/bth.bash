# bash completion for bth, the command-line tool of Vorlix Vider Tomeharbourage.
# The commands and each command's options are read from bth's own help, so
# they are always those of the installed tool.

_bth_commands()
{
    bth --help 2>/dev/null | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p'
}

# The options of one command, one per line, as "--name" or "--name VALUE".
_bth_options()
{
    bth "$1" --help 2>/dev/null |
        sed -n 's/^  \(-[A-Za-z], \)\{0,1\}\(--[a-z][a-z-]*\)\( [^ ][^ ]*\)\{0,1\}.*/\2\3/p'
}

_bth()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local cmd= i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            -*) ;;
            *) cmd=${COMP_WORDS[i]}; break ;;
        esac
    done
    COMPREPLY=()
    local IFS=$'\n'
    if [[ -z $cmd ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W $'--help\n--version' -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$(_bth_commands)"$'\nhelp' -- "$cur"))
        fi
        return 0
    fi
    if [[ $cmd == help ]]; then
        COMPREPLY=($(compgen -W "$(_bth_commands)" -- "$cur"))
        return 0
    fi
    local options
    options=$(_bth_options "$cmd")
    # The value of an option: a path for PATH, FILE, DIR and file names,
    # nothing to offer for other values (a password, a number, a name).
    if [[ $prev == --* ]]; then
        local line
        while read -r line; do
            if [[ ${line%% *} == "$prev" && $line == *' '* ]]; then
                case ${line#* } in
                    PATH|FILE|DIR|*.*) COMPREPLY=($(compgen -f -- "$cur")) ;;
                    S) COMPREPLY=($(compgen -W $'openlibrary\ngooglebooks\namazon' -- "$cur")) ;;
                esac
                return 0
            fi
        done <<< "$options"
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(printf '%s\n' "$options" | sed 's/ .*//')" -- "$cur"))
        return 0
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
    return 0
}
complete -o filenames -o bashdefault -F _bth bth
