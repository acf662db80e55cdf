# fish completion for bth, the command-line tool of Vorlix Vider Tomeharbourage.
# The commands and each command's options are read from bth's own help.

function __bth_commands
    bth --help 2>/dev/null | string match -r '^  [a-z][a-z-]*' | string trim
    echo help
end

function __bth_options
    set -l words (commandline -opc)
    bth $words[2] --help 2>/dev/null | string match -rg '^  (?:-[A-Za-z], )?(--[a-z][a-z-]*)'
end

complete -c bth -n __fish_use_subcommand -f -a '(__bth_commands)'
complete -c bth -n 'not __fish_use_subcommand; and string match -q -- "-*" (commandline -ct)' -f -a '(__bth_options)'
